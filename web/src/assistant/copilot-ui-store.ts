import { create } from 'zustand';
import { onSessionEnd } from '@/client-core';

export type AssistantMode = 'ask' | 'explain' | 'guide' | 'run';

export interface CopilotSeed {
  prompt: string;
  mode: AssistantMode;
}

interface CopilotUiData {
  open: boolean;
  seed: CopilotSeed | null;
  draft: string;
}

export interface CopilotUiStore extends CopilotUiData {
  setOpen(open: boolean): void;
  toggle(): void;
  openCopilot(): void;
  openWithSeed(seed: CopilotSeed): void;
  consumeSeed(): void;
  setDraft(draft: string): void;
  reset(): void;
}

const initialData = (): CopilotUiData => ({ open: false, seed: null, draft: '' });

/** Whether the assistant pane is open and what it should start with; in memory only. */
export const useCopilotUiStore = create<CopilotUiStore>()((set) => ({
  ...initialData(),
  setOpen: (open) => set({ open }),
  toggle: () => set((state) => ({ open: !state.open })),
  openCopilot: () => set({ open: true }),
  openWithSeed: (seed) => set({ open: true, seed }),
  consumeSeed: () => set({ seed: null }),
  setDraft: (draft) => set({ draft }),
  reset: () => set(initialData()),
}));

// A prompt prepared from the ended session's alerts is not offered to the next account.
onSessionEnd(() => useCopilotUiStore.getState().consumeSeed());
