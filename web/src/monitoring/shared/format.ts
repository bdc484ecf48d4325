// Number and time formats the monitoring screens share. Anything absent or not a
// finite number reads "—", never "undefined" or "NaN".

export const NO_VALUE = '—';

function isNumber(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function formatCount(value: number | null | undefined): string {
  return isNumber(value) ? value.toLocaleString() : NO_VALUE;
}

export function formatFixed(value: number | null | undefined, digits: number, suffix = ''): string {
  return isNumber(value) ? `${value.toFixed(digits)}${suffix}` : NO_VALUE;
}

export function parseTime(value: string | null | undefined): Date | null {
  if (!value) return null;
  const time = Date.parse(value);
  return Number.isNaN(time) ? null : new Date(time);
}

export function formatDateTime(value: string | null | undefined): string {
  return parseTime(value)?.toLocaleString() ?? NO_VALUE;
}

/** The local time of day as two-digit hours and minutes. */
export function formatClock(value: string | null | undefined): string {
  const date = parseTime(value);
  if (!date) return NO_VALUE;
  return date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', hour12: false });
}

/** "1 source" or "3 sources". */
export function plural(count: number | null | undefined, word: string): string {
  return `${isNumber(count) ? count : NO_VALUE} ${word}${count === 1 ? '' : 's'}`;
}

export function sumOf<T>(rows: readonly T[], pick: (row: T) => number | null | undefined): number {
  return rows.reduce((total, row) => total + (isNumber(pick(row)) ? Number(pick(row)) : 0), 0);
}

/** A message as a whole sentence: a final full stop is added when it has no closing mark. */
export function asSentence(message: string): string {
  const text = message.trim();
  if (text === '' || /[.!?…]["')\]]*$/.test(text)) return text;
  return `${text}.`;
}
