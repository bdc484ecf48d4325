'use client';

import { useCallback, useEffect, useState } from 'react';
import { getInterfaces, useNorvStore } from '@/client-core';

export interface InterfaceChoices {
  interfaces: ReturnType<typeof useNorvStore.getState>['interfaces'];
  /** Why the last read failed, while the store holds no interface to offer; else null. */
  error: string | null;
  retry: () => void;
}

/**
 * The interfaces the builder offers. The store holds them once the overview has read
 * them; the builder reads them itself too, so a reload on its own route still fills
 * the list. A failed read keeps whatever the store already held, and is reported only
 * when that is nothing, so an empty list is never taken for a fleet without interfaces.
 */
export function useInterfaceChoices(): InterfaceChoices {
  const interfaces = useNorvStore((state) => state.interfaces);
  const setInterfaces = useNorvStore((state) => state.setInterfaces);
  const [failure, setFailure] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let isMounted = true;
    void getInterfaces().then((answer) => {
      if (!isMounted) return;
      if (answer.success && answer.data) {
        setInterfaces(answer.data);
        setFailure(null);
      } else {
        setFailure(answer.error?.message || 'The Bridge did not answer with the interfaces.');
      }
    });
    return () => {
      isMounted = false;
    };
  }, [setInterfaces, attempt]);

  const retry = useCallback(() => setAttempt((current) => current + 1), []);
  return { interfaces, error: interfaces.length === 0 ? failure : null, retry };
}
