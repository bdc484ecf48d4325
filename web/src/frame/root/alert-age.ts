/** Age from whole minutes elapsed: "just now", "59m ago", "1h ago", "2d ago". */
export function alertAge(timestamp: string, nowMs: number = Date.now()): string {
  const minutes = Math.floor((nowMs - Date.parse(timestamp)) / 60000);
  if (!(minutes >= 1)) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

/**
 * The items newest first by timestamp, ties in their own order. Hub alerts arrive in
 * order, so a list that already is is only copied: each time is read once, not once for
 * every comparison of a sort.
 */
export function byNewest<T extends { timestamp: string }>(items: readonly T[]): T[] {
  const times = items.map((item) => Date.parse(item.timestamp));
  let isOrdered = true;
  for (let index = 1; index < times.length && isOrdered; index += 1)
    isOrdered = !((times[index] ?? 0) - (times[index - 1] ?? 0) > 0);
  if (isOrdered) return items.slice();
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => (times[b.index] ?? 0) - (times[a.index] ?? 0))
    .map(({ item }) => item);
}

/** A list put newest first, and the list it was made from. */
export interface NewestFirst<T> {
  items: readonly T[];
  rows: readonly T[];
}

/**
 * `byNewest` for a list that may be the last one with new items put in front, as hub
 * alerts arrive: when the last one was already in order, only the new items' times are
 * read, so a batch costs what it brings rather than the whole list.
 */
export function byNewestSince<T extends { timestamp: string }>(
  items: readonly T[],
  last: NewestFirst<T> | null,
): NewestFirst<T> {
  const front = items.length - (last?.items.length ?? 0);
  if (last === null || last.rows !== last.items || front < 0 || !endsWith(items, last.items))
    return { items, rows: inOrderOrSorted(items) };
  const times = items.slice(0, front + 1).map((item) => Date.parse(item.timestamp));
  for (let index = 1; index < times.length; index += 1)
    if ((times[index] ?? 0) - (times[index - 1] ?? 0) > 0) return { items, rows: byNewest(items) };
  return { items, rows: items };
}

// The same list answered when it already is in order, so that a later batch sees it was.
function inOrderOrSorted<T extends { timestamp: string }>(items: readonly T[]): readonly T[] {
  const rows = byNewest(items);
  return rows.every((row, index) => row === items[index]) ? items : rows;
}

function endsWith<T>(items: readonly T[], tail: readonly T[]): boolean {
  const offset = items.length - tail.length;
  for (let index = 0; index < tail.length; index += 1)
    if (items[offset + index] !== tail[index]) return false;
  return true;
}

/** A function putting lists newest first that keeps its last answer for the next list. */
export function newestFirstOrder<T extends { timestamp: string }>(): (items: readonly T[]) => readonly T[] {
  let last: NewestFirst<T> | null = null;
  return (items) => {
    if (last?.items !== items) last = byNewestSince(items, last);
    return last.rows;
  };
}
