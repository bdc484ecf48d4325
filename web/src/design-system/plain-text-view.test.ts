import { describe, expect, it } from 'vitest';
import { textBlocks } from './plain-text-view';

describe('textBlocks', () => {
  it.each([
    // A last line without a line end is a block of its own, as a line longer than a block is.
    ['line feeds', 'A|1\nB|22\nC', ['A|1\nB|22\n', 'C'], [2, 1], 4],
    ['carriage returns alone', 'A|1\rB|22\rC', ['A|1\nB|22\n', 'C'], [2, 1], 4],
    ['both, mixed', 'A|1\r\nB|22\rC\n', ['A|1\nB|22\nC\n'], [3], 4],
  ])('writes %s as line feeds', (_label, source, texts, lines, widest) => {
    const cut = textBlocks(source);
    expect(cut.blocks.map((block) => block.text)).toEqual(texts);
    expect(cut.blocks.map((block) => block.lines)).toEqual(lines);
    expect(cut.widest).toBe(widest);
  });

  it('cuts a million segments into blocks of at most 2,000 lines that hold the whole text', () => {
    const source = `MSH|^~\\&\r${'Z\r'.repeat(1_000_000)}`;
    const { blocks, widest } = textBlocks(source);
    expect(blocks.every((block) => block.lines <= 2_000)).toBe(true);
    expect(blocks.reduce((sum, block) => sum + block.lines, 0)).toBe(1_000_001);
    expect(blocks.map((block) => block.text).join('')).toBe(source.replaceAll('\r', '\n'));
    expect(widest).toBe(8);
  });

  it('cuts a line longer than a block where the block is full, keeping a line end whole', () => {
    const long = 'x'.repeat(20 * 1024);
    const { blocks, widest } = textBlocks(`${long}\r\nNTE|1`);
    expect(blocks.map((block) => block.text.length)).toEqual([8192, 8192, 4096 + 1, 5]);
    expect(blocks.map((block) => block.text).join('')).toBe(`${long}\nNTE|1`);
    expect(widest).toBe(8192);
  });
});
