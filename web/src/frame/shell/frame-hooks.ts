'use client';

import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { findDocumentAccent, isLayerOpenFor, useProductAccent } from '@/design-system';

function subscribeToResize(listener: () => void): () => void {
  window.addEventListener('resize', listener);
  return () => window.removeEventListener('resize', listener);
}

/** True while the window's inner width is below the threshold. */
export function useIsNarrowViewport(threshold = 768): boolean {
  const read = useCallback(() => window.innerWidth < threshold, [threshold]);
  return useSyncExternalStore(subscribeToResize, read, () => false);
}

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target.isContentEditable;
}

/** Ctrl or Cmd with comma opens the settings, except while typing in a field or under a layer (a dialog, the palette). */
export function useSettingsShortcut(onOpenSettings?: () => void): void {
  const handlerRef = useRef(onOpenSettings);
  useEffect(() => {
    handlerRef.current = onOpenSettings;
  });
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== ',' || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
      if (isEditable(event.target) || isLayerOpenFor(event) || !handlerRef.current) return;
      event.preventDefault();
      handlerRef.current();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}

const subscribeToNothing = () => () => undefined;

/** False while the static export is prerendered and hydrated, true afterwards. */
export function useIsClient(): boolean {
  return useSyncExternalStore(
    subscribeToNothing,
    () => true,
    () => false,
  );
}

/**
 * The accent for a layer drawn on the document body, outside the frame's own
 * element: the context's, else the one the document shows when the layer opens.
 */
export function useLayerAccent(): string | null {
  const contextAccent = useProductAccent();
  const [documentAccent] = useState(() => (typeof document === 'undefined' ? null : findDocumentAccent()));
  return contextAccent ?? documentAccent;
}
