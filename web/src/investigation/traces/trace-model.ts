import { isWithinBound, type TextBound, type TraceEvent, type TraceGap } from '@/client-core';

export type TraceField = 'patientId' | 'accountNumber' | 'controlId';

export interface TraceFieldInfo {
  field: TraceField;
  label: string;
  chip: string;
  placeholder: string;
}

export const TRACE_FIELDS: readonly TraceFieldInfo[] = [
  { field: 'patientId', label: 'MRN', chip: 'MRN', placeholder: 'MRN, e.g. 123456' },
  {
    field: 'accountNumber',
    label: 'Account number',
    chip: 'Account',
    placeholder: 'Account number, e.g. ACC-001',
  },
  {
    field: 'controlId',
    label: 'Control ID',
    chip: 'Control ID',
    placeholder: 'Control ID, e.g. MSG-20260220-001',
  },
];

/** A trace search travels as a query value, in the request line. */
export const TRACE_SEARCH_BOUND: TextBound = {
  carrier: 'request-line',
  what: 'Trace searches',
  to: 'search',
};

export function traceFieldInfo(field: TraceField): TraceFieldInfo {
  return TRACE_FIELDS.find((info) => info.field === field) ?? TRACE_FIELDS[0]!;
}

export interface RecentSearch {
  field: TraceField;
  value: string;
}

export const RECENT_TRACES_KEY = 'norv:traces:recent';
const RECENT_LIMIT = 5;

function isRecentSearch(entry: unknown): entry is RecentSearch {
  if (typeof entry !== 'object' || entry === null) return false;
  const { field, value } = entry as Record<string, unknown>;
  // A value too long to send is not offered again: it could only fail.
  return (
    typeof value === 'string' &&
    value !== '' &&
    isWithinBound(value, 'request-line') &&
    TRACE_FIELDS.some((info) => info.field === field)
  );
}

/** The stored list: anything unreadable counts as empty, and unusable entries are dropped. */
export function parseRecentSearches(stored: string | null): RecentSearch[] {
  if (stored === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed
    .filter(isRecentSearch)
    .slice(0, RECENT_LIMIT)
    .map(({ field, value }) => ({ field, value }));
}

export function addRecentSearch(list: readonly RecentSearch[], entry: RecentSearch): RecentSearch[] {
  const rest = list.filter((item) => item.field !== entry.field || item.value !== entry.value);
  return [entry, ...rest].slice(0, RECENT_LIMIT);
}

export function readRecentSearches(): RecentSearch[] {
  try {
    return parseRecentSearches(window.localStorage.getItem(RECENT_TRACES_KEY));
  } catch {
    return [];
  }
}

export function writeRecentSearches(list: readonly RecentSearch[]): void {
  try {
    window.localStorage.setItem(RECENT_TRACES_KEY, JSON.stringify(list));
  } catch {
    // A full or refused store only loses the list of recent searches.
  }
}

export function formatDuration(ms: number): string {
  if (ms < 1000) return `${Math.round(ms)}ms`;
  if (ms < 60_000) return `${(ms / 1000).toFixed(1)}s`;
  if (ms < 3_600_000) return `${(ms / 60_000).toFixed(1)}m`;
  return `${(ms / 3_600_000).toFixed(1)}h`;
}

export function isPassed(status: string): boolean {
  const lower = status.toLowerCase();
  return lower === 'passed' || lower === 'valid';
}

export function isFailed(status: string): boolean {
  const lower = status.toLowerCase();
  return lower === 'failed' || lower === 'invalid';
}

export function isSevereGap(gap: TraceGap): boolean {
  return gap.elapsedMs === null || gap.elapsedMs === undefined || gap.elapsedMs > 2 * gap.maxLatencyMs;
}

export interface TimedEvent extends TraceEvent {
  time: number;
}

/** Events sorted by time; those whose time cannot be read are counted, not placed. */
export function timedEvents(events: readonly TraceEvent[]): { events: TimedEvent[]; unreadable: number } {
  const timed: TimedEvent[] = [];
  let unreadable = 0;
  for (const event of events) {
    const time = Date.parse(event.timestamp);
    if (Number.isFinite(time)) timed.push({ ...event, time });
    else unreadable += 1;
  }
  timed.sort((a, b) => a.time - b.time);
  return { events: timed, unreadable };
}

export function cutName(name: string, longest: number, keep: number): string {
  return name.length > longest ? `${name.slice(0, keep)}…` : name;
}

export const TIMELINE = { width: 840, top: 32, lane: 62, bottom: 28, left: 168, span: 628 } as const;

export interface TimelineLayout {
  lanes: string[];
  height: number;
  x: (time: number) => number;
  y: (lane: number) => number;
}

export function timelineLayout(events: readonly TimedEvent[]): TimelineLayout {
  const lanes: string[] = [];
  for (const event of events) if (!lanes.includes(event.interfaceName)) lanes.push(event.interfaceName);
  const first = events[0]?.time ?? 0;
  let last = events[events.length - 1]?.time ?? 0;
  if (last === first) last = first + 1;
  return {
    lanes,
    height: TIMELINE.top + TIMELINE.lane * lanes.length + TIMELINE.bottom,
    x: (time) => TIMELINE.left + ((time - first) / (last - first)) * TIMELINE.span,
    y: (lane) => TIMELINE.top + TIMELINE.lane * lane + TIMELINE.lane / 2,
  };
}

export interface FlowNode {
  id: string;
  name: string;
  x: number;
}

export interface FlowLink {
  from: string;
  to: string;
  count: number;
  passed: number;
}

export const FLOW = { width: 720, height: 320, nodeWidth: 18, nodeHeight: 126, nodeY: 42 } as const;

/** Nodes and transitions of the flow map, or null when fewer than two interfaces take part. */
export function flowLayout(events: readonly TimedEvent[]): { nodes: FlowNode[]; links: FlowLink[] } | null {
  const ids: string[] = [];
  const names = new Map<string, string>();
  for (const event of events) {
    if (!names.has(event.interfaceId)) {
      ids.push(event.interfaceId);
      names.set(event.interfaceId, event.interfaceName);
    }
  }
  if (events.length < 2 || ids.length < 2) return null;
  const links = new Map<string, FlowLink>();
  for (let index = 1; index < events.length; index += 1) {
    const from = events[index - 1]!;
    const to = events[index]!;
    if (from.interfaceId === to.interfaceId) continue;
    const key = `${from.interfaceId}\u0000${to.interfaceId}`;
    const link = links.get(key) ?? { from: from.interfaceId, to: to.interfaceId, count: 0, passed: 0 };
    link.count += 1;
    if (isPassed(to.validationStatus)) link.passed += 1;
    links.set(key, link);
  }
  const span = FLOW.width - 2 * 20 - FLOW.nodeWidth;
  const nodes = ids.map((id, index) => ({
    id,
    name: names.get(id) ?? id,
    x: index === ids.length - 1 ? 682 : 20 + (index / (ids.length - 1)) * span,
  }));
  return { nodes, links: [...links.values()] };
}
