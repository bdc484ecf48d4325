import { textBoundNote } from './text-bounds';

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
 * Encodes an identifier as one path segment, which the Bridge decodes once. The URL
 * parser reads "." and ".." as dot segments even when their dots are percent-encoded
 * ("%2E%2E" too) and would move the request to another path, so no encoding brings those
 * two names to the Bridge. Their dots are encoded twice instead: the request stays on its
 * own path and names no record there, rather than acting on another one.
 */
export function pathSegment(id: string): string {
  if (id === '.' || id === '..') return id.replace(/\./g, '%252E');
  return encodeURIComponent(id);
}

/**
 * Why a name cannot be the path segment that later addresses its record, or null when it
 * can. A record is only as reachable as its name: one made with such a name could never be
 * read, changed or removed from the console, so it is refused before it is made. A name
 * too long for the request line is one of them: the server refuses the request unread.
 */
export function pathSegmentProblem(name: string, kind = 'record'): string | null {
  if (name === '') return 'A name is required.';
  const tooLong = textBoundNote(name, { carrier: 'request-line', what: `${capitalised(kind)} names` });
  if (tooLong !== null) return tooLong;
  if (name === '.' || name === '..') {
    return `A ${kind} named "${name}" cannot be addressed once made, since a web address reads it as a folder step. Choose another name.`;
  }
  try {
    encodeURIComponent(name);
  } catch {
    // A lone half of a surrogate pair has no UTF-8 form to send.
    return 'The name holds a broken character that cannot be sent in a web address. Choose another name.';
  }
  return null;
}

function capitalised(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

export function rangeSince(range: TimeRange, now: Date = new Date()): string {
  return new Date(now.getTime() - RANGE_HOURS[range] * 3_600_000).toISOString();
}
