'use client';

import { createContext, useContext, useEffect, useRef } from 'react';

/** Open confirmations that Escape closes, newest last. */
export interface EscapeLayers {
  push: (close: () => void) => () => void;
  closeTop: () => boolean;
}

export function createEscapeLayers(): EscapeLayers {
  const stack: { close: () => void }[] = [];
  return {
    push(close) {
      const layer = { close };
      stack.push(layer);
      return () => {
        const index = stack.indexOf(layer);
        if (index >= 0) stack.splice(index, 1);
      };
    },
    closeTop() {
      const layer = stack.pop();
      layer?.close();
      return layer !== undefined;
    },
  };
}

export const EscapeLayersContext = createContext<EscapeLayers | null>(null);

/** While open, the confirmation is the first thing Escape closes. */
export function useEscapeLayer(isOpen: boolean, close: () => void): void {
  const layers = useContext(EscapeLayersContext);
  const closeRef = useRef(close);
  useEffect(() => {
    closeRef.current = close;
  });
  useEffect(() => {
    if (!isOpen || !layers) return;
    return layers.push(() => closeRef.current());
  }, [isOpen, layers]);
}

// Keys pressed in these belong to the control: Escape there never leaves the page.
const OWN_ESCAPE =
  'input, textarea, select, [contenteditable]:not([contenteditable="false"]), [role="combobox"], [role="listbox"], [role="option"], [role="radio"], [role="radiogroup"], [role="checkbox"], [role="switch"], [role="list"], [role="menu"], [role="menuitem"], [role="dialog"]';

/** Whether Escape pressed at this target belongs to the control there rather than to the page. */
export function isOwnEscapeTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(OWN_ESCAPE) !== null;
}
