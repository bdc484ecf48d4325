import type { Deviation } from '@/client-core';
import type { AmbientFinding, AmbientRule } from './ambient-types';

const HOUR_MS = 3_600_000;
const REVIEW_AGE_HOURS = 24;
const ALERT_AGE_HOURS = 4;
const DEVIATION_AGE_HOURS = 24;

const L01_ID = 'norv.L01.review-queue-aging';
const L02_ID = 'norv.L02.alerts-unacknowledged-aging';
const L03_ID = 'norv.L03.deviation-review-pending-aging';

export const NORV_RULE_LABELS: Readonly<Record<string, string>> = {
  [L01_ID]: 'Review queue aging over a day',
  [L02_ID]: 'Alerts unacknowledged over 4 hours',
  [L03_ID]: 'Deviation pending review over a day',
};

/**
 * Hours since a time stamp, never negative. A time that does not parse counts
 * as brand new, so a malformed record can never make a rule fire.
 */
export function ageHours(timestamp: string, nowMs: number): number {
  const at = Date.parse(timestamp);
  if (Number.isNaN(at)) return 0;
  return Math.max(0, (nowMs - at) / HOUR_MS);
}

function counted(count: number, singular: string, plural: string): string {
  return `${count}${count === 1 ? singular : plural}`;
}

function hasOrHave(count: number): string {
  return count === 1 ? ' has' : ' have';
}

// The bucket is the last evidence key: when the oldest item crosses the next
// multiple of the rule's period the fingerprint changes, so a dismissed
// suggestion comes back once the debt has grown by another period.
function bucketKey(oldestAgeHours: number, periodHours: number): string {
  return `bucket:${Math.floor(oldestAgeHours / periodHours)}`;
}

interface AgedFinding extends AmbientFinding {
  count: number;
  oldestAgeHours: number;
}

interface DeviationFinding extends AmbientFinding {
  count: number;
  oldest: Deviation;
}

/** Formats a time stamp in the user's local date-time format, or says it is unknown. */
function localDateTime(timestamp: string): string {
  const at = Date.parse(timestamp);
  return Number.isNaN(at) ? 'an unknown time' : new Date(at).toLocaleString();
}

export const L01_REVIEW_QUEUE_AGING: AmbientRule<AgedFinding> = {
  id: L01_ID,
  boundaries: ['focus-regain', 'route-change'],
  tierCeiling: 0,
  trigger({ reviewQueue, nowMs }) {
    const ages = reviewQueue
      .map((item) => ({ id: item.ruleId, age: ageHours(item.proposedAt, nowMs) }))
      .filter(({ age }) => age >= REVIEW_AGE_HOURS);
    if (ages.length === 0) return null;
    const oldestAgeHours = Math.max(...ages.map(({ age }) => age));
    const ids = ages.map(({ id }) => id).sort();
    return {
      evidenceKeys: [...ids, bucketKey(oldestAgeHours, REVIEW_AGE_HOURS)],
      count: ages.length,
      oldestAgeHours,
    };
  },
  render({ count }) {
    return {
      text: `${counted(count, ' proposed rule', ' proposed rules')}${hasOrHave(count)} waited over a day for review — open the review queue?`,
      citation: { source: 'reviewQueue', detail: `${counted(count, ' rule', ' rules')} aging in review` },
      cta: { kind: 'navigate', label: 'Open review queue', route: '/review' },
    };
  },
};

export const L02_ALERTS_UNACKNOWLEDGED_AGING: AmbientRule<AgedFinding> = {
  id: L02_ID,
  boundaries: ['focus-regain'],
  tierCeiling: 0,
  trigger({ alerts, nowMs }) {
    const ages = alerts
      .filter((alert) => !alert.acknowledged)
      .map((alert) => ({ id: alert.id, age: ageHours(alert.timestamp, nowMs) }))
      .filter(({ age }) => age >= ALERT_AGE_HOURS);
    if (ages.length === 0) return null;
    const oldestAgeHours = Math.max(...ages.map(({ age }) => age));
    const ids = ages.map(({ id }) => id).sort();
    return {
      evidenceKeys: [...ids, bucketKey(oldestAgeHours, ALERT_AGE_HOURS)],
      count: ages.length,
      oldestAgeHours,
    };
  },
  render({ count, oldestAgeHours }) {
    return {
      text: `${counted(count, ' alert', ' alerts')}${hasOrHave(count)} sat unacknowledged for ${Math.floor(oldestAgeHours)}h — sweep them?`,
      citation: {
        source: 'norvStore.alerts',
        detail: `${counted(count, ' alert', ' alerts')} unacknowledged > 4h`,
      },
      cta: { kind: 'navigate', label: 'Open alerts', route: '/alerts' },
    };
  },
};

export const L03_DEVIATION_REVIEW_PENDING_AGING: AmbientRule<DeviationFinding> = {
  id: L03_ID,
  boundaries: ['focus-regain', 'route-change'],
  tierCeiling: 0,
  trigger({ deviations, nowMs }) {
    let oldest: { deviation: Deviation; age: number } | null = null;
    let count = 0;
    for (const deviation of deviations) {
      if (deviation.status !== 'ReviewPending') continue;
      const age = ageHours(deviation.detectedAt, nowMs);
      if (age < DEVIATION_AGE_HOURS) continue;
      count += 1;
      if (!oldest || age > oldest.age) oldest = { deviation, age };
    }
    if (!oldest) return null;
    return {
      evidenceKeys: [oldest.deviation.id, bucketKey(oldest.age, DEVIATION_AGE_HOURS)],
      count,
      oldest: oldest.deviation,
    };
  },
  render({ count, oldest }) {
    return {
      text: `A deviation on ${oldest.sourceInterfaceName} has been pending review since ${localDateTime(oldest.detectedAt)} — review it?`,
      citation: {
        source: 'norvStore.deviations',
        detail: `${counted(count, ' deviation', ' deviations')} pending review`,
      },
      cta: { kind: 'navigate', label: 'Review deviation', route: '/deviations' },
    };
  },
};

/** The workflow-debt rules of this product, in evaluation order. */
export const NORV_AMBIENT_RULES: readonly AmbientRule[] = [
  L01_REVIEW_QUEUE_AGING,
  L02_ALERTS_UNACKNOWLEDGED_AGING,
  L03_DEVIATION_REVIEW_PENDING_AGING,
];
