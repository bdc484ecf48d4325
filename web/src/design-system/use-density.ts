'use client';

import { useState } from 'react';
import { kvStore } from '@/client-core';
import { useIsClient } from './lib/use-is-client';

export type Density = 'dense' | 'default' | 'comfortable';

export const DENSITIES: readonly Density[] = ['dense', 'default', 'comfortable'];

export function isDensity(value: unknown): value is Density {
  return typeof value === 'string' && (DENSITIES as readonly string[]).includes(value);
}

/** Where density preferences persist: the key-value store, unless a caller gives another. */
export interface DensityStorage {
  getString(key: string): string | null;
  set(key: string, value: string): void;
}

export function densityStorageKey(namespace: string, key: string): string {
  return `${namespace}:${key}:density`;
}

export function useDensity(
  namespace: string,
  key: string,
  fallback: Density = 'default',
  storage: DensityStorage = kvStore,
): { density: Density; setDensity: (density: Density) => void } {
  const storageKey = densityStorageKey(namespace, key);
  const isClient = useIsClient();
  // A choice made here holds for its key; otherwise the stored value is read, so a
  // new key or fallback is picked up at once.
  const [chosen, setChosen] = useState<{ key: string; density: Density } | null>(null);
  let density: Density = fallback;
  if (chosen?.key === storageKey) density = chosen.density;
  else if (isClient) {
    const stored = storage.getString(storageKey);
    if (isDensity(stored)) density = stored;
  }

  const setDensity = (next: Density) => {
    setChosen({ key: storageKey, density: next });
    storage.set(storageKey, next);
  };
  return { density, setDensity };
}
