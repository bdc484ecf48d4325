'use client';

import { useEffect } from 'react';
import { useSelectionStore } from '@/client-core';
import { aiSettingsClient, type AISettingsClient } from './ai-settings-client';
import { bridgeAiRequests } from './ai-requests';
import { createAiStore } from './ai-store';
import { historyPolicyFromSettings, type HistoryPolicy } from './ai-threads';

export const AI_STORAGE_NAMESPACE = 'corvane-norv-ai';

/** The page's one assistant store: threads, history and the runs that write into them. */
export const useAiStore = createAiStore({
  product: 'Norv',
  requests: bridgeAiRequests,
  onCreateThread: () => useSelectionStore.getState().clearPins(),
  namespace: AI_STORAGE_NAMESPACE,
});

/**
 * Reads the effective settings once on mount and applies the history policy
 * they name; an answer that comes after unmounting is dropped.
 */
export function useAIHistoryPolicy(client: AISettingsClient, apply: (policy: HistoryPolicy) => void): void {
  useEffect(() => {
    let isMounted = true;
    client
      .getEffective()
      .then((envelope) => {
        if (!isMounted || !envelope.success) return;
        const policy = historyPolicyFromSettings(envelope.data ?? null);
        if (policy) apply(policy);
      })
      .catch(() => undefined);
    return () => {
      isMounted = false;
    };
  }, [client, apply]);
}

/**
 * What the assistant's pane does when it mounts: apply the device's history
 * policy from the Bridge's settings and pick up a background run left stored.
 */
export function useAssistantPaneMount(client: AISettingsClient = aiSettingsClient): void {
  const setHistoryPolicy = useAiStore((state) => state.setHistoryPolicy);
  useAIHistoryPolicy(client, setHistoryPolicy);
  useEffect(() => {
    void useAiStore.getState().resumeBackgroundRun();
  }, []);
}
