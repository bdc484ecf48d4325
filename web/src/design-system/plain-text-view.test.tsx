import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { blockText, PlainTextView, textBlocks } from './plain-text-view';
import { WRAPPED_ROW_UNITS, wrappedRowStarts } from './text-cuts';

describe('textBlocks', () => {
  it.each([
    // A last line without a line end is a block of its own, as a line longer than a block is.
    ['line feeds', 'A|1\nB|22\nC', ['A|1\nB|22\n', 'C'], [2, 1], 4],
    ['carriage returns alone', 'A|1\rB|22\rC', ['A|1\nB|22\n', 'C'], [2, 1], 4],
    ['both, mixed', 'A|1\r\nB|22\rC\n', ['A|1\nB|22\nC\n'], [3], 4],
  ])('writes %s as line feeds', (_label, source, texts, lines, widest) => {
    const cut = textBlocks(source);
    expect(cut.blocks.map((block) => blockText(source, block))).toEqual(texts);
    expect(cut.blocks.map((block) => block.lines)).toEqual(lines);
    expect(cut.widest).toBe(widest);
  });

  it('cuts a million segments into blocks of at most 2,000 lines that hold the whole text', () => {
    const source = `MSH|^~\\&\r${'Z\r'.repeat(1_000_000)}`;
    const { blocks, widest } = textBlocks(source);
    expect(blocks.every((block) => block.lines <= 2_000)).toBe(true);
    expect(blocks.reduce((sum, block) => sum + block.lines, 0)).toBe(1_000_001);
    expect(blocks.map((block) => blockText(source, block)).join('')).toBe(source.replaceAll('\r', '\n'));
    expect(widest).toBe(8);
  });

  it.each([
    ['plain characters', 'x'.repeat(20 * 1024), [8192, 8192, 4096], 20 * 1024],
    // A cut that would fall between the two halves of a four-byte character moves before it.
    [
      'a four-byte character on the cut',
      `${'x'.repeat(8191)}😀${'y'.repeat(9000)}`,
      [8191, 8192, 810],
      17_193,
    ],
    // A combining mark stays with the letter before it, and takes no cell.
    ['a combining mark on the cut', `${'x'.repeat(8191)}e\u0301${'y'.repeat(100)}`, [8191, 102], 8292],
  ])('keeps a line longer than a block one block, cut into pieces (%s)', (_label, long, pieces, cells) => {
    const source = `${long}\r\nNTE|1`;
    const { blocks, widest } = textBlocks(source);
    expect(blocks.map((block) => blockText(source, block))).toEqual([`${long}\n`, 'NTE|1']);
    expect(blocks.map((block) => block.lines)).toEqual([1, 1]);
    const ends = blocks[0]?.pieceEnds ?? [];
    expect(ends.map((end, index) => end - (ends[index - 1] ?? 0))).toEqual(pieces);
    expect(ends.at(-1)).toBe(long.length);
    // The view is as wide as the cells the line takes.
    expect(widest).toBe(cells);
  });
});

describe('a line too wide for the page', () => {
  it('goes on in the next row every mebibyte, with no cut inside a character', () => {
    const mebibyte = 1 << 20;
    const long = `${'x'.repeat(mebibyte - 1)}😀${'y'.repeat(mebibyte + 500)}`;
    const source = `${long}\nZ`;
    const { blocks, widest } = textBlocks(source);
    const texts = blocks.map((block) => blockText(source, block));
    expect(texts.map((text) => text.length)).toEqual([mebibyte - 1, mebibyte, 503, 1]);
    expect(texts.join('')).toBe(source);
    expect(blocks.map((block) => block.lines)).toEqual([1, 1, 1, 1]);
    expect(widest).toBe(mebibyte);
  });
});

/**
 * Whether `at` lies inside a cluster (a character as a reader sees it). The text is read
 * from the last ASCII letter before it, which always begins one: segmenting a long run of
 * flags from the text's start takes time that grows with the square of its length.
 */
function splitsCluster(text: string, at: number): boolean {
  if (at <= 0 || at >= text.length) return false;
  let from = at - 1;
  while (from > 0 && !/[a-z]/.test(text.charAt(from))) from -= 1;
  const segments = new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(
    text.slice(from, at + 16),
  );
  return segments.containing(at - from)?.index !== at - from;
}

// Each line puts a cut of a long line, at 8 KiB or at a mebibyte, inside a cluster.
const FLAG = '\u{1F1FA}\u{1F1F8}';
const CLUSTER_CASES: [string, string][] = [
  ['a line of flags one character in', `x${FLAG.repeat(3_000)}`],
  // Flags from 4,002 characters before the mebibyte on, so that its cut falls inside one.
  ['flags across a mebibyte', `${'x'.repeat((1 << 20) - 4_002)}${FLAG.repeat(2_000)}`],
  ['a skin-tone modifier', `${'x'.repeat(8190)}\u{1F44D}\u{1F3FD}${'y'.repeat(100)}`],
  ['a combining mark outside the first plane', `${'x'.repeat(8192)}\u{1D165}${'y'.repeat(100)}`],
  ['Hangul written as jamo', `${'x'.repeat(8191)}\u1100\u1161\u11A8${'y'.repeat(100)}`],
  ['joined family emoji', '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}\u200D\u{1F466}'.repeat(2_000)],
  [
    'all of them mixed, past a mebibyte',
    `é${`ab${FLAG}\u{1F44D}\u{1F3FD}\u1100\u1161\u11A8q\u{1D165}e\u0301\u{1F468}\u200D\u{1F469}\u200D\u{1F467}漢字`.repeat(50_000)}`,
  ],
];

