import { bridgeAlertSchema, mapAlert } from './mappers';
import type { AlertItem } from './records';

/** A feed record as last read under its id, with the alert it was mapped to. */
export interface CachedFeedAlert {
  raw: unknown;
  item: AlertItem;
}

/** Whether two values parsed from JSON are the same, member by member. */
export function isSameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!isSameJson(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  if (keys.length !== Object.keys(right).length) return false;
  for (const key of keys) {
    if (!Object.prototype.hasOwnProperty.call(right, key) || !isSameJson(left[key], right[key])) return false;
  }
  return true;
}

/**
 * One feed record read into its alert, with the interface's name filled in: the cached
 * alert when the record equals the one last read under its id (`isNew` false), else the
 * record checked and mapped afresh. Null for a record that cannot be read.
 */
export function readFeedRecord(
  raw: unknown,
  cache: ReadonlyMap<string, CachedFeedAlert>,
  names: ReadonlyMap<string, string>,
): { entry: CachedFeedAlert; isNew: boolean } | null {
  const id = typeof raw === 'object' && raw !== null ? (raw as { id?: unknown }).id : undefined;
  const cached = typeof id === 'string' ? cache.get(id) : undefined;
  if (cached && isSameJson(cached.raw, raw)) return { entry: cached, isNew: false };
  const parsed = bridgeAlertSchema.safeParse(raw);
  if (!parsed.success) return null;
  const mapped = mapAlert(parsed.data);
  const item = { ...mapped, interfaceName: names.get(mapped.interfaceId) ?? mapped.interfaceName };
  return { entry: { raw, item }, isNew: true };
}
