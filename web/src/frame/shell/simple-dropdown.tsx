'use client';

import { createContext, useContext, useId, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { cn, useLayerDismiss } from '@/design-system';
import { useLayerAccent } from './frame-hooks';

export interface SimpleDropdownProps {
  /** Content of the trigger button. */
  trigger: ReactNode;
  label: string;
  title?: string;
  triggerClassName?: string;
  children: ReactNode;
}

interface Placement {
  top: number;
  right: number;
}

/**
 * A small menu under its trigger, aligned to the trigger's right edge. It is
 * drawn on the document body so that presses on it never reach the title bar's
 * drag region.
 */
export function SimpleDropdown({ trigger, label, title, triggerClassName, children }: SimpleDropdownProps) {
  const [placement, setPlacement] = useState<Placement | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const accent = useLayerAccent();
  const isOpen = placement !== null;

  const close = () => setPlacement(null);
  const toggle = () => {
    if (isOpen || !triggerRef.current) {
      close();
      return;
    }
    const box = triggerRef.current.getBoundingClientRect();
    setPlacement({ top: box.bottom + 4, right: Math.max(0, window.innerWidth - box.right) });
  };

  useLayerDismiss(
    isOpen,
    () => {
      setPlacement(null);
      triggerRef.current?.focus();
    },
    {
      inside: (target) => Boolean(menuRef.current?.contains(target) || triggerRef.current?.contains(target)),
      dismiss: () => setPlacement(null),
    },
  );

  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        aria-label={label}
        title={title}
        aria-haspopup="menu"
        aria-expanded={isOpen}
        aria-controls={isOpen ? menuId : undefined}
        onClick={toggle}
        className={triggerClassName}
      >
        {trigger}
      </button>
      {placement &&
        createPortal(
          <div
            ref={menuRef}
            id={menuId}
            role="menu"
            data-product-accent={accent ?? undefined}
            aria-label={label}
            style={{ top: placement.top, right: placement.right }}
            className="fixed z-dropdown max-w-[calc(100vw-24px)] min-w-[220px] rounded-surface border border-border-default bg-surface-overlay py-1 text-desktop-sm text-text-primary shadow-console-md"
          >
            <DropdownCloseContext.Provider value={close}>{children}</DropdownCloseContext.Provider>
          </div>,
          document.body,
        )}
    </>
  );
}

const DropdownCloseContext = createContext<() => void>(() => undefined);

export interface SimpleDropdownItemProps {
  onSelect?: () => void;
  disabled?: boolean;
  children: ReactNode;
}

export function SimpleDropdownItem({ onSelect, disabled, children }: SimpleDropdownItemProps) {
  const close = useContext(DropdownCloseContext);
  return (
    <button
      type="button"
      role="menuitem"
      aria-disabled={disabled || undefined}
      onClick={() => {
        if (disabled) return;
        close();
        onSelect?.();
      }}
      className={cn(
        'flex w-full items-center px-3 py-1.5 text-left focus-visible:bg-surface-elevated focus-visible:outline-none',
        disabled ? 'cursor-default text-text-secondary' : 'hover:bg-surface-elevated',
      )}
    >
      {children}
    </button>
  );
}

export function SimpleDropdownSeparator() {
  return <div role="separator" className="my-1 h-px bg-border-subtle" />;
}

export function SimpleDropdownHeading({ children }: { children: ReactNode }) {
  return (
    <div
      role="presentation"
      className="px-3 pt-1.5 pb-0.5 text-desktop-xs font-semibold text-text-secondary uppercase"
    >
      {children}
    </div>
  );
}
