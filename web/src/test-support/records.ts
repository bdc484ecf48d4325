import type { AlertItem, Deviation, ReviewItem } from '@/client-core';

// Small, valid records for tests; each test overrides what it is about.

export function reviewItem(ruleId: string, proposedAt: string): ReviewItem {
  return { ruleId, severity: 'medium', interfaceId: 'adt', deviationDescription: 'PID-3 repair', proposedAt };
}

export function alertItem(id: string, timestamp: string, overrides: Partial<AlertItem> = {}): AlertItem {
  return {
    id,
    severity: 'warning',
    timestamp,
    interfaceId: 'adt',
    interfaceName: 'ADT feed',
    summary: `summary ${id}`,
    errorCount: 1,
    acknowledged: false,
    ...overrides,
  };
}

export function deviation(id: string, detectedAt: string, overrides: Partial<Deviation> = {}): Deviation {
  return {
    id,
    sourceInterfaceName: `Interface ${id}`,
    deviationType: 'format',
    description: 'PID-3 has an unexpected format',
    status: 'ReviewPending',
    severity: 'medium',
    deviationFingerprint: `fp-${id}`,
    affectedMessageCount: 3,
    detectedAt,
    ...overrides,
  };
}

/** An alert as the Bridge's feed answers it, on the interface "lab". */
export function bridgeAlert(id: string, summary = `Alert ${id}`) {
  return { id, severity: 'Warning', timestamp: '2026-03-01T10:00:00Z', interfaceId: 'lab', summary };
}
