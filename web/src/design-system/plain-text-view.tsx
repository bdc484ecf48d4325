'use client';

import { isValidElement, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { foldedText } from './folded-text';
import { cn } from './lib/cn';
import { RunningHeights } from './running-heights';
import { shownText, textBlocks, type TextBlock } from './text-blocks';
import { FALLBACK_METRICS, useCellMetrics, useWrappedRows, type WrappedRows } from './use-wrapped-rows';

export { blockText, textBlocks, type TextBlock, type TextBlocks } from './text-blocks';

// Up to this length every block is in the page, so finding and selecting see the whole
// text; past it only the blocks near the view are, or a text of tens of megabytes would
// be thousands of blocks and as many copies of its text in the page.
export const PLAIN_TEXT_WHOLE_UP_TO = 256 * 1024;
// How far beyond the view's edges blocks are drawn ahead of scrolling.
const OVERSCAN_PX = 400;
// Before the view's width is known, a character is taken as this wide, a little
// narrower than the smallest monospace text, so that enough of a long line is drawn.
const FALLBACK_CHARACTER_PX = 5;

/** A stretch of the text drawn as a mark, with its tooltip. */
export interface TextMark {
  start: number;
  length: number;
  label?: string;
}

/** The first mark that ends after `offset`; marks are in order and do not overlap. */
function firstMarkAfter(marks: readonly TextMark[], offset: number): number {
  let low = 0;
  let high = marks.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    const mark = marks[middle];
    if (mark && mark.start + mark.length <= offset) low = middle + 1;
    else high = middle;
  }
  return low;
}

const MARK_CLASS = 'rounded-[2px] bg-status-warning/30 text-inherit';

/**
 * A stretch's text with the marks that fall in it; a mark across two stretches is drawn
 * in both.
 */
function stretchContent(
  source: string,
  start: number,
  end: number,
  hasCarriageReturn: boolean,
  marks: readonly TextMark[],
): ReactNode {
  const parts: ReactNode[] = [];
  let at = start;
  for (let index = firstMarkAfter(marks, start); index < marks.length; index += 1) {
    const mark = marks[index];
    if (!mark || mark.start >= end) break;
    const from = Math.max(start, mark.start);
    const to = Math.min(end, mark.start + mark.length);
    if (from > at) parts.push(foldedText(source, at, from, hasCarriageReturn));
    parts.push(
      <mark key={mark.start} title={mark.label} className={MARK_CLASS}>
        {foldedText(source, from, to, hasCarriageReturn)}
      </mark>,
    );
    at = to;
  }
  if (parts.length === 0) return foldedText(source, start, end, hasCarriageReturn);
  if (at < end) parts.push(foldedText(source, at, end, hasCarriageReturn));
  return parts;
}

/** The cells of a long line unwrapped to draw, counted from its start; the rest is left out. */
export interface DrawnColumns {
  from: number;
  to: number;
}

/**
 * A block's text with its marks. The pieces of a long line unwrapped are boxes side by
 * side, each as wide as its characters take cells until laid out, so that only those
 * near the view are laid out; wrapped, they flow as one text. With `columns`, only the
 * pieces that reach into them are drawn, after a box as wide as the pieces left out.
 */
function blockContent(
  source: string,
  block: TextBlock,
  marks: readonly TextMark[],
  isWrapped: boolean,
  lineHeight: number,
  columns: DrawnColumns | null,
): ReactNode {
  const { pieceEnds: ends, pieceColumns, hasCarriageReturn } = block;
  if (!ends) return stretchContent(source, block.start, block.end, hasCarriageReturn, marks);
  const pieces: ReactNode[] = [];
  // The line end, after the last piece.
  const lineEnd = ends[ends.length - 1] ?? block.end;
  let from = block.start;
  let fromColumn = 0;
  ends.forEach((to, index) => {
    const toColumn = pieceColumns?.[index] ?? to - block.start;
    const piece = { from, fromColumn };
    from = to;
    fromColumn = toColumn;
    if (columns && (toColumn <= columns.from || piece.fromColumn >= columns.to)) return;
    // The pieces left out take their space, as wide as their characters.
    if (pieces.length === 0 && piece.fromColumn > 0)
      pieces.push(
        <span key="before" aria-hidden style={{ display: 'inline-block', width: `${piece.fromColumn}ch` }} />,
      );
    pieces.push(
      <span
        key={piece.from}
        data-text-piece
        style={
          isWrapped
            ? undefined
            : {
                display: 'inline-block',
                verticalAlign: 'top',
                contentVisibility: 'auto',
                containIntrinsicSize: `auto ${toColumn - piece.fromColumn}ch auto ${lineHeight}px`,
              }
        }
      >
        {stretchContent(source, piece.from, to, false, marks)}
      </span>,
    );
  });
  const lineColumns = pieceColumns?.at(-1);
  if (columns && lineColumns !== undefined && columns.to > (pieceColumns?.at(-2) ?? 0) && pieces.length > 0) {
    // The line's end is drawn: it is laid against the line's reckoned end, where the view
    // scrolled to its end stands, however far the cells reckoned for the pieces drawn
    // are from their laid-out width.
    const drawn = pieces.slice(piecesBefore(pieces) ? 1 : 0);
    pieces.splice(
      0,
      pieces.length,
      <span
        key="end"
        data-line-end
        style={{ display: 'inline-flex', width: `${lineColumns}ch`, verticalAlign: 'top' }}
      >
        <span style={{ marginLeft: 'auto', whiteSpace: 'pre' }}>{drawn}</span>
      </span>,
    );
  }
  if (lineEnd < block.end) pieces.push(shownText(source, lineEnd, block.end, hasCarriageReturn));
  return pieces;
}

