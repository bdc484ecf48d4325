'use client';

import { useEffect, useRef, type RefObject } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusableIn(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => !element.hasAttribute('disabled') && element.getAttribute('aria-hidden') !== 'true',
  );
}

export interface FocusTrapOptions {
  /** Where focus goes when the trap ends; without it, the element focused before it began. */
  returnFocusTo?: () => HTMLElement | null;
  /** Move focus in on the next tick instead of at once. */
  isDeferred?: boolean;
}

/**
 * While active, focus moves into the container, Tab and Shift+Tab cycle inside
 * it, and when it ends focus goes back.
 */
export function useFocusTrap(
  ref: RefObject<HTMLElement | null>,
  isActive: boolean,
  options: FocusTrapOptions = {},
): void {
  const optionsRef = useRef(options);
  useEffect(() => {
    optionsRef.current = options;
  });

  useEffect(() => {
    const container = ref.current;
    if (!isActive || !container) return undefined;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const focusFirst = () => (focusableIn(container)[0] ?? container).focus();
    const timer = optionsRef.current.isDeferred ? window.setTimeout(focusFirst, 0) : undefined;
    if (timer === undefined) focusFirst();

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      const items = focusableIn(container);
      if (items.length === 0) {
        event.preventDefault();
        container.focus();
        return;
      }
      const first = items[0]!;
      const last = items[items.length - 1]!;
      const active = document.activeElement;
      if (event.shiftKey && (active === first || !container.contains(active))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || !container.contains(active))) {
        event.preventDefault();
        first.focus();
      }
    };
    container.addEventListener('keydown', onKeyDown);
    return () => {
      window.clearTimeout(timer);
      container.removeEventListener('keydown', onKeyDown);
      const target = optionsRef.current.returnFocusTo?.() ?? before;
      if (target?.isConnected) target.focus();
    };
  }, [ref, isActive]);
}
