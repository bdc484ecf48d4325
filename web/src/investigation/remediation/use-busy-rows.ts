'use client';

import { useCallback, useState } from 'react';

/**
 * Which rows have a call running, one flag per row: a call that ends clears only its
 * own row, so two rows worked at once each keep their spinner until their own answer.
 */
export function useBusyRows() {
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());

  const mark = useCallback((key: string, isBusy: boolean) => {
    setBusy((current) => {
      if (current.has(key) === isBusy) return current;
      const next = new Set(current);
      if (isBusy) next.add(key);
      else next.delete(key);
      return next;
    });
  }, []);

  const isBusy = useCallback((key: string) => busy.has(key), [busy]);

  return { isBusy, mark };
}
