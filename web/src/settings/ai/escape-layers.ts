'use client';

import { useLayerDismiss } from '@/design-system';

/** While open, the confirmation is a layer over the page: the first thing Escape closes. */
export function useEscapeLayer(isOpen: boolean, close: () => void): void {
  useLayerDismiss(isOpen, close);
}

// Keys pressed in these belong to the control: Escape there never leaves the page.
const OWN_ESCAPE =
  'input, textarea, select, [contenteditable]:not([contenteditable="false"]), [role="combobox"], [role="listbox"], [role="option"], [role="radio"], [role="radiogroup"], [role="checkbox"], [role="switch"], [role="list"], [role="menu"], [role="menuitem"], [role="dialog"]';

/** Whether Escape pressed at this target belongs to the control there rather than to the page. */
export function isOwnEscapeTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(OWN_ESCAPE) !== null;
}
