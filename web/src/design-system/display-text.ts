/**
 * What to draw for words that came from elsewhere (titles, summaries, names, replies).
 *
 * A text engine shapes a letter with its combining marks as one unit, and the cost of
 * that grows much faster than the number of marks: a letter carrying tens of thousands of
 * them, or a long run of zero-width characters, holds the page still for seconds while
 * it is laid out. No script stacks more than a few marks on a letter, so a run longer
 * than `KEPT_MARKS` keeps its first ones and shows `MARKS_OMITTED` in place of the rest.
 * The same holds for invisible characters (zero-width spaces and joiners, direction
 * controls, variation selectors, tags, Hangul vowel and final jamo, skin tones: the text
 * views' `WITHOUT_PLACE_CLASS`), which count with the marks, since a run that mixes both
 * is shaped as one unit as well. A lone surrogate shows as U+FFFD, and the
 * whole is bounded in length. Only what is drawn changes: the record, Copy and exports
 * keep the full text.
 */

import { DRAWN_MARKS_KEPT, WITHOUT_PLACE_CLASS } from './text-cuts';

/** How many marks and invisible characters in a row are drawn before the rest is left out. */
export const KEPT_MARKS = DRAWN_MARKS_KEPT;
/** What stands for the marks and invisible characters left out of a run. */
export const MARKS_OMITTED = '\u22ef';
/** The longest title, summary or name drawn, in UTF-16 code units. */
export const DISPLAY_TEXT_LENGTH = 512;

// A lone surrogate, or a run of marks and invisible characters longer than KEPT_MARKS.
// Both alternatives read each code unit a bounded number of times, so the scan is linear.
const HOSTILE = new RegExp(`\\p{Cs}|${WITHOUT_PLACE_CLASS}{${KEPT_MARKS + 1},}`, 'gu');
// One mark or invisible character, and how much of a long text is read at a time: a
// bounded text is read only as far as it is drawn.
const WITHOUT_PLACE = new RegExp(`^${WITHOUT_PLACE_CLASS}$`, 'u');
const READ_STEP = 4096;

export interface DisplayTextOptions {
  /** The longest text drawn, in UTF-16 code units; longer text ends in "…". Default `DISPLAY_TEXT_LENGTH`. */
  maxLength?: number;
}

/** The index just after the first `count` code points of `run`. */
function afterCodePoints(run: string, count: number): number {
  let at = 0;
  for (let seen = 0; seen < count && at < run.length; seen += 1) {
    const unit = run.charCodeAt(at);
    at += unit >= 0xd800 && unit <= 0xdbff && at + 1 < run.length ? 2 : 1;
  }
  return at;
}

function tame(match: string): string {
  if (match.length === 1) return '\ufffd';
  return match.slice(0, afterCodePoints(match, KEPT_MARKS)) + MARKS_OMITTED;
}

/** `text` cut to `maxLength` code units, never between the halves of a surrogate pair. */
function bounded(text: string, maxLength: number): string {
  if (text.length <= maxLength) return text;
  let cut = Math.max(0, maxLength - 1);
  const last = text.charCodeAt(cut - 1);
  if (last >= 0xd800 && last <= 0xdbff) cut -= 1;
  return `${text.slice(0, cut)}…`;
}

/**
 * Whether `text` holds only characters below U+0300 other than the soft hyphen: none of
 * them is a mark, an invisible character or half of a surrogate pair, so nothing in it is
 * changed. Most words drawn are such, and a table redraws many of them at every step.
 */
function isPlainLatin(text: string): boolean {
  for (let at = 0; at < text.length; at += 1) {
    const unit = text.charCodeAt(at);
    if (unit >= 0x300 || unit === 0xad) return false;
  }
  return true;
}

// Which characters of the Basic Multilingual Plane are marks or invisible, found once; a
// long run of them is read a character at a time, which a regular expression over the
// same class does tens of times slower.
let withoutPlaceBmp: Uint8Array | null = null;

function bmpTable(): Uint8Array {
  if (withoutPlaceBmp) return withoutPlaceBmp;
  const table = new Uint8Array(0x10000);
  let all = '';
  for (let code = 0; code < 0x10000; code += 1) {
    all += code >= 0xd800 && code <= 0xdfff ? ' ' : String.fromCharCode(code);
  }
  for (const found of all.matchAll(new RegExp(WITHOUT_PLACE_CLASS, 'gu'))) table[found.index] = 1;
  withoutPlaceBmp = table;
  return table;
}

/** Whether the code point at `at` (its first unit) is a mark or invisible, and how many units it takes. */
function withoutPlaceAt(text: string, at: number): number {
  const code = text.codePointAt(at) ?? 0;
  if (code < 0x10000) return bmpTable()[code] === 1 ? 1 : 0;
  return WITHOUT_PLACE.test(String.fromCodePoint(code)) ? 2 : 0;
}

/** Where the run of marks and invisible characters holding the unit before `at` starts, not before `from`. */
function runStart(text: string, at: number, from: number): number {
  let start = at;
  while (start > from) {
    const low = text.charCodeAt(start - 1);
    const isPair =
      low >= 0xdc00 && low <= 0xdfff && start - 2 >= from && (text.charCodeAt(start - 2) & 0xfc00) === 0xd800;
    const previous = isPair ? start - 2 : start - 1;
    if (withoutPlaceAt(text, previous) === 0) return start;
    start = previous;
  }
  return start;
}

/** Where the run of marks and invisible characters at `at` ends, or `at` when there is none. */
function runEnd(text: string, at: number): number {
  let end = at;
  for (
    let units = withoutPlaceAt(text, end);
    end < text.length && units > 0;
    units = withoutPlaceAt(text, end)
  ) {
    end += units;
  }
  return end;
}

/** A run of marks and invisible characters as drawn. */
const tamedRun = (run: string) => (afterCodePoints(run, KEPT_MARKS + 1) < run.length ? tame(run) : run);

/**
 * `text` with its runs tamed, read only as far as `maxLength` drawn units reach: a text of
 * a megabyte costs what its first few kilobytes do. The run a step ends in is read apart,
 * start to end, so each run is tamed whole.
 */
function tamed(text: string, maxLength: number): string {
  if (text.length <= READ_STEP || !Number.isFinite(maxLength)) return text.replace(HOSTILE, tame);
  let drawn = '';
  let at = 0;
  while (at < text.length && drawn.length <= maxLength) {
    let end = Math.min(text.length, at + Math.max(READ_STEP, maxLength));
    if (end < text.length && (text.charCodeAt(end - 1) & 0xfc00) === 0xd800) end += 1;
    const start = runStart(text, end, at);
    const after = runEnd(text, start);
    drawn += text.slice(at, start).replace(HOSTILE, tame) + tamedRun(text.slice(start, after));
    at = Math.max(after, end);
  }
  // Stopped early, the text drawn is already past `maxLength`, and is cut there.
  return drawn;
}

/** What to draw for `text`: ordinary text of any script comes back unchanged. */
export function displayText(text: string, options: DisplayTextOptions = {}): string {
  const maxLength = options.maxLength ?? DISPLAY_TEXT_LENGTH;
  if (text.length <= maxLength && isPlainLatin(text)) return text;
  // A long text is read only as far as it is drawn, so it is not kept: a look-up keyed by
  // it would read all of it to hash it.
  return bounded(tamed(text, maxLength), maxLength);
}
