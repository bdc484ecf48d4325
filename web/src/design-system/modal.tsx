'use client';

import * as DialogPrimitive from '@radix-ui/react-dialog';
import * as VisuallyHidden from '@radix-ui/react-visually-hidden';
import { X } from 'lucide-react';
import { useState, type HTMLAttributes, type ReactNode } from 'react';
import { useLayer } from './layer-stack';
import { cn } from './lib/cn';
import { findDocumentAccent, useProductAccent } from './product-accent';
import { SurfaceDismissProvider } from './surface-dismiss';
import { boundedWords } from './bridge-text';

export type ModalSize = 'sm' | 'md' | 'lg' | 'xl';

const SIZES: Record<ModalSize, string> = {
  sm: 'max-w-[24rem]',
  md: 'max-w-[28rem]',
  lg: 'max-w-[32rem]',
  xl: 'max-w-[42rem]',
};

interface Opening {
  isOpen: boolean;
  accent: string | null;
  opener: HTMLElement | null;
}

/**
 * What a portalled surface takes from the moment it opens: the accent (the
 * context's, else the one around the focused element) and the element to give
 * focus back to when it closes.
 */
export function usePortalOpening(isOpen: boolean): {
  accent: string | null;
  restoreFocus: (event: Event) => void;
} {
  const contextAccent = useProductAccent();
  const [opening, setOpening] = useState<Opening>({ isOpen: false, accent: null, opener: null });
  // Read while rendering the opening, before the surface moves focus inside itself.
  if (isOpen && !opening.isOpen) {
    const active = document.activeElement;
    setOpening({
      isOpen: true,
      accent: contextAccent ? null : findDocumentAccent(),
      opener: active instanceof HTMLElement && active !== document.body ? active : null,
    });
  }
  if (!isOpen && opening.isOpen) setOpening({ ...opening, isOpen: false });
  const { opener } = opening;
  return {
    accent: contextAccent ?? opening.accent,
    // Without a Radix trigger the dialog has nowhere to return focus, so it goes
    // back to whatever opened it.
    restoreFocus: (event) => {
      if (!opener?.isConnected) return;
      event.preventDefault();
      opener.focus();
    },
  };
}

export function usePortalAccent(isOpen: boolean): string | null {
  return usePortalOpening(isOpen).accent;
}

/**
 * A dialog-kit surface (dialog, drawer, popover, select) as a layer over the page: Escape and
 * a press outside it close it only while it is the top layer, so a press meant for a layer
 * opened over it (the command palette over a dialog) leaves it, and what was typed in it,
 * as it is. `onEscape` runs first and may keep the surface open by preventing the default.
 */
export function useKitLayer(
  isOpen: boolean,
  close: () => void,
  onEscape?: (event: KeyboardEvent) => void,
): {
  onEscapeKeyDown: (event: KeyboardEvent) => void;
  onInteractOutside: (event: Event) => void;
  dismiss: (event?: Event) => void;
} {
  const layer = useLayer(isOpen);
  return {
    onEscapeKeyDown: (event) => {
      if (layer.isTopFor(event)) onEscape?.(event);
      else event.preventDefault();
    },
    onInteractOutside: (event) => {
      if (!layer.isTopFor(event)) event.preventDefault();
    },
    dismiss: (event) => {
      if (!event || layer.isTopFor(event)) close();
    },
  };
}

export interface ModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title?: ReactNode;
  description?: ReactNode;
  size?: ModalSize;
  onOpenAutoFocus?: (event: Event) => void;
  /** Escape while the dialog is the top layer, before it closes; preventing the default keeps it open. */
  onEscapeKeyDown?: (event: KeyboardEvent) => void;
  srTitle?: string;
  className?: string;
  children?: ReactNode;
}

export function Modal({
  open,
  onOpenChange,
  title,
  description,
  size = 'md',
  onOpenAutoFocus,
  onEscapeKeyDown,
  srTitle,
  className,
  children,
}: ModalProps) {
  const { accent, restoreFocus } = usePortalOpening(open);
  const layer = useKitLayer(open, () => onOpenChange(false), onEscapeKeyDown);
  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay data-slot="modal-overlay" className="fixed inset-0 z-overlay bg-scrim" />
        <DialogPrimitive.Content
          data-slot="modal"
          data-product-accent={accent ?? undefined}
          onOpenAutoFocus={onOpenAutoFocus}
          onCloseAutoFocus={restoreFocus}
          onEscapeKeyDown={layer.onEscapeKeyDown}
          onInteractOutside={layer.onInteractOutside}
          {...(description ? {} : { 'aria-describedby': undefined })}
          className={cn(
            'fixed top-1/2 left-1/2 z-modal flex max-h-[calc(100vh-2rem)] w-[calc(100vw-2rem)] -translate-x-1/2 -translate-y-1/2 flex-col overflow-y-auto',
            'rounded-modal border border-border-default bg-surface-overlay p-6 text-text-primary shadow-console-lg outline-none',
            SIZES[size],
            className,
          )}
        >
          {title ? (
            <DialogPrimitive.Title className="pr-8 text-desktop-lg font-semibold">
              {boundedWords(title)}
            </DialogPrimitive.Title>
          ) : (
            <VisuallyHidden.Root asChild>
              <DialogPrimitive.Title>{srTitle ?? 'Dialog'}</DialogPrimitive.Title>
            </VisuallyHidden.Root>
          )}
          {description && (
            <DialogPrimitive.Description className="mt-1 text-desktop-sm text-text-secondary">
              {boundedWords(description)}
            </DialogPrimitive.Description>
          )}
          <div className={cn((title || description) && 'mt-4')}>
            <SurfaceDismissProvider onDismiss={layer.dismiss}>{children}</SurfaceDismissProvider>
          </div>
          <DialogPrimitive.Close
            aria-label="Close"
            className="absolute top-4 right-4 flex size-8 items-center justify-center rounded-data text-text-secondary hover:bg-surface-elevated hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
          >
            <X aria-hidden size={16} />
          </DialogPrimitive.Close>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}

export function ModalFooter({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      data-slot="modal-footer"
      className={cn('mt-6 flex justify-end gap-2 border-t border-border-subtle pt-4', className)}
      {...rest}
    />
  );
}
