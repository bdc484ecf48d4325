import { onSessionEnd } from '@/client-core';
import { isTimeRange, type TimeRangeValue } from './alert-catalog';

// The workbench's view state kept across a visit to a case, and the visible
// columns kept across visits to the page.

export const QUEUE_STATE_KEY = 'norv:alert-queue-state';
export const DISPLAY_KEY = 'norv:alerts:display';

export const COLUMN_KEYS = ['select', 'severity', 'finding', 'facility', 'traffic', 'seen', 'owner'] as const;
export type ColumnKey = (typeof COLUMN_KEYS)[number];

export interface QueueState {
  focusedId?: string;
  expandedId?: string;
  selectedIds?: string[];
  searchInput?: string;
  severityFilter?: string;
  classFilter?: string;
  kindFilter?: string;
  timeRange: TimeRangeValue;
  customFrom?: string;
  customTo?: string;
  scrollY?: number;
}

function storage(kind: 'local' | 'session'): Storage | null {
  try {
    return kind === 'local' ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

// The view kept for the return trip names the ended session's cases; the next account starts afresh.
onSessionEnd(() => {
  try {
    storage('session')?.removeItem(QUEUE_STATE_KEY);
  } catch {
    // A blocked storage holds nothing to drop.
  }
});

export function saveQueueState(state: QueueState): void {
  try {
    storage('session')?.setItem(QUEUE_STATE_KEY, JSON.stringify(state));
  } catch {
    // A full or blocked storage only costs the return trip.
  }
}

const text = (value: unknown) => (typeof value === 'string' ? value : undefined);

/** Reads and removes the stored state; each member is taken only with the right type. */
export function takeQueueState(): QueueState | null {
  const store = storage('session');
  let raw: string | null = null;
  try {
    raw = store?.getItem(QUEUE_STATE_KEY) ?? null;
    store?.removeItem(QUEUE_STATE_KEY);
  } catch {
    return null;
  }
  if (raw === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return null;
  const stored = parsed as Record<string, unknown>;
  const selected = stored.selectedIds;
  return {
    focusedId: text(stored.focusedId),
    selectedIds:
      Array.isArray(selected) && selected.every((id) => typeof id === 'string') ? selected : undefined,
    searchInput: text(stored.searchInput),
    severityFilter: text(stored.severityFilter),
    classFilter: text(stored.classFilter),
    kindFilter: text(stored.kindFilter),
    timeRange: isTimeRange(stored.timeRange) ? stored.timeRange : '24h',
    customFrom: text(stored.customFrom),
    customTo: text(stored.customTo),
    scrollY:
      typeof stored.scrollY === 'number' && Number.isFinite(stored.scrollY) ? stored.scrollY : undefined,
  };
}

export function readVisibleColumns(): ColumnKey[] | null {
  try {
    const raw = storage('local')?.getItem(DISPLAY_KEY);
    if (!raw) return null;
    const parsed: unknown = JSON.parse(raw);
    if (!Array.isArray(parsed)) return null;
    const keys = COLUMN_KEYS.filter((key) => parsed.includes(key));
    return keys.length === parsed.length ? keys : null;
  } catch {
    return null;
  }
}

export function writeVisibleColumns(columns: readonly ColumnKey[]): void {
  try {
    storage('local')?.setItem(DISPLAY_KEY, JSON.stringify(columns));
  } catch {
    // The choice still holds for this visit.
  }
}
