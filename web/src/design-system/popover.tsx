'use client';

import * as PopoverPrimitive from '@radix-ui/react-popover';
import { createContext, useContext, useState, type ComponentProps, type ReactNode } from 'react';
import { cn } from './lib/cn';
import { useKitLayer, usePortalAccent } from './modal';
import { SurfaceDismissProvider } from './surface-dismiss';

export interface PopoverProps {
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  children: ReactNode;
}

interface PopoverSurface {
  accent: string | null;
  layer: ReturnType<typeof useKitLayer> | null;
}

/** A non-modal popover; it closes on an outside click or Escape. */
const PopoverSurfaceContext = createContext<PopoverSurface>({ accent: null, layer: null });

export function Popover({ open, onOpenChange, children }: PopoverProps) {
  const [ownOpen, setOwnOpen] = useState(false);
  const isOpen = open ?? ownOpen;
  const accent = usePortalAccent(isOpen);
  const changeOpen = (next: boolean) => {
    setOwnOpen(next);
    onOpenChange?.(next);
  };
  const layer = useKitLayer(isOpen, () => changeOpen(false));
  return (
    <PopoverPrimitive.Root open={isOpen} onOpenChange={changeOpen} modal={false}>
      <PopoverSurfaceContext.Provider value={{ accent, layer }}>{children}</PopoverSurfaceContext.Provider>
    </PopoverPrimitive.Root>
  );
}

export function PopoverTrigger({ asChild = true, ...rest }: ComponentProps<typeof PopoverPrimitive.Trigger>) {
  return <PopoverPrimitive.Trigger data-slot="popover-trigger" asChild={asChild} {...rest} />;
}

export function PopoverContent({
  align = 'center',
  side = 'bottom',
  sideOffset = 4,
  className,
  children,
  onEscapeKeyDown,
  onInteractOutside,
  ...rest
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  const { accent, layer } = useContext(PopoverSurfaceContext);
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        data-product-accent={accent ?? undefined}
        align={align}
        side={side}
        sideOffset={sideOffset}
        className={cn(
          'z-dropdown w-72 rounded-surface border border-border-default bg-surface-elevated p-4 text-text-primary shadow-console-lg outline-none',
          className,
        )}
        {...rest}
        onEscapeKeyDown={(event) => {
          layer?.onEscapeKeyDown(event);
          if (!event.defaultPrevented) onEscapeKeyDown?.(event);
        }}
        onInteractOutside={(event) => {
          layer?.onInteractOutside(event);
          if (!event.defaultPrevented) onInteractOutside?.(event);
        }}
      >
        <SurfaceDismissProvider onDismiss={(event) => layer?.dismiss(event)}>
          {children}
        </SurfaceDismissProvider>
      </PopoverPrimitive.Content>
    </PopoverPrimitive.Portal>
  );
}
