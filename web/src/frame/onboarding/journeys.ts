import { kvStore } from '@/client-core';

export const FIRST_VISIT_KEY = 'corvane:norv:first-visit-seen';
export const DEVIATIONS_REMEDIATION_KEY = 'norv:coach:deviations-remediation';
export const EXIT_MS = 160;
export const MAX_JOURNEY_STEPS = 4;

export type JourneyId = 'deviations-remediation';
export type JourneyStatus = 'in-progress' | 'completed' | 'dismissed';

export interface JourneyRecord {
  status: JourneyStatus;
  step: number;
}

export interface JourneyStep {
  /** CSS selector of the element the coach mark points at. */
  anchor: string;
  title: string;
  body: string;
  buttonLabel?: string;
}

export const JOURNEY_PERSIST_KEY: Record<JourneyId, string> = {
  'deviations-remediation': DEVIATIONS_REMEDIATION_KEY,
};

export const JOURNEY_ROUTE: Record<JourneyId, string> = {
  'deviations-remediation': '/review',
};

export function isJourneyId(id: string): id is JourneyId {
  return id in JOURNEY_ROUTE;
}

export function buildJourneySteps(journeyId: JourneyId): JourneyStep[] {
  switch (journeyId) {
    case 'deviations-remediation':
      return [
        {
          anchor: '[data-testid^="review-item-"]',
          title: 'Proposed fixes land here',
          body: 'Deviations Norv detects become rule proposals in this queue. Nothing applies on its own.',
          buttonLabel: 'Next',
        },
        {
          anchor: '[data-testid="review-before"]',
          title: 'Review before and after',
          body: 'Each proposal shows the exact message change before you decide.',
          buttonLabel: 'Next',
        },
        {
          anchor: '[data-testid^="approve-"]',
          title: 'Approve or reject',
          body: 'Your decision is recorded against you; rejecting asks for a reason.',
          buttonLabel: 'Next',
        },
        {
          anchor: '[data-testid^="review-item-"]',
          title: 'You stay in control',
          body: 'Circuit breakers stop a failing rule automatically; reset them under Circuit Breakers.',
          buttonLabel: 'Done',
        },
      ];
  }
}

export function readJourneyRecord(key: string): JourneyRecord | null {
  const stored = kvStore.getJSON(key);
  if (typeof stored !== 'object' || stored === null) return null;
  const { status, step } = stored as Record<string, unknown>;
  if (status !== 'in-progress' && status !== 'completed' && status !== 'dismissed') return null;
  return { status, step: typeof step === 'number' && Number.isFinite(step) ? Math.floor(step) : 0 };
}

export function writeJourneyRecord(key: string, record: JourneyRecord): void {
  kvStore.set(key, JSON.stringify(record));
}

/**
 * The step a journey shows when it starts, or null when it stays hidden: a
 * finished journey comes back only when resumed on request, and then from the start.
 */
export function journeyStartStep(
  record: JourneyRecord | null,
  stepCount: number,
  isForceResume: boolean,
): number | null {
  if (stepCount === 0) return null;
  if (record && (record.status === 'completed' || record.status === 'dismissed') && !isForceResume)
    return null;
  const stored = record && record.status !== 'completed' ? record.step : 0;
  return Math.min(Math.max(stored, 0), stepCount - 1);
}
