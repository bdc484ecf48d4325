import type { AlertItem } from '@/client-core';

// The fixed vocabulary of the alert pages: detector kinds, classes, time ranges,
// and the small rules the queue's cells follow.

export type KindNature = 'finding' | 'coverage-gap';

export interface DetectorKind {
  kind: string;
  label: string;
  nature: KindNature;
  icon: string;
  description: string;
}

export const DETECTOR_KINDS: readonly DetectorKind[] = [
  {
    kind: 'duplicate-delivery',
    label: 'Duplicate delivery',
    nature: 'finding',
    icon: 'copy',
    description: 'The same message control id was delivered more than once inside the dedup window.',
  },
  {
    kind: 'sequence-violation',
    label: 'Sequence violation',
    nature: 'finding',
    icon: 'list-ordered',
    description: 'Messages on a linked order arrived out of their clinical sequence.',
  },
  {
    kind: 'dead-interface',
    label: 'Dead interface',
    nature: 'finding',
    icon: 'plug-zap',
    description: 'A watched interface stopped producing traffic inside its expected window.',
  },
  {
    kind: 'deviation',
    label: 'Field drift',
    nature: 'finding',
    icon: 'trending-up',
    description: 'A field no longer matches the shape Norv observed on this interface baseline.',
  },
  {
    kind: 'content-validation',
    label: 'Content failure',
    nature: 'finding',
    icon: 'file-exclamation-point',
    description: 'A required conformance rule failed on the message content.',
  },
  {
    kind: 'content-warning',
    label: 'Content warning',
    nature: 'finding',
    icon: 'triangle-alert',
    description: 'The message stayed valid, but the configured profile raised a condition worth review.',
  },
  {
    kind: 'semantic-advisory',
    label: 'Clinical advisory',
    nature: 'finding',
    icon: 'stethoscope',
    description: 'A deterministic clinical-sense rule found content that reads wrong. Advisory only.',
  },
  {
    kind: 'identity-unresolved',
    label: 'Identity unresolved',
    nature: 'finding',
    icon: 'fingerprint-pattern',
    description:
      'A well-formed patient identifier that the configured MPI does not recognize. No validator will flag it.',
  },
  {
    kind: 'mpi-unreachable',
    label: 'Identity check suspended',
    nature: 'coverage-gap',
    icon: 'shield-off',
    description:
      'Identity verification is paused because the MPI stopped answering. Not a finding — nothing is being checked.',
  },
];

/** The detector of a kind, looked up trimmed and in lower case; null for an absent or blank kind. */
export function lookupKind(kind: string | null | undefined): DetectorKind | null {
  const key = (kind ?? '').trim().toLowerCase();
  if (key === '') return null;
  const known = DETECTOR_KINDS.find((entry) => entry.kind === key);
  if (known) return known;
  const words = key.replace(/-/g, ' ');
  return {
    kind: key,
    label: words.charAt(0).toUpperCase() + words.slice(1),
    nature: 'finding',
    icon: 'ban',
    description: 'A detector Norv does not have a description for yet.',
  };
}

export const ALERT_CLASSES = [
  'ClinicalContent',
  'PatientIdentity',
  'RoutingProvenance',
  'VendorSchemaDrift',
  'StructuralConformance',
  'DeliveryTransport',
  'SecurityPolicy',
] as const;

const QUEUE_CLASS_LABELS: Record<string, string> = {
  ClinicalContent: 'Clinical content',
  PatientIdentity: 'Patient identity',
  RoutingProvenance: 'Routing / provenance',
  VendorSchemaDrift: 'Vendor or interface drift',
  StructuralConformance: 'Structural conformance',
  DeliveryTransport: 'Delivery / transport',
  SecurityPolicy: 'Security policy',
};

const WORKSPACE_CLASS_LABELS: Record<string, string> = {
  ...QUEUE_CLASS_LABELS,
  VendorSchemaDrift: 'Vendor schema drift',
};

export function queueClassLabel(alertClass: string): string {
  return QUEUE_CLASS_LABELS[alertClass] ?? alertClass;
}

export function workspaceClassLabel(alertClass: string): string {
  return WORKSPACE_CLASS_LABELS[alertClass] ?? alertClass;
}

export type TimeRangeValue = '1h' | '24h' | '7d' | '30d' | 'all' | 'custom';

export const TIME_RANGES: readonly { value: TimeRangeValue; label: string; ms: number | null }[] = [
  { value: '1h', label: 'Last hour', ms: 3_600_000 },
  { value: '24h', label: 'Last 24 hours', ms: 86_400_000 },
  { value: '7d', label: 'Last 7 days', ms: 604_800_000 },
  { value: '30d', label: 'Last 30 days', ms: 2_592_000_000 },
  { value: 'all', label: 'All history', ms: null },
  { value: 'custom', label: 'Custom range', ms: null },
];