/** Whether the first of the pieces drawn is the box standing for those left out. */
const piecesBefore = (pieces: readonly ReactNode[]) =>
  isValidElement(pieces[0]) && pieces[0].key === 'before';

/**
 * The wrapped rows of a long line from `first` up to but not including `end`, each one
 * row tall and never wrapped again, after the space of the rows above; the block is as
 * tall as all its rows.
 */
function wrappedRowsContent(
  source: string,
  block: TextBlock,
  starts: Uint32Array,
  first: number,
  end: number,
  marks: readonly TextMark[],
  lineHeight: number,
): ReactNode {
  const lineEnd = block.pieceEnds?.at(-1) ?? block.end;
  const rows: ReactNode[] = [];
  if (first > 0) rows.push(<div key="before" aria-hidden style={{ height: first * lineHeight }} />);
  for (let row = first; row < end; row += 1) {
    const from = starts[row] ?? lineEnd;
    rows.push(
      <div key={row} data-text-row={row} style={{ whiteSpace: 'pre', height: lineHeight }}>
        {stretchContent(source, from, starts[row + 1] ?? lineEnd, false, marks)}
      </div>,
    );
  }
  return rows;
}

/** Block heights, estimated from their lines until measured, a wrapped long line's exactly. */
class BlockHeights extends RunningHeights {
  blocks: readonly TextBlock[] | null = null;
  lineHeight = 0;
  rows: WrappedRows | null = null;

  reset(blocks: readonly TextBlock[], lineHeight: number, rows: WrappedRows | null): void {
    this.blocks = blocks;
    this.lineHeight = lineHeight;
    this.rows = rows;
    this.fill(
      Float64Array.from(blocks, (block, index) => (rows?.get(index)?.length ?? block.lines) * lineHeight),
    );
  }
}

/** The boxes that clip an element: every ancestor whose overflow is not visible. */
function clippingAncestors(element: HTMLElement): HTMLElement[] {
  const clips: HTMLElement[] = [];
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const style = getComputedStyle(parent);
    if (style.overflowX !== 'visible' || style.overflowY !== 'visible') clips.push(parent);
  }
  return clips;
}

/** The part of an element that can be seen, from its own top edge. */
function visibleSpan(element: HTMLElement, clips: readonly HTMLElement[]): ViewSpan {
  const own = element.getBoundingClientRect();
  let top = 0;
  let bottom = window.innerHeight;
  let left = 0;
  let right = window.innerWidth;
  for (const clip of clips) {
    const rect = clip.getBoundingClientRect();
    top = Math.max(top, rect.top);
    bottom = Math.min(bottom, rect.bottom);
    left = Math.max(left, rect.left);
    right = Math.min(right, rect.right);
  }
  return {
    top: top - own.top,
    bottom: Math.max(top, bottom) - own.top,
    left: left - own.left,
    right: Math.max(left, right) - own.left,
    width: own.width,
  };
}

/** The part of an element in view, from its own top left corner, and its width. */
interface ViewSpan {
  top: number;
  bottom: number;
  left: number;
  right: number;
  width: number;
}

// Before the first report the view is taken as a screen's height from the top.
const UNREPORTED_SPAN: ViewSpan = { top: 0, bottom: 800, left: 0, right: 1600, width: 0 };

const SAME_SPAN = (a: ViewSpan, b: ViewSpan) =>
  a.top === b.top && a.bottom === b.bottom && a.left === b.left && a.right === b.right && a.width === b.width;

