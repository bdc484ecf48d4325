'use client';

import { useCallback, useSyncExternalStore } from 'react';
import { kvStore } from '@/client-core';
import { densityStorageKey, isDensity, type Density } from '@/design-system';

/**
 * A table density kept in the key-value store that also follows writes made
 * elsewhere while the page is open, such as the frame's density chord.
 */
export function useFollowedDensity(
  namespace: string,
  key: string,
  fallback: Density = 'default',
): { density: Density; setDensity: (density: Density) => void } {
  const storageKey = densityStorageKey(namespace, key);
  const subscribe = useCallback(
    (onStoreChange: () => void) => {
      const stopChanges = kvStore.onChange((changed) => {
        if (changed === storageKey) onStoreChange();
      });
      const stopHydration = kvStore.onHydrated(onStoreChange);
      return () => {
        stopChanges();
        stopHydration();
      };
    },
    [storageKey],
  );
  const stored = useSyncExternalStore(
    subscribe,
    () => kvStore.getString(storageKey),
    () => null,
  );
  const density = isDensity(stored) ? stored : fallback;
  const setDensity = useCallback((next: Density) => kvStore.set(storageKey, next), [storageKey]);
  return { density, setDensity };
}
