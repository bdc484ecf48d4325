import type { AlertBulkTarget, AlertCase } from './alert-case-records';

/** One target per listed, selected case, with the version it was listed at. */
export function bulkTargets(cases: readonly AlertCase[], selectedIds: readonly string[]): AlertBulkTarget[] {
  return cases
    .filter((c) => selectedIds.includes(c.id))
    .map((c) => ({ id: c.id, expectedVersion: c.version }));
}

/**
 * The selection with every listed case added: the page's select-all. Selected cases the
 * view does not list stay selected, so a filter never drops them unseen, and a second
 * press changes nothing. An unchanged selection is answered as it is.
 */
export function withListedSelected(selectedIds: string[], cases: readonly AlertCase[]): string[] {
  const selected = new Set(selectedIds);
  const added = cases.filter((c) => !selected.has(c.id)).map((c) => c.id);
  return added.length === 0 ? selectedIds : [...selectedIds, ...added];
}

/** Whether every listed case is selected (false while none is listed). */
export function isEveryListedSelected(selectedIds: readonly string[], cases: readonly AlertCase[]): boolean {
  const selected = new Set(selectedIds);
  return cases.length > 0 && cases.every((c) => selected.has(c.id));
}

/**
 * What stays selected after an answer that acknowledged `returned`: every selected case
 * it did not acknowledge, both the targets it left out and the selected cases the view
 * no longer lists, which were not sent.
 */
export function remainingSelection(selectedIds: readonly string[], returned: readonly AlertCase[]): string[] {
  const done = new Set(returned.map((c) => c.id));
  return selectedIds.filter((id) => !done.has(id));
}

/** What a short answer says: how many of the targets it acknowledged. */
export function bulkShortfallMessage(
  targets: readonly AlertBulkTarget[],
  returned: readonly AlertCase[],
): string | null {
  const done = new Set(returned.map((c) => c.id));
  const acknowledged = targets.filter((t) => done.has(t.id)).length;
  return acknowledged < targets.length
    ? `Acknowledged ${acknowledged} of ${targets.length}; the rest stay selected.`
    : null;
}

/** The selection's count, and how many of it the view does not list when some are not. */
export function selectionCountText(selected: number, sendable: number): string {
  const unlisted = selected - sendable;
  return unlisted > 0 ? `${selected} selected · ${unlisted} not listed` : `${selected} selected`;
}
