import { kvStorage, kvStore } from '../storage/kv-store';
import { createValueLedger, type LedgerResult } from './value-ledger';

/** The page's ledger, kept in the key-value store under "corvane:norv:paid-value-history-v1". */
export const norvValueHistory = createValueLedger({ namespace: 'norv', storage: kvStorage });

// The ledger is read when this module loads; once the shell's store file has
// been read, read it again so a ledger kept only in that file is not replaced by
// the next write.
kvStore.onHydrated(() => norvValueHistory.reload());

const CATCH_RULES: [string[], string][] = [
  [['conform', 'validation'], 'conformance'],
  [['shape', 'schema'], 'shape'],
  [['code', 'terminology'], 'code'],
  [['drift'], 'drift'],
  [['deliver', 'route'], 'delivery'],
  [['avail', 'silence', 'down'], 'availability'],
];

export function classifyCatchKind(alertKind: string | null | undefined): string {
  const text = (alertKind ?? '').trim().toLowerCase();
  for (const [words, kind] of CATCH_RULES) {
    if (words.some((word) => text.includes(word))) return kind;
  }
  return 'other';
}

export function recordNorvCatch(alertKind: string | null | undefined): LedgerResult {
  return norvValueHistory.record('norv/paid_actionable_catch_recorded', {
    surface: 'desktop',
    catchKind: classifyCatchKind(alertKind),
  });
}

export function recordInvestigationReduction(bucket: string): LedgerResult {
  return norvValueHistory.record('norv/paid_investigation_time_reduction_recorded', {
    surface: 'desktop',
    reductionBucket: bucket,
  });
}
