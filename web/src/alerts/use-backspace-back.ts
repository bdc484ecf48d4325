'use client';

import { useEffect } from 'react';
import { isLayerOpenFor } from '@/design-system';

const TYPING = 'input, textarea, select, [contenteditable="true"], [role="textbox"]';

/** Backspace outside text entry goes back in the page history, unless a layer (a dialog, the palette) is open over the page. */
export function useBackspaceBack(onBack: () => void): void {
  useEffect(() => {
    const handleKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Backspace' || event.defaultPrevented || isLayerOpenFor(event)) return;
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest(TYPING)) return;
      event.preventDefault();
      onBack();
    };
    window.addEventListener('keydown', handleKeyDown);
    return () => window.removeEventListener('keydown', handleKeyDown);
  }, [onBack]);
}
