import { create } from 'zustand';

export const PIN_LIMIT = 10;
export const PIN_PAYLOAD_LIMIT = 8192;

export interface PaneSelection {
  kind: string;
  syntheticArtifact?: unknown;
  [member: string]: unknown;
}

export interface Pin {
  id: string;
  kind: string;
  summary: string;
  fullPayload: unknown;
  pinnedAt: string;
}

interface SelectionData {
  paneSelections: Record<string, PaneSelection>;
  currentPaneKey: string | null;
  pins: Pin[];
}

export interface SelectionStore extends SelectionData {
  setPaneSelection(key: string, selection: PaneSelection): void;
  clearPaneSelection(key: string): void;
  getPaneSelection(key: string): PaneSelection | undefined;
  getCurrentPane(): PaneSelection | undefined;
  addPin(pin: Omit<Pin, 'pinnedAt'>): void;
  removePin(id: string): void;
  clearPins(): void;
  reset(): void;
}

/** Keeps a pinned payload small enough to carry into the assistant's context. */
export function boundPinPayload(payload: unknown): unknown {
  let text: string | undefined;
  try {
    text = JSON.stringify(payload);
  } catch {
    text = undefined;
  }
  if (text === undefined) return { _unserializable: true };
  if (text.length <= PIN_PAYLOAD_LIMIT) return payload;
  return {
    _truncated: true,
    _originalBytes: text.length,
    preview: `${text.slice(0, PIN_PAYLOAD_LIMIT)}… (truncated)`,
  };
}

const initialData = (): SelectionData => ({ paneSelections: {}, currentPaneKey: null, pins: [] });

/** What the user is looking at, for the assistant; in memory only. */
export const useSelectionStore = create<SelectionStore>()((set, get) => ({
  ...initialData(),
  setPaneSelection: (key, selection) =>
    set((state) => ({ paneSelections: { ...state.paneSelections, [key]: selection }, currentPaneKey: key })),
  clearPaneSelection: (key) =>
    set((state) => {
      const paneSelections = { ...state.paneSelections };
      delete paneSelections[key];
      return { paneSelections, currentPaneKey: state.currentPaneKey === key ? null : state.currentPaneKey };
    }),
  getPaneSelection: (key) => get().paneSelections[key],
  getCurrentPane: () => {
    const { currentPaneKey, paneSelections } = get();
    return currentPaneKey === null ? undefined : paneSelections[currentPaneKey];
  },
  addPin: (pin) =>
    set((state) => {
      if (state.pins.some((existing) => existing.id === pin.id)) return state;
      const bounded: Pin = {
        id: pin.id,
        kind: pin.kind,
        summary: pin.summary,
        fullPayload: boundPinPayload(pin.fullPayload),
        pinnedAt: new Date().toISOString(),
      };
      return { pins: [bounded, ...state.pins].slice(0, PIN_LIMIT) };
    }),
  removePin: (id) => set((state) => ({ pins: state.pins.filter((pin) => pin.id !== id) })),
  clearPins: () => set({ pins: [] }),
  reset: () => set(initialData()),
}));
