/**
 * How a reply is cut into blocks for drawing. A streamed reply grows by a piece at a time
 * and may run to megabytes; drawn as one text, every piece that arrives has the page lay
 * out (and scan) the whole reply again, so the redraws grow with it until the page stands
 * still. Cut into blocks, a redraw lays out only the block that grew: the blocks before it
 * are the same text as before and are not drawn again.
 *
 * A block ends after a paragraph's blank line, or, in a paragraph longer than
 * `BLOCK_CHARACTERS`, after the last space or line end before that length (at that length
 * when there is none, never between the halves of a surrogate pair). The blocks joined
 * are the reply, character for character.
 */

/** The longest block, in UTF-16 code units. */
export const BLOCK_CHARACTERS = 2048;

/** Where the block starting at `start` ends. */
function blockEnd(text: string, start: number): number {
  const limit = start + BLOCK_CHARACTERS;
  const paragraph = text.indexOf('\n\n', start);
  if (paragraph >= 0 && paragraph + 2 <= limit) {
    let end = paragraph + 2;
    // Further blank lines stay with the paragraph they follow.
    while (end < text.length && end < limit && text.charCodeAt(end) === 10) end += 1;
    return end;
  }
  if (text.length <= limit) return text.length;
  for (let at = limit; at > start + BLOCK_CHARACTERS / 2; at -= 1) {
    const unit = text.charCodeAt(at - 1);
    if (unit === 32 || unit === 10 || unit === 9) return at;
  }
  const last = text.charCodeAt(limit - 1);
  return last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit;
}

/** The blocks of `text` from `start` on, appended to `blocks`. */
function cutFrom(text: string, start: number, blocks: string[]): string[] {
  let at = start;
  while (at < text.length) {
    const end = blockEnd(text, at);
    blocks.push(text.slice(at, end));
    at = end;
  }
  return blocks;
}

/** The blocks of a reply. */
export function replyBlocks(text: string): string[] {
  return cutFrom(text, 0, []);
}

/**
 * The blocks of `text` when the blocks of `previous` are known: a reply that grew keeps
 * every block but the last, and only the last is cut again with what was added.
 */
export function grownReplyBlocks(
  previous: { text: string; blocks: readonly string[] },
  text: string,
): string[] {
  const { blocks } = previous;
  if (blocks.length === 0 || text.length < previous.text.length || !text.startsWith(previous.text)) {
    return replyBlocks(text);
  }
  const kept = blocks.slice(0, -1);
  const lastStart = previous.text.length - blocks[blocks.length - 1]!.length;
  return cutFrom(text, lastStart, kept);
}
