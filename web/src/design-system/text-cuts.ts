/**
 * Where a long line may be cut, and how wide its characters are in a monospace font.
 *
 * A cut never falls inside a character as a reader sees it (a grapheme cluster: a flag,
 * an emoji with its skin tone or joined to others, a letter with its marks, a Hangul
 * syllable written as jamo). Finding one segments only a short stretch before the cut,
 * so cutting a line of megabytes reads each of its characters about once.
 */

// How far back from a planned cut a boundary is looked for. A character longer than this
// (a run of combining marks, say) is cut at a code point.
const LOOK_BACK = 64;
/**
 * The most code units a wrapped row holds, whatever their width. Marks and zero-width
 * characters take no cell, so without it a run of them would be one row of any length,
 * and a row of tens of thousands of marks stalls or ends the page that lays it out. A
 * character longer than this is cut at a code point; a shorter one is never cut.
 */
export const WRAPPED_ROW_UNITS = 1024;
// How far past the cut is read: whether the cut is a boundary depends on what follows it.
const LOOK_AHEAD = 8;

let segmenter: Intl.Segmenter | null = null;
const graphemes = () => (segmenter ??= new Intl.Segmenter(undefined, { granularity: 'grapheme' }));

/** The code point that ends just before `at`. */
function codePointBefore(source: string, at: number): number {
  const low = source.charCodeAt(at - 1);
  if (low >= 0xdc00 && low <= 0xdfff && at >= 2) {
    const high = source.charCodeAt(at - 2);
    if (high >= 0xd800 && high <= 0xdbff) return (high - 0xd800) * 0x400 + (low - 0xdc00) + 0x10000;
  }
  return low;
}

const isRegionalIndicator = (code: number) => code >= 0x1f1e6 && code <= 0x1f1ff;

/**
 * A character that certainly begins a new cluster: one of the common scripts' letters,
 * signs and pictographs, which nothing before them joins except the cases ruled out by
 * `mayJoinNext`.
 */
function beginsCluster(code: number): boolean {
  return (
    (code >= 0x20 && code < 0x300) ||
    (code >= 0x4e00 && code <= 0x9fff) ||
    (code >= 0x3041 && code <= 0x3096) ||
    (code >= 0x30a1 && code <= 0x30fa) ||
    (code >= 0xac00 && code <= 0xd7a3) ||
    (code >= 0x1f300 && code <= 0x1faff && !(code >= 0x1f3fb && code <= 0x1f3ff))
  );
}

/** A character that may hold on to the one after it: a joiner, a prefix sign, a leading jamo, a flag half. */
function mayJoinNext(code: number): boolean {
  return (
    code === 0x200d ||
    (code >= 0x600 && code <= 0x605) ||
    code === 0x6dd ||
    code === 0x70f ||
    code === 0x890 ||
    code === 0x891 ||
    code === 0x8e2 ||
    code === 0xd4e ||
    (code >= 0x1100 && code <= 0x115f) ||
    (code >= 0xa960 && code <= 0xa97f) ||
    (code >= 0xd800 && code <= 0xdbff) ||
    (code >= 0x11000 && code <= 0x11fff) ||
    isRegionalIndicator(code)
  );
}

/** Whether `at` certainly lies between two clusters, known from its two neighbours alone. */
function isPlainBoundary(source: string, at: number): boolean {
  const next = source.codePointAt(at) ?? 0;
  return beginsCluster(next) && !mayJoinNext(codePointBefore(source, at));
}

/** The nearest code point boundary at or before `at`. */
function codePointCut(source: string, at: number): number {
  const code = source.charCodeAt(at);
  const before = source.charCodeAt(at - 1);
  return code >= 0xdc00 && code <= 0xdfff && before >= 0xd800 && before <= 0xdbff ? at - 1 : at;
}

/**
 * Flags are pairs of regional indicators counted from the start of their run: a boundary
 * inside a run after an odd number of them moves back by one. `from` is a boundary, so
 * the run is counted from there at the earliest.
 */
