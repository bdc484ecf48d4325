import { isOnboardingSampleActive, kvStore, onSessionEnd, useNorvStore } from '@/client-core';
import { K_BUDGET, norvAmbientPersistence, readLevel } from './ambient-persistence';
import type { ZeroInterruptionReason } from './ambient-types';
import { createAmbientWatcher } from './ambient-watcher';
import { NORV_AMBIENT_RULES } from './norv-ambient-rules';
import { createSuggestionStore, restoreBudget } from './suggestion-store';
import { useAiStore } from '../use-ai-store';

let isOnboardingActive = false;

/** Tells the ambient engine whether onboarding is on screen, when it must not interrupt. */
export function setNorvAmbientOnboardingActive(active: boolean): void {
  isOnboardingActive = active;
}

const isNorvAssistantStreaming = () => useAiStore.getState().streaming;

/**
 * Builds this product's check for moments when a suggestion must not
 * interrupt. By default an answer or run the assistant is streaming counts;
 * tests may pass another source.
 */
export function createNorvZeroInterruptionCheck(
  isAssistantStreaming: () => boolean = isNorvAssistantStreaming,
): () => ZeroInterruptionReason | null {
  return () => {
    const { interfaces, connected } = useNorvStore.getState();
    if (interfaces.length === 0) return 'pre-first-op';
    if (!connected) return 'bridge-offline';
    if (isOnboardingSampleActive()) return 'demo';
    if (isOnboardingActive) return 'onboarding';
    if (isAssistantStreaming()) return 'streaming';
    return null;
  };
}

export const useNorvSuggestionStore = createSuggestionStore({
  persistence: norvAmbientPersistence,
  isZeroInterruption: createNorvZeroInterruptionCheck(),
});

// What the assistant noticed in one account's alerts is not shown to the next.
onSessionEnd(() => useNorvSuggestionStore.getState().clearVisible());

// Inside the shell the store is created before the preferences file has been
// read, so the level and the day's budget are read again once it has; the
// allowance this page load has already spent is kept.
kvStore.onHydrated(() => {
  const { budget, level } = useNorvSuggestionStore.getState();
  const restored = restoreBudget(norvAmbientPersistence, Date.now(), budget.tier1RemainingSession);
  norvAmbientPersistence.write(K_BUDGET, restored);
  useNorvSuggestionStore.setState({ budget: restored, level: readLevel(norvAmbientPersistence) ?? level });
});

export const norvAmbientWatcher = createAmbientWatcher({
  rules: NORV_AMBIENT_RULES,
  submit: (submission) => useNorvSuggestionStore.getState().submit(submission),
});
