/**
 * How a text is cut into blocks for drawing: at line ends, a long line a block of its own
 * cut into pieces, and past a mebibyte into rows, no cut inside a character.
 */

import { onSessionEnd } from '@/client-core';
import { drawnCells, graphemeCut } from './text-cuts';

// A block holds at most this much text and this many lines, so that laying out the
// one block that scrolls into view stays a short task whatever the text holds. A line
// longer than that is a block of its own, cut into pieces of this length at most.
const BLOCK_CHARACTERS = 8 * 1024;
// A page lays a line out at most some tens of millions of pixels wide: a line longer than
// this many characters goes on in the next row, so that all of it can still be scrolled to.
const ROW_CHARACTERS = 1024 * 1024;
const BLOCK_LINES = 2_000;

export interface TextBlock {
  /** Where the block starts and ends in the source text. */
  start: number;
  end: number;
  lines: number;
  /** True when the block holds a carriage return, written as a line feed when drawn. */
  hasCarriageReturn: boolean;
  /**
   * For a line longer than a block, where each of its pieces ends, the last at the line's
   * end (before its line end). The pieces are laid out side by side, so the line stays one
   * line, and only those near the view are laid out.
   */
  pieceEnds?: readonly number[];
  /**
   * For a line cut into pieces, the monospace cells its text takes as drawn up to each
   * piece's end: marks and zero-width characters take none and wide ones two, so a
   * piece's characters are no measure of its width.
   */
  pieceColumns?: readonly number[];
}

export interface TextBlocks {
  blocks: TextBlock[];
  /**
   * The monospace cells the widest line takes as drawn, so that the view is as wide
   * before it is laid out, and no wider than its text.
   */
  widest: number;
}

const LF = 10;
const CR = 13;

/** Where the pieces of a long line from `start` to `end` end, no cut inside a character. */
function pieceEnds(source: string, start: number, end: number): number[] {
  const ends: number[] = [];
  let at = start;
  while (end - at > BLOCK_CHARACTERS) {
    const cut = graphemeCut(source, at, at + BLOCK_CHARACTERS);
    ends.push(cut);
    at = cut;
  }
  ends.push(end);
  return ends;
}

/** The cells a line takes as drawn up to each of its pieces' ends. */
function pieceColumns(source: string, start: number, ends: readonly number[]): number[] {
  let from = start;
  let cells = 0;
  return ends.map((to) => {
    cells += drawnCells(source, from, to);
    from = to;
    return cells;
  });
}

/** A block's text with every line end written as a line feed. */
function withLineFeeds(text: string): string {
  // Splitting and joining is many times quicker than a regular expression when a long
  // text holds a line end every few characters.
  return text.split('\r\n').join('\n').split('\r').join('\n');
}

/** The text of a stretch of the source as the page must be given it. */
export function shownText(source: string, start: number, end: number, hasCarriageReturn: boolean): string {
  const text = source.slice(start, end);
  return hasCarriageReturn ? withLineFeeds(text) : text;
}

let lastSource: string | null = null;
let lastBlocks: TextBlocks | null = null;
// The kept text is a message the ended session read; it is not kept for the next.
onSessionEnd(() => {
  lastSource = null;
  lastBlocks = null;
});

/**
 * Cuts text into blocks at line ends (a carriage return alone counts as one, and is
 * written as a line feed when the block is drawn so that the page breaks the line). A
 * line longer than a block is a block of its own, cut into pieces. The text is read
 * once, block by block, and the blocks of the last text are kept, since the views of
 * one message cut the same.
 */
export function textBlocks(source: string): TextBlocks {
  if (source === lastSource && lastBlocks) return lastBlocks;
  const blocks: TextBlock[] = [];
  const length = source.length;
  let widest = 0;
  let start = 0;
  while (start < length) {
    const limit = Math.min(length, start + BLOCK_CHARACTERS);
    let end = start;
    let lines = 0;
    let hasCarriageReturn = false;
    // Whether the line being read holds characters whose cells must be counted.
    let isMeasured = false;
    for (let at = start; at < limit && lines < BLOCK_LINES; at += 1) {
      const code = source.charCodeAt(at);
      if (code !== LF && code !== CR) {
        if (code >= 0x300 || code === 9) isMeasured = true;
        continue;
      }
      let next = at + 1;
      if (code === CR) {
        hasCarriageReturn = true;
        if (next < length && source.charCodeAt(next) === LF) next += 1;
      }
      // A line of characters below the combining marks, tabs aside, takes a cell each.
      widest = Math.max(widest, isMeasured ? drawnCells(source, end, at) : at - end);
      isMeasured = false;
      end = next;
      lines += 1;
      at = next - 1;
    }
    if (lines > 0) {
      blocks.push({ start, end, lines, hasCarriageReturn });
      start = end;
      continue;
    }
    const rowLimit = Math.min(length, start + ROW_CHARACTERS);
    let lineEnd = limit;
    while (lineEnd < rowLimit) {
      const code = source.charCodeAt(lineEnd);
      if (code === LF || code === CR) break;
      lineEnd += 1;
    }
    const code = source.charCodeAt(lineEnd);
    if (lineEnd === rowLimit && lineEnd < length && code !== LF && code !== CR) {
      lineEnd = graphemeCut(source, start, lineEnd);
      end = lineEnd;
    } else if (lineEnd < length) {
      hasCarriageReturn = code === CR;
      end = lineEnd + (hasCarriageReturn && source.charCodeAt(lineEnd + 1) === LF ? 2 : 1);
    } else {
      end = lineEnd;
    }
    const ends = pieceEnds(source, start, lineEnd);
    const columns = pieceColumns(source, start, ends);
    widest = Math.max(widest, columns.at(-1) ?? 0);
    blocks.push({
      start,
      end,
      lines: 1,
      hasCarriageReturn,
      ...(ends.length > 1 && { pieceEnds: ends, pieceColumns: columns }),
    });
    start = end;
  }
  lastSource = source;
  lastBlocks = { blocks, widest };
  return lastBlocks;
}

/** The text of a block as drawn, line ends written as line feeds. */
export function blockText(source: string, block: TextBlock): string {
  return shownText(source, block.start, block.end, block.hasCarriageReturn);
}
