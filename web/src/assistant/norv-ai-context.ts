'use client';

import { usePathname } from 'next/navigation';
import { useNorvStore, useSelectionStore } from '@/client-core';
import { createPaneAndPins, createUseAiContext, type AmbientContext } from './ai-context';

/** This product's ambient state: the product, the route and the selected interface. */
export function useNorvAmbient(): AmbientContext {
  const route = usePathname() || '/';
  const selectedInterfaceId = useNorvStore((state) => state.selectedInterfaceId);
  return {
    product: 'norv',
    route,
    workspace: selectedInterfaceId === null ? {} : { pinnedInterfaceId: selectedInterfaceId },
  };
}

export const useNorvPaneAndPins = createPaneAndPins(useSelectionStore);

export const useAiContext = createUseAiContext({
  useAmbient: useNorvAmbient,
  usePaneAndPins: useNorvPaneAndPins,
});
