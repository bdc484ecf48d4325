import { parseLocalDateTime } from './alert-catalog';

export const END_NOT_AFTER_START = 'The window must end after it starts.';
export const END_IN_PAST = 'This window has already ended; choose an end in the future.';

/** Why the typed window cannot be created, or null when it can. */
export function windowProblem(start: string, end: string, now: number = Date.now()): string | null {
  const from = parseLocalDateTime(start);
  const to = parseLocalDateTime(end);
  if (from === null || to === null || to <= from) return END_NOT_AFTER_START;
  if (to <= now) return END_IN_PAST;
  return null;
}
