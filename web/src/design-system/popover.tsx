'use client';

import * as PopoverPrimitive from '@radix-ui/react-popover';
import type { ComponentProps } from 'react';
import { cn } from './lib/cn';

export interface PopoverProps {
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
  children: React.ReactNode;
}

/** A non-modal popover; it closes on an outside click or Escape. */
export function Popover({ open, onOpenChange, children }: PopoverProps) {
  return (
    <PopoverPrimitive.Root open={open} onOpenChange={onOpenChange} modal={false}>
      {children}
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
  ...rest
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        align={align}
        side={side}
        sideOffset={sideOffset}
        className={cn(
          'z-dropdown w-72 rounded-surface border border-border-default bg-surface-elevated p-4 text-text-primary shadow-console-lg outline-none',
          className,
        )}
        {...rest}
      />
    </PopoverPrimitive.Portal>
  );
}