function pairedFlags(source: string, from: number, at: number): number {
  if (!isRegionalIndicator(source.codePointAt(at) ?? 0)) return at;
  let count = 0;
  for (let back = at; back - 2 >= from && isRegionalIndicator(codePointBefore(source, back)); back -= 2)
    count += 1;
  return count % 2 === 1 ? at - 2 : at;
}

/**
 * The boundary nearest before `near` found by segmenting back to `lookBack` code units
 * before it (no further than `from`, a boundary), or -1 when that stretch is all one
 * cluster, or begins inside one that the stretch cannot tell apart from its start.
 */
function clusterStartBefore(source: string, from: number, near: number, lookBack: number): number {
  // The stretch segmented begins at the nearest boundary seen from its neighbours, or at
  // the look-back's end, where the first cluster read may be part of one: that does not
  // matter for the boundaries further on.
  let start = near;
  while (start > from && start > near - lookBack && !isPlainBoundary(source, start)) start -= 1;
  start = codePointCut(source, start);
  const isBoundary = start === from || isPlainBoundary(source, start);
  const stretch = source.slice(start, Math.min(source.length, near + LOOK_AHEAD));
  const index =
    graphemes()
      .segment(stretch)
      .containing(near - start)?.index ?? 0;
  return index === 0 && !isBoundary ? -1 : start + index;
}

/**
 * The last boundary between characters as a reader sees them at or before `at`, and after
 * `from`, itself a boundary (the start of the line, or the last cut). A boundary is looked
 * for up to `lookBack` code units back; at the end of the text, or with no boundary near
 * enough, the cut is at a code point boundary.
 */
export function graphemeCut(source: string, from: number, at: number, lookBack = LOOK_BACK): number {
  if (at >= source.length || at <= from) return at;
  if (isPlainBoundary(source, at)) return at;
  const near = codePointCut(source, at);
  if (near <= from) return at;
  if (
    isRegionalIndicator(codePointBefore(source, near)) &&
    isRegionalIndicator(source.codePointAt(near) ?? 0)
  ) {
    const paired = pairedFlags(source, from, near);
    // A flag that alone overflows what was planned is kept whole.
    return paired > from ? paired : near + 2;
  }
  // Most characters are short, and a short stretch finds where they begin; only a longer
  // one is looked for further back, so that the text segmented stays short either way.
  let cut = clusterStartBefore(source, from, near, Math.min(LOOK_BACK, lookBack));
  if (cut < 0 && lookBack > LOOK_BACK) cut = clusterStartBefore(source, from, near, lookBack);
  if (cut <= from) return near;
  const paired = pairedFlags(source, from, cut);
  return paired > from ? paired : cut;
}

const ZERO_WIDTH = /[\p{Mn}\p{Me}\p{Cf}]/u;
const WIDE_BMP: readonly (readonly [number, number])[] = [
  [0x1100, 0x115f],
  [0x2e80, 0x303e],
  [0x3041, 0x33ff],
  [0x3400, 0x4dbf],
  [0x4e00, 0x9fff],
  [0xa000, 0xa4cf],
  [0xa960, 0xa97f],
  [0xac00, 0xd7a3],
  [0xf900, 0xfaff],
  [0xfe30, 0xfe4f],
  [0xff00, 0xff60],
  [0xffe0, 0xffe6],
];

/** The cells of a character of the Basic Multilingual Plane: 0, 1, or 2 for a wide one. */
function cellsOfBmp(code: number): number {
  // Hangul vowels and finals written as jamo join the leading jamo before them.
  if ((code >= 0x1160 && code < 0x1200) || (code >= 0xd7b0 && code < 0xd800)) return 0;
  if (WIDE_BMP.some(([from, to]) => code >= from && code <= to)) return 2;
  return ZERO_WIDTH.test(String.fromCharCode(code)) ? 0 : 1;
}

