import { useSyncExternalStore } from 'react';

const subscribe = () => () => {};

/** False while the static export is prerendered and during hydration, true afterwards. */
export function useIsClient(): boolean {
  return useSyncExternalStore(
    subscribe,
    () => true,
    () => false,
  );
}