/**
 * The part of the element in view, followed while `isWindowed`. The view is found from
 * the element's place among the boxes that clip it, so the view works in any box that
 * scrolls it, or in the page itself.
 */
function useViewSpan(rootRef: React.RefObject<HTMLDivElement | null>, isWindowed: boolean): ViewSpan {
  const [span, setSpan] = useState<ViewSpan>(UNREPORTED_SPAN);
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!isWindowed || !root) return undefined;
    let clips = clippingAncestors(root);
    const update = () =>
      setSpan((current) => {
        const next = visibleSpan(root, clips);
        return current !== UNREPORTED_SPAN && SAME_SPAN(current, next) ? current : next;
      });
    const relayout = () => {
      clips = clippingAncestors(root);
      update();
    };
    update();
    // Scrolling does not bubble, but every scroll passes the document on its way down.
    document.addEventListener('scroll', update, { capture: true, passive: true });
    window.addEventListener('resize', relayout);
    // The text's width also changes without the window's, as when its box gains a scroll bar.
    const resizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    resizes?.observe(root);
    return () => {
      document.removeEventListener('scroll', update, { capture: true });
      window.removeEventListener('resize', relayout);
      resizes?.disconnect();
    };
  }, [rootRef, isWindowed]);
  return span;
}

/** The blocks near the view, from `first` up to but not including `end`. */
function useNearBlocks(
  rootRef: React.RefObject<HTMLDivElement | null>,
  blocks: readonly TextBlock[],
  lineHeight: number,
  isWindowed: boolean,
  span: ViewSpan,
  rows: WrappedRows | null,
) {
  const [heights] = useState(() => new BlockHeights());
  if (heights.blocks !== blocks || heights.lineHeight !== lineHeight || heights.rows !== rows)
    heights.reset(blocks, lineHeight, rows);
  const [, setMeasured] = useState(0);

  const count = blocks.length;
  const first = isWindowed ? Math.min(count, heights.indexAt(Math.max(0, span.top - OVERSCAN_PX))) : 0;
  const end = isWindowed ? Math.min(count, heights.indexAt(span.bottom + OVERSCAN_PX) + 1) : count;

  // Drawn blocks are measured: a wrapped line makes a block taller than its lines. A long
  // line wrapped into rows is as tall as they are, and needs no measuring.
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!isWindowed || !root) return;
    let changed = false;
    for (const element of root.querySelectorAll<HTMLElement>('[data-text-block]')) {
      if (element.dataset.wrappedRows !== undefined) continue;
      const height = element.getBoundingClientRect().height;
      if (height > 0 && heights.set(Number(element.dataset.textBlock), height)) changed = true;
    }
    if (changed) {
      heights.recompute();
      setMeasured((version) => version + 1);
    }
  }, [rootRef, isWindowed, heights, blocks, first, end, rows]);

  return {
    first,
    end,
    before: heights.offset(first),
    after: heights.offset(count) - heights.offset(end),
    blockTop: (index: number) => heights.offset(index),
  };
}

/**
 * The cells of a long line unwrapped near the view: the text is as wide as its longest
 * line, so that line's cells give the width of one. Just after Wrap is turned off the view
 * still reports its wrapped width, which would take a cell for a sliver of a pixel and the
 * whole line as in view: a cell is never taken as narrower than the fallback.
 */
function nearColumns(span: ViewSpan, widest: number): DrawnColumns {
  const characterPx = Math.max(
    FALLBACK_CHARACTER_PX,
    span.width > 0 && widest > 0 ? span.width / widest : FALLBACK_CHARACTER_PX,
  );
  return {
    from: Math.max(0, Math.floor((span.left - OVERSCAN_PX) / characterPx)),
    to: Math.ceil((span.right + OVERSCAN_PX) / characterPx),
  };
}

/** The wrapped rows of a block at `top` that lie near the view, out of `count`. */
function nearRows(span: ViewSpan, top: number, lineHeight: number, count: number) {
  return {
    first: Math.min(count, Math.max(0, Math.floor((span.top - OVERSCAN_PX - top) / lineHeight))),
    end: Math.min(count, Math.max(0, Math.ceil((span.bottom + OVERSCAN_PX - top) / lineHeight))),
  };
}

/**
 * The width a wrapped long line's rows are cut for: the text's own width, but never more
 * than the part of it in view. Just after Wrap is pressed the text is still as wide as its
 * longest line unwrapped, and rows that long would take seconds to lay out.
 */
function wrapWidth(span: ViewSpan): number {
  const inView = span.right - span.left;
  if (span.width > 0 && inView > 0) return Math.min(span.width, inView);
  return span.width > 0 ? span.width : inView > 0 ? inView : 1600;
}

