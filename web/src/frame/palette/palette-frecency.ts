import { kvStore } from '@/client-core';

export const PALETTE_FRECENCY_KEY = 'corvane:norv:palette:frecency';

export interface FrecencyEntry {
  count: number;
  last: number;
}

export type FrecencyRecord = Record<string, FrecencyEntry>;

const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;
const WEEK_MS = 604_800_000;

function isEntry(value: unknown): value is FrecencyEntry {
  if (typeof value !== 'object' || value === null) return false;
  const { count, last } = value as Record<string, unknown>;
  return typeof count === 'number' && typeof last === 'number';
}

/** The stored pick counts; an unreadable record counts as empty. */
export function readPaletteFrecency(): FrecencyRecord {
  const stored = kvStore.getJSON(PALETTE_FRECENCY_KEY);
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return {};
  const record: FrecencyRecord = {};
  for (const [key, value] of Object.entries(stored)) {
    if (isEntry(value)) record[key] = value;
  }
  return record;
}

export function recordPaletteUse(key: string, now: number = Date.now()): void {
  const record = readPaletteFrecency();
  record[key] = { count: (record[key]?.count ?? 0) + 1, last: now };
  kvStore.set(PALETTE_FRECENCY_KEY, JSON.stringify(record));
}

/** Pick count weighted by how recent the last pick was. */
export function frecencyScore(entry: FrecencyEntry | undefined, now: number): number {
  if (!entry) return 0;
  const age = now - entry.last;
  const weight = age < HOUR_MS ? 4 : age < DAY_MS ? 2 : age < WEEK_MS ? 1 : 0.5;
  return entry.count * weight;
}
