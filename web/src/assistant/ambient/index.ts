export * from './ambient-types';
export { fingerprint } from './fingerprint';
export {
  NORV_AMBIENT_RULES,
  NORV_RULE_LABELS,
  L01_REVIEW_QUEUE_AGING,
  L02_ALERTS_UNACKNOWLEDGED_AGING,
  L03_DEVIATION_REVIEW_PENDING_AGING,
} from './norv-ambient-rules';
export { createAmbientWatcher, type AmbientWatcher, type AmbientWatcherOptions } from './ambient-watcher';
export {
  norvAmbientPersistence,
  AMBIENT_KEY_PREFIX,
  K_BUDGET,
  K_LEVEL,
  K_SEEN,
  ruleRecordKey,
  type AmbientPersistence,
} from './ambient-persistence';
export {
  createSuggestionStore,
  type SuggestionStore,
  type SuggestionStoreHook,
  type SuggestionStoreOptions,
} from './suggestion-store';
export {
  resolveAmbientEnrichmentPolicy,
  describeEnrichmentBlock,
  type AmbientTopologyEvidence,
  type EnrichmentBlockReason,
  type EnrichmentPolicy,
} from './enrichment-policy';
export {
  useNorvSuggestionStore,
  norvAmbientWatcher,
  setNorvAmbientOnboardingActive,
  createNorvZeroInterruptionCheck,
} from './norv-suggestion-store';
