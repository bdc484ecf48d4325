/** Age from whole minutes elapsed: "just now", "59m ago", "1h ago", "2d ago". */
export function alertAge(timestamp: string, nowMs: number = Date.now()): string {
  const minutes = Math.floor((nowMs - Date.parse(timestamp)) / 60000);
  if (!(minutes >= 1)) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

export function byNewest<T extends { timestamp: string }>(items: readonly T[]): T[] {
  return [...items].sort((a, b) => Date.parse(b.timestamp) - Date.parse(a.timestamp));
}