describe('cuts of a long line', () => {
  it.each(CLUSTER_CASES)('never split a character as a reader sees it (%s)', (_label, line) => {
    const source = `${line}\nnext`;
    const { blocks } = textBlocks(source);
    const cuts = blocks.flatMap((block) => [block.start, ...(block.pieceEnds ?? [])]);
    expect(cuts.length).toBeGreaterThan(2);
    expect(cuts.filter((cut) => splitsCluster(source, cut))).toEqual([]);
    expect(blocks.map((block) => blockText(source, block)).join('')).toBe(source);
  });

  it.each(CLUSTER_CASES)('wrap into rows at boundaries of characters (%s)', (_label, line) => {
    const rows = [...wrappedRowStarts(line, 0, line.length, 37, 2)];
    expect(rows[0]).toBe(0);
    expect(rows.filter((row) => splitsCluster(line, row))).toEqual([]);
    // Rows are as long as they may be: each but the last is cut within a cluster of its width.
    const lengths = rows.map((row, index) => (rows[index + 1] ?? line.length) - row);
    expect(Math.max(...lengths)).toBeLessThanOrEqual(37 * 2);
    expect(Math.min(...lengths.slice(0, -1))).toBeGreaterThan(10);
  });
});

// Lines of 40 characters: a block of 8 KiB holds about 200 of them.
const textOf = (lines: number) =>
  Array.from({ length: lines }, (_, index) => `OBX|${String(index).padStart(8, '0')}|${'x'.repeat(25)}`).join(
    '\n',
  );