// The cells of each character of the Basic Multilingual Plane met so far, plus one; 0
// for one not met yet.
let bmpCells: Uint8Array | null = null;

/** How many monospace cells a code point takes: 0, 1 or `wide` for wide ones. */
function cellsOf(code: number, bmp: Uint8Array, wide: number): number {
  if (code < 0x10000) {
    let cells = bmp[code] ?? 0;
    if (cells === 0) bmp[code] = cells = cellsOfBmp(code) + 1;
    return cells === 3 ? wide : cells - 1;
  }
  if ((code >= 0x1f3fb && code <= 0x1f3ff) || (code >= 0xe0000 && code <= 0xe0fff)) return 0;
  if ((code >= 0x1f300 && code <= 0x1faff) || (code >= 0x20000 && code <= 0x3fffd)) return wide;
  if (code >= 0x1f1e6 && code <= 0x1f1ff) return Math.ceil(wide / 2);
  return ZERO_WIDTH.test(String.fromCodePoint(code)) || /\p{Mc}/u.test(String.fromCodePoint(code)) ? 0 : 1;
}

/**
 * Where the rows of a line from `start` to `end` begin when it is wrapped at `perRow`
 * cells, each wide character taking `wide` cells; every row holds at least one cluster,
 * and no cut falls inside one, unless the cluster alone is longer than a row may be
 * (`WRAPPED_ROW_UNITS`).
 */
export function wrappedRowStarts(
  source: string,
  start: number,
  end: number,
  perRow: number,
  wide: number,
): Uint32Array {
  const bmp = (bmpCells ??= new Uint8Array(0x10000));
  let starts = new Uint32Array(Math.max(16, Math.ceil(((end - start) * 1.1) / Math.max(1, perRow)) + 1));
  let count = 0;
  let rowStart = start;
  while (rowStart < end) {
    if (count === starts.length) {
      const grown = new Uint32Array(starts.length * 2);
      grown.set(starts);
      starts = grown;
    }
    starts[count] = rowStart;
    count += 1;
    let cells = 0;
    let at = rowStart;
    const rowEnd = Math.min(end, rowStart + WRAPPED_ROW_UNITS);
    while (at < rowEnd) {
      const code = source.charCodeAt(at);
      if (code < 0x300) {
        // A tab takes up to eight cells, to the next tab stop.
        const width = code === 9 ? 8 : 1;
        if (cells + width > perRow && cells > 0) break;
        cells += width;
        at += 1;
        continue;
      }
      const point = source.codePointAt(at) ?? code;
      const size = point > 0xffff ? 2 : 1;
      // The row's last code unit may not split a pair that encodes one code point.
      if (at + size > rowEnd && at > rowStart) break;
      const width = cellsOf(point, bmp, wide);
      if (cells + width > perRow && cells > 0) break;
      cells += width;
      at += size;
    }
    if (at >= end) break;
    rowStart = graphemeCut(source, rowStart, at, WRAPPED_ROW_UNITS);
  }
  return starts.slice(0, count);
}

/**
 * The most characters without a place of their own (combining marks, joiners, format and
 * bidi controls, variation selectors, skin tones, Hangul vowel and final jamo) drawn in a
 * row. A reader's character is rarely more than a few of them; a run of thousands is one
 * cluster that the page shapes in time growing faster than its length, so the rest of a
 * longer run is drawn as a count.
 */
export const DRAWN_MARKS_KEPT = 8;

/**
 * The characters without a place of their own, as a regular expression class (for the
 * `u` flag): marks, format and bidi controls, the code points that are never drawn
 * (joiners, variation selectors, tags, Hangul fillers), Hangul vowel and final jamo, and
 * skin tones. Every view that bounds how many of them it draws in a row uses this one
 * class, so a text is folded alike wherever it appears.
 */
