export * from './ai-context';
export * from './norv-ai-context';
export * from './copilot-ui-store';
export * from './item-kinds';
export * from './ask-ai-action';
export { SegmentSparkleTrigger, type SegmentSparkleTriggerProps } from './segment-sparkle-trigger';
export * from './ambient';
