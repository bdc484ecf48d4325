'use client';

import * as PopoverPrimitive from '@radix-ui/react-popover';
import { createContext, useContext, useState, type ComponentProps, type ReactNode } from 'react';
import { cn } from './lib/cn';
import { usePortalAccent } from './modal';
import { SurfaceDismissProvider } from './surface-dismiss';

export interface PopoverProps {
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  children: ReactNode;
}

interface PopoverSurface {
  accent: string | null;
  close: () => void;
}

/** A non-modal popover; it closes on an outside click or Escape. */
const PopoverSurfaceContext = createContext<PopoverSurface>({ accent: null, close: () => undefined });

export function Popover({ open, onOpenChange, children }: PopoverProps) {
  const [ownOpen, setOwnOpen] = useState(false);
  const isOpen = open ?? ownOpen;
  const accent = usePortalAccent(isOpen);
  const changeOpen = (next: boolean) => {
    setOwnOpen(next);
    onOpenChange?.(next);
  };
  return (
    <PopoverPrimitive.Root open={isOpen} onOpenChange={changeOpen} modal={false}>
      <PopoverSurfaceContext.Provider value={{ accent, close: () => changeOpen(false) }}>
        {children}
      </PopoverSurfaceContext.Provider>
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
  ...rest
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  const { accent, close } = useContext(PopoverSurfaceContext);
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
      >
        <SurfaceDismissProvider onDismiss={close}>{children}</SurfaceDismissProvider>
      </PopoverPrimitive.Content>
    </PopoverPrimitive.Portal>
  );
}