export const WITHOUT_PLACE_CLASS = String.raw`[\p{M}\p{Cf}\p{Default_Ignorable_Code_Point}\u1160-\u11FF\uD7B0-\uD7FF\u{1F3FB}-\u{1F3FF}]`;
const WITHOUT_PLACE = new RegExp(WITHOUT_PLACE_CLASS, 'u');
const LONG_RUN = new RegExp(`${WITHOUT_PLACE_CLASS}{${DRAWN_MARKS_KEPT + 1},}`, 'gu');
const RUN_HEAD = new RegExp(`${WITHOUT_PLACE_CLASS}+`, 'uy');

/** A stretch of a run of characters without a place of their own that is drawn as its count. */
export interface FoldedRun {
  /** Where the stretch starts and ends in the source text. */
  start: number;
  end: number;
  /** The code points it holds. */
  count: number;
}

const isWithoutPlace = (code: number) => WITHOUT_PLACE.test(String.fromCodePoint(code));

/** The code units `count` code points take from `at` on. */
function codePointsEnd(source: string, at: number, count: number): number {
  let end = at;
  for (let left = count; left > 0 && end < source.length; left -= 1)
    end += (source.codePointAt(end) ?? 0) > 0xffff ? 2 : 1;
  return end;
}

function codePointsIn(source: string, start: number, end: number): number {
  let count = 0;
  for (let at = start; at < end; at += (source.codePointAt(at) ?? 0) > 0xffff ? 2 : 1) count += 1;
  return count;
}

/**
 * The stretches of `source` from `start` to `end` drawn as a count rather than as
 * characters: each run of characters without a place of their own past its first
 * `DRAWN_MARKS_KEPT`. A run that began before `start` counts from where it began, so
 * that a text drawn in pieces draws what it would drawn whole.
 */
export function foldedRuns(source: string, start: number, end: number): FoldedRun[] {
  const runs: FoldedRun[] = [];
  const fold = (runStart: number, runEnd: number, kept: number) => {
    const from = codePointsEnd(source, runStart, kept);
    if (from < runEnd) runs.push({ start: from, end: runEnd, count: codePointsIn(source, from, runEnd) });
  };
  let from = start;
  // How much of a run ends just before the start: counted back no further than is kept.
  let before = 0;
  for (let at = start; at > 0 && before < DRAWN_MARKS_KEPT; before += 1) {
    const code = codePointBefore(source, at);
    if (!isWithoutPlace(code)) break;
    at -= code > 0xffff ? 2 : 1;
  }
  const stretch = source.slice(0, end);
  if (before > 0) {
    RUN_HEAD.lastIndex = start;
    const head = RUN_HEAD.exec(stretch);
    if (head) {
      from = start + head[0].length;
      fold(start, from, DRAWN_MARKS_KEPT - before);
    }
  }
  LONG_RUN.lastIndex = from;
  for (let run = LONG_RUN.exec(stretch); run; run = LONG_RUN.exec(stretch))
    fold(run.index, run.index + run[0].length, DRAWN_MARKS_KEPT);
  return runs;
}

/** The text a folded run is drawn as. */
export const foldedRunLabel = (count: number) => `[+${count.toLocaleString('en-US')} marks]`;

/**
 * How many monospace cells the text from `start` to `end` takes as drawn, each wide
 * character taking `wide` cells, a tab eight and a folded run its label's length.
 */
export function drawnCells(source: string, start: number, end: number, wide = 2): number {
  const bmp = (bmpCells ??= new Uint8Array(0x10000));
  let cells = 0;
  for (let at = start; at < end;) {
    const code = source.charCodeAt(at);
    if (code < 0x300) {
      cells += code === 9 ? 8 : 1;
      at += 1;
      continue;
    }
    const point = source.codePointAt(at) ?? code;
    cells += cellsOf(point, bmp, wide);
    at += point > 0xffff ? 2 : 1;
  }
  for (const run of foldedRuns(source, start, end)) cells += foldedRunLabel(run.count).length;
  return cells;
}
