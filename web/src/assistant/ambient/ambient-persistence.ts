import { z } from 'zod';
import { kvStore } from '@/client-core';
import { NOISE_LEVELS, type NoiseLevel, type RuleRecord, type SuggestionBudget } from './ambient-types';

export const AMBIENT_KEY_PREFIX = 'norv:ambient:';
export const K_BUDGET = 'budget';
export const K_LEVEL = 'level';
export const K_SEEN = 'seen';

export function ruleRecordKey(ruleId: string): string {
  return `rule:${ruleId}`;
}

/** Where the suggestion store keeps what must survive a reload; keys are given without the prefix. */
export interface AmbientPersistence {
  read(key: string): unknown;
  write(key: string, value: unknown): void;
}

export const norvAmbientPersistence: AmbientPersistence = {
  read: (key) => kvStore.getJSON(AMBIENT_KEY_PREFIX + key),
  write: (key, value) => kvStore.set(AMBIENT_KEY_PREFIX + key, JSON.stringify(value)),
};

// Stored values may come from an older build or a hand-edited file, so each is
// checked on the way in and anything unreadable counts as absent.

const budgetSchema = z.object({
  dayKey: z.string(),
  tier1RemainingSession: z.number(),
  tier1RemainingDay: z.number(),
  tier1LastRaisedAt: z.number().nullable(),
});

const ruleRecordSchema = z.object({
  state: z.enum(['active', 'suppressed']),
  recentDismissals: z.array(z.number()),
  until: z.number().optional(),
  reason: z.enum(['user', 'auto']).optional(),
});

const seenSchema = z.record(z.unknown());

export function readBudget(persistence: AmbientPersistence): SuggestionBudget | null {
  const parsed = budgetSchema.safeParse(persistence.read(K_BUDGET));
  return parsed.success ? parsed.data : null;
}

export function readLevel(persistence: AmbientPersistence): NoiseLevel | null {
  const stored = persistence.read(K_LEVEL);
  return NOISE_LEVELS.find((level) => level === stored) ?? null;
}

/** The dismissed fingerprints with the time of their dismissal; entries that are not times are dropped. */
export function readSeen(persistence: AmbientPersistence): Record<string, number> {
  const parsed = seenSchema.safeParse(persistence.read(K_SEEN));
  const seen: Record<string, number> = {};
  if (!parsed.success) return seen;
  for (const [fingerprint, at] of Object.entries(parsed.data)) {
    if (typeof at === 'number' && Number.isFinite(at)) seen[fingerprint] = at;
  }
  return seen;
}

export function readRuleRecord(persistence: AmbientPersistence, ruleId: string): RuleRecord {
  const parsed = ruleRecordSchema.safeParse(persistence.read(ruleRecordKey(ruleId)));
  return parsed.success ? parsed.data : { state: 'active', recentDismissals: [] };
}
