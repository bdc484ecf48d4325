export { CONTRACT_DIGEST, CONTRACT_VERSION, VALUE_EVENTS, type ValueEventContract } from './contract';
export type { ValueReceipt } from './receipt';
export * from './value-ledger';
export * from './norv-value-history';
