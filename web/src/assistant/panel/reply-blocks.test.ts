import { describe, expect, it } from 'vitest';
import { BLOCK_CHARACTERS, grownReplyBlocks, replyBlocks } from './reply-blocks';

const words = (count: number) => Array.from({ length: count }, (_, index) => `word${index}`).join(' ');

const TEXTS: [string, string][] = [
  ['empty', ''],
  ['one short paragraph', 'The ADT feed saw 3 PV1 errors.'],
  ['paragraphs and blank lines', `First.\n\nSecond line\nstill second.\n\n\n\nThird.\n`],
  ['one long paragraph of words', words(5_000)],
  ['one word of 20,000 letters', 'x'.repeat(20_000)],
  ['surrogate pairs across every cut', '😀'.repeat(9_000)],
  ['line ends only', '\n'.repeat(10_000)],
  ['long paragraphs between blank lines', `${words(1_500)}\n\n${words(3_000)}\n\n${'y'.repeat(9_000)}`],
];

describe('cutting a reply into blocks', () => {
  it.each(TEXTS)('%s: the blocks joined are the reply, each bounded and whole', (_, text) => {
    const blocks = replyBlocks(text);
    expect(blocks.join('')).toBe(text);
    for (const block of blocks) {
      expect(block.length).toBeGreaterThan(0);
      expect(block.length).toBeLessThanOrEqual(BLOCK_CHARACTERS);
      // No block starts with the second half of a surrogate pair.
      expect(block.charCodeAt(0) >= 0xdc00 && block.charCodeAt(0) <= 0xdfff).toBe(false);
    }
  });

  it('cuts a long paragraph at a space, never inside a word', () => {
    const blocks = replyBlocks(words(5_000));
    expect(blocks.length).toBeGreaterThan(1);
    for (const block of blocks.slice(0, -1)) expect(block.endsWith(' ')).toBe(true);
  });

  it.each([
    ['1,000-character deltas, a batch of 7 at a time', 1_000, 7],
    ['one-character deltas, a batch of 333 at a time', 1, 333],
    ['deltas holding paragraphs, one at a time', 700, 1],
  ])('a reply streamed as %s and drawn after each batch equals the whole text', (_, size, batch) => {
    const deltas = Array.from({ length: 600 }, (_, index) =>
      `${index % 9 === 0 ? '\n\n' : ''}d${index} ${words(size)}`.slice(0, Math.max(size, 1)),
    );
    let drawn = { text: '', blocks: [] as string[] };
    let text = '';
    deltas.forEach((delta, index) => {
      text += delta;
      if ((index + 1) % batch === 0 || index === deltas.length - 1) {
        drawn = { text, blocks: grownReplyBlocks(drawn, text) };
      }
    });
    expect(text).toBe(deltas.join(''));
    expect(drawn.blocks.join('')).toBe(text);
    expect(drawn.blocks).toEqual(replyBlocks(text));
  });

  it('cuts anew a text that did not grow from the last one', () => {
    const first = { text: words(2_000), blocks: replyBlocks(words(2_000)) };
    expect(grownReplyBlocks(first, 'Another reply.')).toEqual(['Another reply.']);
  });
});
