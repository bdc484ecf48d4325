import type { AlertBulkTarget, AlertCase } from './alert-case-records';

/** One target per listed, selected case, with the version it was listed at. */
export function bulkTargets(cases: readonly AlertCase[], selectedIds: readonly string[]): AlertBulkTarget[] {
  return cases
    .filter((c) => selectedIds.includes(c.id))
    .map((c) => ({ id: c.id, expectedVersion: c.version }));
}

/**
 * What stays selected after an answer that acknowledged `returned`: the targets it
 * left out. A short answer says so.
 */
export function bulkOutcome(
  targets: readonly AlertBulkTarget[],
  returned: readonly AlertCase[],
): { remaining: string[]; message: string | null } {
  const done = new Set(returned.map((c) => c.id));
  const remaining = targets.map((t) => t.id).filter((id) => !done.has(id));
  return {
    remaining,
    message:
      remaining.length > 0
        ? `Acknowledged ${targets.length - remaining.length} of ${targets.length}; the rest stay selected.`
        : null,
  };
}
