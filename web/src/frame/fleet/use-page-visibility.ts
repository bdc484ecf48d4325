'use client';

import { useEffect, useRef, useState, useSyncExternalStore, type RefObject } from 'react';

function subscribeToVisibility(onChange: () => void): () => void {
  document.addEventListener('visibilitychange', onChange);
  return () => document.removeEventListener('visibilitychange', onChange);
}

const isDocumentShown = () => document.visibilityState !== 'hidden';

/** False while the page cannot be seen: its window hidden or minimised. */
export function useIsPageVisible(): boolean {
  return useSyncExternalStore(subscribeToVisibility, isDocumentShown, () => true);
}

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

/** True while the user asks the system for less motion. */
export function usePrefersReducedMotion(): boolean {
  return useSyncExternalStore(
    (onChange) => {
      if (typeof window.matchMedia !== 'function') return () => undefined;
      const query = window.matchMedia(REDUCED_MOTION);
      query.addEventListener('change', onChange);
      return () => query.removeEventListener('change', onChange);
    },
    () => typeof window.matchMedia === 'function' && window.matchMedia(REDUCED_MOTION).matches,
    () => false,
  );
}

/** True while some part of the element lies inside the viewport (scrolled panes included). */
export function useIsInView(ref: RefObject<Element | null>): boolean {
  const [isInView, setIsInView] = useState(true);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof IntersectionObserver !== 'function') return;
    const observer = new IntersectionObserver((entries) => {
      const latest = entries[entries.length - 1];
      if (latest) setIsInView(latest.isIntersecting);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return isInView;
}

interface Subscribable<State> {
  getState(): State;
  subscribe(listener: () => void): () => void;
}

/**
 * A value selected from a store that follows the store while the page can be seen and
 * holds still while it cannot: the store keeps every update, and the component draws the
 * latest once the window shows again instead of on each update nobody sees.
 */
export function useStoreWhileVisible<State, Value>(
  store: Subscribable<State>,
  select: (state: State) => Value,
): Value {
  const shown = useRef<{ value: Value } | null>(null);
  const [subscribe] = useState(() => (onChange: () => void) => {
    const unsubscribeStore = store.subscribe(() => {
      if (isDocumentShown()) onChange();
    });
    const unsubscribeVisibility = subscribeToVisibility(onChange);
    return () => {
      unsubscribeStore();
      unsubscribeVisibility();
    };
  });
  const snapshot = () => {
    if (shown.current === null || isDocumentShown()) shown.current = { value: select(store.getState()) };
    return shown.current.value;
  };
  return useSyncExternalStore(subscribe, snapshot, () => select(store.getState()));
}