export interface PlainTextViewProps {
  text: string;
  isWrapped: boolean;
  /** Line height in pixels, used to size blocks not yet laid out. */
  lineHeight?: number;
  /** Stretches to mark, in order and not overlapping. */
  marks?: readonly TextMark[];
  /** The longest text kept in the page whole; a longer one keeps only the blocks near the view. */
  wholeUpTo?: number;
  className?: string;
}

const NO_MARKS: readonly TextMark[] = [];

/**
 * Text of any length as it stands. A text up to `wholeUpTo` (`PLAIN_TEXT_WHOLE_UP_TO`) is in the page
 * whole, only the blocks near the view laid out and painted; a longer one keeps only
 * the blocks near the view in the page, and the space of the others. Wrapped, such a
 * text's long lines are cut into rows as wide as the view, each exactly one line tall, so
 * that the text's height is known without laying it out.
 */
export function PlainTextView({
  text,
  isWrapped,
  lineHeight = 20,
  marks = NO_MARKS,
  wholeUpTo = PLAIN_TEXT_WHOLE_UP_TO,
  className,
}: PlainTextViewProps) {
  const { blocks, widest } = useMemo(() => textBlocks(text), [text]);
  const isWindowed = text.length > wholeUpTo;
  const rootRef = useRef<HTMLDivElement>(null);
  const span = useViewSpan(rootRef, isWindowed);
  const longLines = useMemo(
    () =>
      blocks.flatMap((block, index) =>
        block.pieceEnds ? [{ index, start: block.start, end: block.pieceEnds.at(-1) ?? block.end }] : [],
      ),
    [blocks],
  );
  const isCutIntoRows = isWindowed && isWrapped && longLines.length > 0;
  // Measured before Wrap is pressed, so that pressing it cuts the rows once, and once the
  // view has a width. Rows are cut only when both are known: cutting a long line is one of
  // the longer tasks, and rows cut for a guess would be cut again right away.
  const isReported = span !== UNREPORTED_SPAN;
  const measured = useCellMetrics(
    rootRef,
    isWindowed && longLines.length > 0 && isReported && span.width > 0,
  );
  // A view without a width is not laid out, and its font cannot be measured.
  const metrics = measured ?? (isReported && span.width === 0 ? FALLBACK_METRICS : null);
  const perRow = metrics ? Math.max(1, Math.floor(wrapWidth(span) / metrics.cellPx)) : 1;
  const rows = useWrappedRows(text, longLines, perRow, metrics?.wide ?? 2, isCutIntoRows && metrics !== null);
  const { first, end, before, after, blockTop } = useNearBlocks(
    rootRef,
    blocks,
    lineHeight,
    isWindowed,
    span,
    rows,
  );
  const drawn: ReactNode[] = [];
  for (let index = first; index < end; index += 1) {
    const block = blocks[index];
    if (!block) continue;
    const starts = rows?.get(index);
    if (starts || (isCutIntoRows && block.pieceEnds)) {
      // A long line wrapped into rows of one line each, drawn near the view; until its
      // rows are cut, it keeps a line's space and none of its text.
      const near = starts && nearRows(span, blockTop(index), lineHeight, starts.length);
      drawn.push(
        <div
          key={index}
          data-text-block={index}
          data-wrapped-rows
          style={{ height: (starts ? starts.length : block.lines) * lineHeight }}
        >
          {starts && near && wrappedRowsContent(text, block, starts, near.first, near.end, marks, lineHeight)}
        </div>,
      );
      continue;
    }
    // Past the whole-text length, a long line keeps only its characters near the view in
    // the page, as the text keeps only its lines near the view.
    const columns = isWindowed && !isWrapped && block.pieceEnds ? nearColumns(span, widest) : null;
    drawn.push(
      <div
        key={index}
        data-text-block={index}
        // A block laid out once keeps its measured size while skipped.
        style={{ contentVisibility: 'auto', containIntrinsicSize: `auto ${block.lines * lineHeight}px` }}
      >
        {blockContent(text, block, marks, isWrapped, lineHeight, columns)}
      </div>,
    );
  }
  return (
    <div
      ref={rootRef}
      data-slot="plain-text"
      className={cn('font-mono', isWrapped ? 'break-all whitespace-pre-wrap' : 'whitespace-pre', className)}
      style={{ lineHeight: `${lineHeight}px`, minWidth: isWrapped ? undefined : `${widest}ch` }}
    >
      {before > 0 && <div aria-hidden style={{ height: before }} />}
      {drawn}
      {after > 0 && <div aria-hidden style={{ height: after }} />}
    </div>
  );
}
