'use client';

import { useMemo } from 'react';
import { cn } from './lib/cn';

// A block holds at most this much text and this many lines, so that laying out the
// one block that scrolls into view stays a short task whatever the text holds.
const BLOCK_CHARACTERS = 8 * 1024;
const BLOCK_LINES = 500;

export interface TextBlocks {
  blocks: { text: string; lines: number }[];
  /** The characters of the longest line, so that the view is as wide before it is laid out. */
  widest: number;
}

/**
 * Cuts text into blocks at line ends (a carriage return alone counts as one, and is
 * written as a line feed so that the page breaks the line). A line longer than a
 * block is cut where the block is full.
 */
export function textBlocks(source: string): TextBlocks {
  const text = source.replace(/\r\n?/g, '\n');
  const blocks: TextBlocks['blocks'] = [];
  let widest = 0;
  let start = 0;
  while (start < text.length) {
    const limit = Math.min(text.length, start + BLOCK_CHARACTERS);
    let end = start;
    let lines = 0;
    while (lines < BLOCK_LINES) {
      const next = text.indexOf('\n', end);
      if (next < 0 || next >= limit) break;
      widest = Math.max(widest, next - end);
      end = next + 1;
      lines += 1;
    }
    if (lines === 0) {
      widest = Math.max(widest, limit - start);
      end = limit;
      lines = 1;
    }
    blocks.push({ text: text.slice(start, end), lines });
    start = end;
  }
  return { blocks, widest };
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