describe('PlainTextView', () => {
  it('keeps a text of 100 KiB whole in the page', () => {
    const text = textOf(2_500);
    const { container } = render(<PlainTextView text={text} isWrapped={false} />);
    expect(container.querySelector('[data-slot="plain-text"]')?.textContent).toBe(text);
  });

  it('keeps only the blocks near the view of a text of 4 MiB in the page', () => {
    const text = textOf(100_000);
    const { container } = render(<PlainTextView text={text} isWrapped={false} />);
    const shown = container.querySelector('[data-slot="plain-text"]')?.textContent ?? '';
    expect(shown.length).toBeGreaterThan(0);
    expect(text.startsWith(shown)).toBe(true);
    expect(shown.split('\n').length).toBeLessThan(1_000);
  });

  it('draws the blocks of a long text that the view scrolls to, in the space of the others', () => {
    const text = textOf(100_000);
    const { container } = render(<PlainTextView text={text} isWrapped={false} />);
    const root = container.querySelector<HTMLElement>('[data-slot="plain-text"]')!;
    // The view has scrolled 1,000,000 px down the text: line 50,000 at 20 px a line.
    root.getBoundingClientRect = () =>
      DOMRect.fromRect({ x: 0, y: -1_000_000, width: 800, height: 2_000_000 });
    act(() => {
      document.dispatchEvent(new Event('scroll'));
    });
    expect(root.textContent).toContain(`OBX|${String(50_000).padStart(8, '0')}|`);
    expect(root.textContent).not.toContain('OBX|00000000|');
    expect(root.querySelectorAll('[data-text-block]').length).toBeLessThan(10);
    const spacer = root.firstElementChild as HTMLElement;
    expect(Number.parseFloat(spacer.style.height)).toBeGreaterThan(900_000);
  });

  it('keeps only the columns near the view of a long line past the whole-text length', () => {
    const line = `${'x'.repeat(1 << 19)}END`;
    const { container } = render(<PlainTextView text={`${line}\nnext`} isWrapped={false} />);
    const root = container.querySelector<HTMLElement>('[data-slot="plain-text"]')!;
    expect(root.textContent!.length).toBeLessThan(20_000);
    expect(root.textContent).toContain('next');
    // The view has scrolled sideways to the line's end, at 7 px a character.
    root.getBoundingClientRect = () =>
      DOMRect.fromRect({ x: -7 * (line.length - 100), y: 0, width: 7 * line.length, height: 40 });
    act(() => {
      document.dispatchEvent(new Event('scroll'));
    });
    expect(root.textContent).toContain('xEND');
    expect(root.textContent!.length).toBeLessThan(20_000);
    // The drawn end lies against the line's end, the characters left out taking their space.
    const skipped = root.querySelector<HTMLElement>('[data-text-block] > [data-line-end]');
    expect(Number.parseInt(skipped?.style.width ?? '', 10)).toBe(line.length);
  });

  it('turns Wrap off on a long line and draws only the cells near the view', () => {
    const line = `${'x'.repeat(1 << 19)}END`;
    const text = `${line}\nnext`;
    const { container, rerender } = render(<PlainTextView text={text} isWrapped />);
    const root = container.querySelector<HTMLElement>('[data-slot="plain-text"]')!;
    root.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 800, height: 400 });
    act(() => {
      document.dispatchEvent(new Event('scroll'));
    });
    // Unwrapped, the view first reports the width it had wrapped, as if the whole line
    // were in view.
    rerender(<PlainTextView text={text} isWrapped={false} />);
    expect(root.textContent?.startsWith('xxx')).toBe(true);
    expect(root.textContent!.length).toBeLessThan(20_000);
    expect(root.textContent).toContain('next');
  });

  it('draws a long line whose start and end are both in view once, against its end', () => {
    // 65,536 marks take a few cells as drawn, so the whole line fits in the view.
    const line = `a${'\u0301'.repeat(65_536)}END`;
    const { container } = render(<PlainTextView text={`${line}\nnext`} isWrapped={false} wholeUpTo={0} />);
    const root = container.querySelector<HTMLElement>('[data-slot="plain-text"]')!;
    root.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 1000, height: 40 });
    act(() => {
      document.dispatchEvent(new Event('scroll'));
    });
    const end = root.querySelector<HTMLElement>('[data-text-block] > [data-line-end]');
    expect(end?.textContent?.startsWith('a')).toBe(true);
    expect(end?.textContent?.endsWith('END')).toBe(true);
    expect(end?.querySelectorAll('[data-line-end]')).toHaveLength(0);
    expect(root.textContent).toContain('next');
  });

  it('keeps only the rows near the view of a long line wrapped past the whole-text length', () => {
    const line = `${'x'.repeat(1 << 20)}END`;
    const { container } = render(<PlainTextView text={`${line}\nnext`} isWrapped />);
    const root = container.querySelector<HTMLElement>('[data-slot="plain-text"]')!;
    const shown = () => root.querySelector('[data-text-block]')?.textContent ?? '';
    expect(shown().length).toBeGreaterThan(0);
    expect(shown().length).toBeLessThan(100_000);
    // The rest of the line takes the rows it is taken to fill, 800 px wide: 131,000 px or so.
    root.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: -100_000, width: 800, height: 200_000 });
    act(() => {
      document.dispatchEvent(new Event('scroll'));
    });
    expect(shown().length).toBeLessThan(100_000);
    // The rows above take their space, and the line is as tall as all its rows.
    const block = root.querySelector<HTMLElement>('[data-text-block]')!;
    const above = Number.parseFloat(
      block.querySelector<HTMLElement>(':scope > [aria-hidden]')?.style.height ?? '',
    );
    expect(above).toBeGreaterThan(90_000);
    expect(Number.parseFloat(block.style.height) - above).toBeGreaterThan(20_000);
  });

  it.each([
    ['a letter with 65,536 marks', `${'x'.repeat(1 << 18)}a${'\u0301'.repeat(65_536)}`],
    ['65,536 zero-width spaces', `${'x'.repeat(1 << 18)}${'\u200B'.repeat(65_536)}`],
  ])('draws the wrapped rows of %s each of a bounded length, up to its end', (_label, line) => {
    const { container } = render(<PlainTextView text={`${line}END\nnext`} isWrapped />);
    const root = container.querySelector<HTMLElement>('[data-slot="plain-text"]')!;
    const block = root.querySelector<HTMLElement>('[data-text-block]')!;
    // The view, 800 px wide, scrolls to the top and then to the end of the line's rows.
    const scrollTo = (top: number) => {
      root.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: -top, width: 800, height: 1e7 });
      act(() => {
        document.dispatchEvent(new Event('scroll'));
      });
    };
    scrollTo(0);
    scrollTo(Number.parseFloat(block.style.height) - 200);
    const rows = [...block.querySelectorAll('[data-text-row]')].map((row) => row.textContent ?? '');
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.filter((row) => row.length > WRAPPED_ROW_UNITS)).toEqual([]);
    expect(rows.at(-1)?.endsWith('END')).toBe(true);
  });

  it('marks stretches with their tooltips, a stretch across two blocks in both', () => {
    const text = 'a'.repeat(8190) + 'bcdef' + 'g'.repeat(100);
    const { container } = render(
      <PlainTextView
        text={text}
        isWrapped={false}
        marks={[
          { start: 2, length: 3, label: 'First' },
          { start: 8190, length: 5, label: 'Across' },
        ]}
      />,
    );
    const marks = [...container.querySelectorAll('mark')];
    expect(marks.map((mark) => [mark.textContent, mark.title])).toEqual([
      ['aaa', 'First'],
      ['bc', 'Across'],
      ['def', 'Across'],
    ]);
    expect(container.textContent).toBe(text);
  });
});