export function isTimeRange(value: unknown): value is TimeRangeValue {
  return TIME_RANGES.some((range) => range.value === value);
}

export function timeRangeLabel(value: TimeRangeValue): string {
  return TIME_RANGES.find((range) => range.value === value)?.label ?? value;
}

export const RANGE_INVALID = 'Choose a valid start and end for the custom alert range.';
export const RANGE_REVERSED = 'The custom alert range must start before it ends.';

export type RangeWindow = { from?: string; to?: string } | { error: string };

/** The window a range sends, or the message that keeps a custom range from being sent. */
export function rangeWindow(
  range: TimeRangeValue,
  customFrom: string,
  customTo: string,
  now: number = Date.now(),
): RangeWindow {
  if (range === 'all') return {};
  if (range === 'custom') {
    const from = parseLocalDateTime(customFrom);
    const to = parseLocalDateTime(customTo);
    if (from === null || to === null) return { error: RANGE_INVALID };
    if (from >= to) return { error: RANGE_REVERSED };
    return { from: new Date(from).toISOString(), to: new Date(to).toISOString() };
  }
  const span = TIME_RANGES.find((entry) => entry.value === range)?.ms ?? 86_400_000;
  return { from: new Date(now - span).toISOString() };
}

/** Epoch ms of a local date-time text, or null when it does not parse. */
export function parseLocalDateTime(text: string): number | null {
  if (text.trim() === '') return null;
  const ms = new Date(text).getTime();
  return Number.isNaN(ms) ? null : ms;
}

/** A time as the text of a local date-time input, YYYY-MM-DDTHH:MM. */
export function toLocalDateTimeInput(ms: number): string {
  const date = new Date(ms);
  const pad = (value: number) => String(value).padStart(2, '0');
  return (
    `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}` +
    `T${pad(date.getHours())}:${pad(date.getMinutes())}`
  );
}

const STALE_AFTER_MS = 14_400_000;

/** Whole hours since first seen for a stale case (unacknowledged, unresolved, older than 4 h), else null. */
export function staleHours(
  alertCase: { acknowledgedAt?: string | null; status: string; firstSeenAt: string },
  now: number = Date.now(),
): number | null {
  if (alertCase.acknowledgedAt || alertCase.status === 'Resolved') return null;
  const first = Date.parse(alertCase.firstSeenAt);
  if (Number.isNaN(first)) return null;
  const age = now - first;
  return age > STALE_AFTER_MS ? Math.floor(age / 3_600_000) : null;
}

export function relativeTime(iso: string, now: number = Date.now()): string {
  const minutes = Math.max(0, Math.floor((now - Date.parse(iso)) / 60_000));
  if (Number.isNaN(minutes)) return '';
  if (minutes < 60) return `${minutes}m ago`;
  if (minutes < 1440) return `${Math.floor(minutes / 60)}h ago`;
  return `${Math.floor(minutes / 1440)}d ago`;
}

export function initials(displayName: string): string {
  return displayName
    .split(' ')
    .filter((word) => word !== '')
    .slice(0, 2)
    .map((word) => word.charAt(0).toUpperCase())
    .join('');
}

/** The MPI endpoint named at the end of a coverage-gap title ("…: MPI <endpoint> unreachable"). */
export function mpiEndpoint(title: string): string | null {
  const match = /:\s*MPI\s+(\S+)\s+unreachable\s*$/.exec(title);
  return match?.[1] ?? null;
}

export function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}

const DRIFT_HEADLINES: Record<string, string> = {
  'OBX.3': 'Result identifier behavior changed',
  'OBX.5': 'Result value format changed',
  'OBX.6': 'Result unit representation changed',
  'OBX.14': 'Result timestamp pattern changed',
};

/** The one-line headline of a feed alert. */
export function alertHeadline(alert: AlertItem): string {
  const first = alert.details?.validationErrors[0];
  const kind = alert.alertKind ?? '';
  const ruleId = first?.ruleId ?? '';
  if (kind === 'semantic-advisory' || ruleId.startsWith('SEM-F')) {
    return /potassium/i.test(first?.message ?? '')
      ? 'Potassium result uses an unexpected unit'
      : 'Clinical content needs human review';
  }
  if (kind === 'deviation' || ruleId === 'NORV-FIELD-DRIFT') {
    const location = (first?.location ?? '').replace(/\[[^\]]*\]/g, '');
    return DRIFT_HEADLINES[location] ?? 'Established interface behavior changed';
  }
  if (kind === 'content-validation' || alert.errorCount > 0) {
    return 'Message failed a required conformance check';
  }
  if (kind === 'content-warning') return 'Message passed with a profile warning';
  if (kind.includes('transport') || kind.includes('delivery')) return alert.summary;
  return first?.message ?? alert.summary;
}
