import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { foldedMarkup, foldedString } from './folded-text';
import { PlainTextView } from './plain-text-view';
import { DRAWN_MARKS_KEPT, drawnCells, foldedRunLabel, foldedRuns } from './text-cuts';

const MIB = 1024 * 1024;
const MARK = '\u0301';
// Marks, joiners, bidi controls, variation selectors, a skin tone, a tag, Hangul jamo,
// a surrogate pair and a lone surrogate, which begins a character of its own.
const EVERY_FAMILY = `e${MARK}\u0308\u200D\u200C\u202E\u2066\uFE0F\u{1F3FD}\u{E0067}\u1161\u11A8\u200B\u{1D400}\uD800${'\u0489'.repeat(3)}`;

// Lines under and past the field views' limit that one character of thousands of code
// points, or a run of invisible ones, makes hostile to lay out.
const HOSTILE_LINES: [string, string][] = [
  ["'a' and 200,000 marks", `a${MARK.repeat(200_000)}`],
  ["100 KiB of 'x', 'a' and 65,536 marks", `${'x'.repeat(100 * 1024)}a${MARK.repeat(65_536)}`],
  ['1 MiB of zero-width spaces', '\u200B'.repeat(MIB)],
  ['1 MiB mixing every family', EVERY_FAMILY.repeat(Math.ceil(MIB / EVERY_FAMILY.length)).slice(0, MIB)],
];

const WITHOUT_PLACE = /[\p{M}\p{Cf}\u115F\u1160-\u11FF\u3164\uD7B0-\uD7FF\uFFA0\u{1F3FB}-\u{1F3FF}]/u;

/** The longest run of characters without a place of their own in a text. */
function longestRun(text: string): number {
  let longest = 0;
  let run = 0;
  for (const character of text) {
    run = WITHOUT_PLACE.test(character) ? run + 1 : 0;
    longest = Math.max(longest, run);
  }
  return longest;
}

/** The text drawn for a stretch, folded runs written as their labels. */
function drawn(source: string, start: number, end: number): string {
  let text = '';
  let at = start;
  for (const run of foldedRuns(source, start, end)) {
    text += source.slice(at, run.start) + foldedRunLabel(run.count);
    at = run.end;
  }
  return text + source.slice(at, end);
}

