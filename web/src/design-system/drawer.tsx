'use client';

import * as DialogPrimitive from '@radix-ui/react-dialog';
import * as VisuallyHidden from '@radix-ui/react-visually-hidden';
import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { cn } from './lib/cn';
import { useKitLayer, usePortalOpening } from './modal';
import { SurfaceDismissProvider } from './surface-dismiss';
import { boundedWords } from './bridge-text';

export interface DrawerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  side?: 'right' | 'left';
  title?: ReactNode;
  width?: string;
  className?: string;
  children?: ReactNode;
}

export function Drawer({
  open,
  onOpenChange,
  side = 'right',
  title,
  width = '320px',
  className,
  children,
}: DrawerProps) {
  const { accent, restoreFocus } = usePortalOpening(open);
  const layer = useKitLayer(open, () => onOpenChange(false));
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay data-slot="drawer-overlay" className="fixed inset-0 z-overlay bg-scrim" />
        <DialogPrimitive.Content
          data-slot="drawer"
          data-side={side}
          data-product-accent={accent ?? undefined}
          onCloseAutoFocus={restoreFocus}
          onEscapeKeyDown={layer.onEscapeKeyDown}
          onInteractOutside={layer.onInteractOutside}
          aria-describedby={undefined}
          style={{ width, maxWidth: '100vw' }}
          className={cn(
            'fixed top-0 bottom-0 z-modal flex flex-col border-border-default bg-surface-elevated text-text-primary shadow-console-lg outline-none',
            side === 'right' ? 'right-0 border-l' : 'left-0 border-r',
            className,
          )}
        >
          {title ? (
            <div className="flex items-center justify-between gap-2 border-b border-border-subtle px-4 py-3">
              <DialogPrimitive.Title className="truncate text-desktop-base font-semibold">
                {boundedWords(title)}
              </DialogPrimitive.Title>
              <DialogPrimitive.Close
                aria-label="Close"
                className="flex size-8 shrink-0 items-center justify-center rounded-data text-text-secondary hover:bg-surface-overlay hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
              >
                <X aria-hidden size={16} />
              </DialogPrimitive.Close>
            </div>
          ) : (
            <VisuallyHidden.Root asChild>
              <DialogPrimitive.Title>Panel</DialogPrimitive.Title>
            </VisuallyHidden.Root>
          )}
          <div className="min-h-0 flex-1 overflow-y-auto p-4">
            <SurfaceDismissProvider onDismiss={layer.dismiss}>{children}</SurfaceDismissProvider>
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
