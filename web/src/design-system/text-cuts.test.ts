import { describe, expect, it } from 'vitest';
import { WRAPPED_ROW_UNITS, wrappedRowStarts } from './text-cuts';

const MARK = '\u0301';
const ZERO_WIDTH_SPACE = '\u200B';

/**
 * The cluster (a character as a reader sees it) that holds `at`, found by segmenting from
 * the last ASCII letter before it, which always begins one, to a little past a row's
 * bound after it: a cluster reaching past that is longer than a row anyway.
 */
function clusterAt(text: string, at: number): { start: number; end: number } {
  let from = at;
  while (from > 0 && !/[a-z]/.test(text.charAt(from))) from -= 1;
  const stretch = text.slice(from, at + WRAPPED_ROW_UNITS + 16);
  const segment = new Intl.Segmenter(undefined, { granularity: 'grapheme' })
    .segment(stretch)
    .containing(at - from);
  const start = from + (segment?.index ?? 0);
  return { start, end: start + (segment?.segment.length ?? 0) };
}

const isLowSurrogate = (code: number) => code >= 0xdc00 && code <= 0xdfff;
const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

// Lines whose characters take no cell, alone or after one that does, so that counting
// cells alone would never end a row of them; and characters far longer than a row.
const HOSTILE_LINES: [string, string][] = [
  ["'x's, then 'a' and 65,536 marks", `${'x'.repeat(4096)}a${MARK.repeat(65_536)}`],
  ['one character of 64 Ki code units', `a${MARK.repeat(1 << 16)}`],
  ["'x' and 65,536 zero-width spaces", `x${ZERO_WIDTH_SPACE.repeat(65_536)}`],
  ["65,536 'a's, 200 marks and 'b'", `${'a'.repeat(65_536)}${MARK.repeat(200)}b`],
  ['joiners and variation selectors', `x${'\u200D\uFE0F'.repeat(32_768)}`],
  // Four-byte characters that take no cell, a row's bound falling between their halves.
  ['an emoji with 32,768 skin tones', `x\u{1F44D}${'\u{1F3FD}'.repeat(32_768)}`],
  ['a flag with 32,768 tag characters', `x\u{1F3F4}${'\u{E0067}'.repeat(32_768)}y`],
  ['an emoji joined to 20,000 others', `x${'\u{1F468}\u200D'.repeat(20_000)}\u{1F469}`],
  ['flags', `x${'\u{1F1FA}\u{1F1F8}'.repeat(20_000)}`],
  // Characters longer than the short look-back for their start, but shorter than a row.
  ['letters of 300 marks each', `x${`a${MARK.repeat(300)}`.repeat(100)}`],
];

describe('wrapped rows of a line of characters that take no cell', () => {
  it.each(HOSTILE_LINES)('are bounded and cut between characters (%s)', (_label, line) => {
    for (const perRow of [37, 240]) {
      const starts = [...wrappedRowStarts(line, 0, line.length, perRow, 2)];
      const rows = starts.map((start, index) => line.slice(start, starts[index + 1] ?? line.length));
      expect(starts[0]).toBe(0);
      expect(rows.join('')).toBe(line);
      expect(rows.filter((row) => row.length === 0 || row.length > WRAPPED_ROW_UNITS)).toEqual([]);
      const inPairs = starts.filter(
        (start) => isLowSurrogate(line.charCodeAt(start)) && isHighSurrogate(line.charCodeAt(start - 1)),
      );
      expect(inPairs).toEqual([]);
      // A character is cut only when it alone is longer than a row may be.
      const inShortClusters = starts.filter((start) => {
        const cluster = clusterAt(line, start);
        return cluster.start !== start && cluster.end - cluster.start <= WRAPPED_ROW_UNITS;
      });
      expect(inShortClusters).toEqual([]);
    }
  });
});