describe('a run of characters without a place of their own', () => {
  it.each(HOSTILE_LINES)('is drawn as its first few and a count (%s)', (_label, line) => {
    const runs = foldedRuns(line, 0, line.length);
    const shown = drawn(line, 0, line.length);
    expect(longestRun(shown)).toBeLessThanOrEqual(DRAWN_MARKS_KEPT);
    // Only characters without a place of their own are left out, each run after its
    // first few, and they are counted in full.
    let at = 0;
    for (const run of runs) {
      expect(run.start).toBeGreaterThanOrEqual(at);
      const left = [...line.slice(run.start, run.end)];
      expect(left).toHaveLength(run.count);
      expect(left.every((character) => WITHOUT_PLACE.test(character))).toBe(true);
      const kept = [...line.slice(Math.max(0, run.start - 4 * DRAWN_MARKS_KEPT), run.start)];
      expect(kept.slice(-DRAWN_MARKS_KEPT).every((character) => WITHOUT_PLACE.test(character))).toBe(true);
      at = run.end;
    }
  });

  it.each(HOSTILE_LINES)('draws the same in pieces as whole (%s)', (_label, line) => {
    const whole = foldedRuns(line, 0, line.length).reduce((sum, run) => sum + run.count, 0);
    let pieces = 0;
    for (let start = 0; start < line.length; start += 8192) {
      let end = Math.min(line.length, start + 8192);
      // A piece never ends between the halves of a pair.
      if (/[\uD800-\uDBFF]/.test(line.charAt(end - 1)) && end < line.length) end += 1;
      const shown = drawn(line, start, end);
      expect(longestRun(shown)).toBeLessThanOrEqual(DRAWN_MARKS_KEPT);
      pieces += foldedRuns(line, start, end).reduce((sum, run) => sum + run.count, 0);
      start = end - 8192;
    }
    expect(pieces).toBe(whole);
  });

  it.each([
    ["100 KiB of 'x'", 'x'.repeat(100 * 1024)],
    ['thumbs with a skin tone', '\u{1F44D}\u{1F3FD}'.repeat(30_000)],
    ['letters with a mark', `e${MARK}`.repeat(40_000)],
  ])('draws a long text as short texts, each cut between characters (%s)', (_label, line) => {
    const { container } = render(<span>{foldedString(line)}</span>);
    const drawnNodes = [...container.firstChild!.childNodes];
    const nodes = drawnNodes
      .filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent ?? '');
    expect(nodes.length).toBeGreaterThan(1);
    expect(container.textContent).toBe(line);
    for (const node of nodes) {
      expect(node.length).toBeLessThanOrEqual(1024);
      expect(node).not.toMatch(/^[\uDC00-\uDFFF\p{M}\u{1F3FB}-\u{1F3FF}]/u);
    }
    // Between two pieces stands a break opportunity, which adds no text: the page breaks a
    // wrapped word of any length within a piece, never measuring the word whole.
    expect(drawnNodes.map((node) => node.nodeName)).toEqual(
      nodes.flatMap((_node, index) => (index === 0 ? ['#text'] : ['WBR', '#text'])),
    );
    // Written as markup, the same pieces.
    const written = document.createElement('span');
    written.innerHTML = foldedMarkup(line, 0, line.length);
    expect(written.innerHTML).toBe((container.firstChild as HTMLElement).innerHTML);
  });

  it.each([
    ['a letter with two marks', `e${MARK}\u0308`],
    ['a family joined by joiners', '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}'],
    ['a flag of tag characters', '\u{1F3F4}\u{E0067}\u{E0062}\u{E0065}\u{E006E}\u{E0067}\u{E007F}'],
    ['Hangul written as jamo', '\u1100\u1161\u11A8'],
    ['eight marks', `a${MARK.repeat(DRAWN_MARKS_KEPT)}`],
  ])('leaves a character as readers write it whole (%s)', (_label, text) => {
    expect(foldedRuns(text, 0, text.length)).toEqual([]);
    expect(foldedString(text)).toBe(text);
  });

  it('counts the cells a line takes as drawn, a folded run as its label', () => {
    const line = `ab漢${MARK.repeat(10)}\t`;
    expect(drawnCells(line, 0, line.length)).toBe(2 + 2 + foldedRunLabel(2).length + 8);
    expect(drawnCells('\u200B'.repeat(MIB), 0, MIB)).toBe(foldedRunLabel(MIB - DRAWN_MARKS_KEPT).length);
  });
});

/** The longest text of one node, and the most characters without a place in one run of a node. */
function drawnBounds(root: HTMLElement) {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  let characters = 0;
  let run = 0;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent ?? '';
    characters = Math.max(characters, text.length);
    run = Math.max(run, longestRun(text));
  }
  return { characters, run };
}

describe('a hostile line in the plain text view', () => {
  const cases = HOSTILE_LINES.flatMap(([label, line]) =>
    [true, false].map((isWrapped) => ({ label, line, isWrapped })),
  );
  it.each(cases)('draws bounded runs and nodes ($label, wrapped: $isWrapped)', ({ line, isWrapped }) => {
    const text = `MSH|^~\\&|LAB\r${line}`;
    const { container } = render(<PlainTextView text={text} isWrapped={isWrapped} />);
    const bounds = drawnBounds(container);
    expect(bounds.run).toBeLessThanOrEqual(DRAWN_MARKS_KEPT);
    expect(bounds.characters).toBeLessThanOrEqual(8192);
  });
});
