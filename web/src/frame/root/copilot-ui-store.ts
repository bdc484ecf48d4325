import { create } from 'zustand';

interface CopilotUiStore {
  open: boolean;
  setOpen(open: boolean): void;
  toggle(): void;
}

/** Whether the assistant pane is open. */
export const useCopilotUiStore = create<CopilotUiStore>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
  toggle: () => set((state) => ({ open: !state.open })),
}));
