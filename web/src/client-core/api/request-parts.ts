export type TimeRange = '1h' | '6h' | '24h' | '7d';

const RANGE_HOURS: Record<TimeRange, number> = { '1h': 1, '6h': 6, '24h': 24, '7d': 168 };

export const API_PREFIX = '/api/norv/';

export type QueryValue = string | number | boolean | null | undefined;

/**
 * Builds a query string from the members that are set (non-empty, non-zero),
 * in the given order, with standard form encoding.
 */
export function buildQuery(members: [string, QueryValue][]): string {
  const params = new URLSearchParams();
  for (const [name, value] of members) {
    if (value === undefined || value === null || value === '' || value === 0 || value === false) continue;
    params.append(name, String(value));
  }
  const text = params.toString();
  return text === '' ? '' : `?${text}`;
}

/**
 * Encodes an identifier as one path segment. The URL parser reads "." and ".."
 * as dot segments even when their dots are percent-encoded ("%2E%2E" too), and
 * would move the request to another path; their dots are encoded twice, so the
 * segment stays a name.
 */
export function pathSegment(id: string): string {
  if (id === '.' || id === '..') return id.replace(/\./g, '%252E');
  return encodeURIComponent(id);
}

export function rangeSince(range: TimeRange, now: Date = new Date()): string {
  return new Date(now.getTime() - RANGE_HOURS[range] * 3_600_000).toISOString();
}
