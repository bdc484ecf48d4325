'use client';

import { useCallback, useState } from 'react';
import { kvStore } from '@/client-core';
import { useIsClient } from '../shell/frame-hooks';

/** True until the key holds "1"; marking the visit stores it. */
export function useFirstVisit(key: string): { firstVisit: boolean; markVisited: () => void } {
  const isClient = useIsClient();
  const [visitedKeys, setVisitedKeys] = useState<ReadonlySet<string>>(new Set());
  const firstVisit = isClient && !visitedKeys.has(key) && kvStore.getString(key) !== '1';
  const markVisited = useCallback(() => {
    kvStore.set(key, '1');
    setVisitedKeys((keys) => new Set(keys).add(key));
  }, [key]);
  return { firstVisit, markVisited };
}
