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
