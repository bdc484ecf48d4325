'use client';

import { useSyncExternalStore } from 'react';
import { kvStore } from './kv-store';

/**
 * True once the key-value store has loaded the stored values, or given up waiting for
 * them; `loadError` then says why they are missing. The root waits for it before it shows
 * screens that read or write preferences.
 */
export function useKvHydrated(): { isHydrated: boolean; loadError: string | null } {
  const isHydrated = useSyncExternalStore(kvStore.onHydrated, kvStore.isHydrated, () => false);
  return { isHydrated, loadError: isHydrated ? kvStore.loadError() : null };
}
