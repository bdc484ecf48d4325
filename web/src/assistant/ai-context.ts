'use client';

import { useMemo } from 'react';
import type { PaneSelection, Pin, SelectionStore } from '@/client-core';

export interface AmbientContext {
  product?: string;
  route?: string;
  workspace?: { pinnedInterfaceId?: string };
}

export interface ContextPane {
  kind: string;
  data: Record<string, unknown>;
  syntheticArtifact?: unknown;
}

export interface ContextPin {
  id: string;
  kind: string;
  summary: string;
  fullPayload: unknown;
}

export interface ComposedContext {
  ambient: AmbientContext;
  pane?: ContextPane;
  pins: ContextPin[];
}

export interface AiContext extends ComposedContext {
  key: string;
  compose: () => ComposedContext;
}

export interface PaneAndPins {
  pane: PaneSelection | undefined;
  pins: readonly Pin[];
}

/** Splits a pane selection into its kind, its data and its synthetic artifact. */
export function toContextPane(selection: PaneSelection | undefined): ContextPane | undefined {
  if (!selection) return undefined;
  const { kind, syntheticArtifact, ...data } = selection;
  return syntheticArtifact === undefined ? { kind, data } : { kind, data, syntheticArtifact };
}

export function toContextPins(pins: readonly Pin[]): ContextPin[] {
  return pins.map(({ id, kind, summary, fullPayload }) => ({ id, kind, summary, fullPayload }));
}

export function composeAiContext(
  ambient: AmbientContext,
  selection: PaneSelection | undefined,
  pins: readonly Pin[],
): AiContext {
  const pane = toContextPane(selection);
  const contextPins = toContextPins(pins);
  const composed: ComposedContext =
    pane === undefined ? { ambient, pins: contextPins } : { ambient, pane, pins: contextPins };
  return {
    key: `${ambient.product ?? 'app'}:${ambient.route ?? '/'}`,
    ...composed,
    compose: () => composed,
  };
}

type SelectionHook = <T>(selector: (state: SelectionStore) => T) => T;

/** Reads the current pane selection and the pins from a selection store. */
export function createPaneAndPins(useStore: SelectionHook): () => PaneAndPins {
  return function usePaneAndPins() {
    const currentPaneKey = useStore((state) => state.currentPaneKey);
    const paneSelections = useStore((state) => state.paneSelections);
    const pins = useStore((state) => state.pins);
    return { pane: currentPaneKey === null ? undefined : paneSelections[currentPaneKey], pins };
  };
}

export interface AiContextSources {
  useAmbient: () => AmbientContext;
  usePaneAndPins: () => PaneAndPins;
}

/** Builds the hook that tells the assistant what the user is looking at. */
export function createUseAiContext({ useAmbient, usePaneAndPins }: AiContextSources): () => AiContext {
  return function useAiContext() {
    const ambient = useAmbient();
    const { pane, pins } = usePaneAndPins();
    // The ambient object is rebuilt on every render; its content decides.
    const ambientText = JSON.stringify(ambient);
    // eslint-disable-next-line react-hooks/exhaustive-deps
    return useMemo(() => composeAiContext(ambient, pane, pins), [ambientText, pane, pins]);
  };
}
