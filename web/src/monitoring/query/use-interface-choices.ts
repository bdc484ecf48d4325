'use client';

import { useEffect } from 'react';
import { getInterfaces, useNorvStore } from '@/client-core';

/**
 * The interfaces the builder offers. The store holds them once the overview has read
 * them; the builder reads them itself too, so a reload on its own route still fills
 * the list. A failed read keeps whatever the store already held.
 */
export function useInterfaceChoices() {
  const interfaces = useNorvStore((state) => state.interfaces);
  const setInterfaces = useNorvStore((state) => state.setInterfaces);

  useEffect(() => {
    let isMounted = true;
    void getInterfaces().then((answer) => {
      if (isMounted && answer.success && answer.data) setInterfaces(answer.data);
    });
    return () => {
      isMounted = false;
    };
  }, [setInterfaces]);

  return interfaces;
}
