'use client';

import { useRef, type ReactNode, type RefObject } from 'react';
import { cn, useLayer } from '@/design-system';
import { useFocusTrap } from './use-focus-trap';

export interface NarrowOverlayProps {
  side: 'left' | 'right';
  label: string;
  onClose: () => void;
  /** The toggle that gets focus back when the overlay closes. */
  returnFocusRef: RefObject<HTMLElement | null>;
  className?: string;
  children: ReactNode;
}

/** A modal panel along one edge of a narrow window, over a scrim. */
export function NarrowOverlay({
  side,
  label,
  onClose,
  returnFocusRef,
  className,
  children,
}: NarrowOverlayProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const layer = useLayer(true);
  useFocusTrap(panelRef, true, { returnFocusTo: () => returnFocusRef.current });
  return (
    <div className="fixed inset-0 z-overlay">
      <div
        aria-hidden
        data-testid={`${side}-overlay-scrim`}
        className="absolute inset-0 bg-scrim"
        onMouseDown={(event) => {
          // Keeps the press from taking focus away from the toggle it returns to.
          event.preventDefault();
          if (layer.isTopFor(event.nativeEvent)) onClose();
        }}
      />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key !== 'Escape' || !layer.isTopFor(event.nativeEvent)) return;
          event.preventDefault();
          onClose();
        }}
        className={cn(
          'absolute top-0 bottom-0 flex flex-col bg-surface-panel shadow-console-lg outline-none',
          side === 'left' ? 'left-0' : 'right-0',
          className,
        )}
      >
        {children}
      </div>
    </div>
  );
}
