import { create } from 'zustand';
import { onSessionEnd } from '@/client-core';

/**
 * The queue's focused case and the case whose peek is open. They change with every
 * keyboard step, so they live apart from the workbench: only the table reads them on
 * render, and a step redraws the rows it touches rather than the whole page.
 */
export interface QueueFocusState {
  focusedId: string | null;
  expandedId: string | null;
  setFocusedId: (id: string | null) => void;
  setExpandedId: (id: string | null) => void;
  /** Drops a focus or a peek whose case is no longer listed. */
  keepListed: (ids: ReadonlySet<string>) => void;
  reset: (focusedId?: string | null) => void;
}

export const useQueueFocus = create<QueueFocusState>()((set) => ({
  focusedId: null,
  expandedId: null,
  setFocusedId: (focusedId) => set({ focusedId }),
  setExpandedId: (expandedId) => set({ expandedId }),
  keepListed: (ids) =>
    set((state) => ({
      focusedId: state.focusedId !== null && ids.has(state.focusedId) ? state.focusedId : null,
      expandedId: state.expandedId !== null && ids.has(state.expandedId) ? state.expandedId : null,
    })),
  reset: (focusedId = null) => set({ focusedId, expandedId: null }),
}));

onSessionEnd(() => useQueueFocus.getState().reset());
