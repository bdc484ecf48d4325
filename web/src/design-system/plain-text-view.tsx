'use client';

import { useMemo } from 'react';
import { onSessionEnd } from '@/client-core';
import { cn } from './lib/cn';

// A block holds at most this much text and this many lines, so that laying out the
// one block that scrolls into view stays a short task whatever the text holds.
const BLOCK_CHARACTERS = 8 * 1024;
const BLOCK_LINES = 2_000;

export interface TextBlocks {
  blocks: { text: string; lines: number }[];
  /** The characters of the longest line, so that the view is as wide before it is laid out. */
  widest: number;
}

const LF = 10;
const CR = 13;

/** A block's text with every line end written as a line feed. */
function withLineFeeds(text: string): string {
  // Splitting and joining is many times quicker than a regular expression when a long
  // text holds a line end every few characters.
  return text.split('\r\n').join('\n').split('\r').join('\n');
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
 * written as a line feed so that the page breaks the line). A line longer than a
 * block is cut where the block is full. The text is read once, block by block, and
 * the blocks of the last text are kept, since the views of one message cut the same.
 */
export function textBlocks(source: string): TextBlocks {
  if (source === lastSource && lastBlocks) return lastBlocks;
  const blocks: TextBlocks['blocks'] = [];
  const length = source.length;
  let widest = 0;
  let start = 0;
  while (start < length) {
    const limit = Math.min(length, start + BLOCK_CHARACTERS);
    let end = start;
    let lines = 0;
    let hasCarriageReturn = false;
    for (let at = start; at < limit && lines < BLOCK_LINES; at += 1) {
      const code = source.charCodeAt(at);
      if (code !== LF && code !== CR) continue;
      let next = at + 1;
      if (code === CR) {
        hasCarriageReturn = true;
        if (next < length && source.charCodeAt(next) === LF) next += 1;
      }
      widest = Math.max(widest, at - end);
      end = next;
      lines += 1;
      at = next - 1;
    }
    if (lines === 0) {
      widest = Math.max(widest, limit - start);
      end = limit;
      lines = 1;
    }
    const text = source.slice(start, end);
    blocks.push({ text: hasCarriageReturn ? withLineFeeds(text) : text, lines });
    start = end;
  }
  lastSource = source;
  lastBlocks = { blocks, widest };
  return lastBlocks;
}

export interface PlainTextViewProps {
  text: string;
  isWrapped: boolean;
  /** Line height in pixels, used to size blocks not yet laid out. */
  lineHeight?: number;
  className?: string;
}

/**
 * Text of any length as it stands. Every character is in the page, so selecting,
 * copying and finding work throughout, but only the blocks near the view are laid
 * out and painted.
 */
export function PlainTextView({ text, isWrapped, lineHeight = 20, className }: PlainTextViewProps) {
  const { blocks, widest } = useMemo(() => textBlocks(text), [text]);
  return (
    <div
      data-slot="plain-text"
      className={cn('font-mono', isWrapped ? 'break-all whitespace-pre-wrap' : 'whitespace-pre', className)}
      style={{ lineHeight: `${lineHeight}px`, minWidth: isWrapped ? undefined : `${widest}ch` }}
    >
      {blocks.map((block, index) => (
        <div
          key={index}
          style={{
            contentVisibility: 'auto',
            containIntrinsicSize: `auto ${block.lines * lineHeight}px`,
          }}
        >
          {block.text}
        </div>
      ))}
    </div>
  );
}
