export * from './ai-context';
export * from './norv-ai-context';
export * from './copilot-ui-store';
export * from './item-kinds';
export * from './ask-ai-action';
export { SegmentSparkleTrigger, type SegmentSparkleTriggerProps } from './segment-sparkle-trigger';
export * from './ambient';
export * from './ai-settings-schemas';
export * from './ai-settings-client';
export * from './use-ai-settings';
export * from './settings-links';
export * from './json-artifact';
export * from './topology-verdict';
export * from './approval-policy';
export * from './use-brisa-interaction';
export * from './agent-transcript';
export * from './ai-threads';
export {
  historyKeys,
  type BackgroundRunRecord,
  type HistoryKeys,
  type StorageLike,
} from './ai-history-storage';
export * from './ai-requests';
export * from './ai-stream-items';
export * from './ai-store';
export * from './ai-run-actions';
export * from './use-ai-store';
export { NorvCopilotPanel } from './panel/norv-copilot-panel';
