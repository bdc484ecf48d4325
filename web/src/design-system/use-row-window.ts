'use client';

import { useLayoutEffect, useRef, useState } from 'react';
import { RunningHeights } from './running-heights';

/** Row heights of one list (`source`), guessed from the rows last measured. */
class RowHeights extends RunningHeights {
  source: unknown = undefined;
  count = -1;

  /** The mean height of the rows last measured, 0 before any was. */
  typical = 0;

  /** Which rows have been measured since the list changed; the others hold a guess. */
  measured = new Uint8Array(0);

  reset(source: unknown, count: number, estimate: number): void {
    this.source = source;
    this.count = count;
    this.measured = new Uint8Array(count);
    // Rows of a list that changed are assumed as tall as the rows just drawn were: a list
    // of like rows that grows then needs no second render to correct a wrong guess.
    this.fill(new Float64Array(count).fill(this.typical || estimate));
  }

  setTypical(height: number): void {
    this.typical = height;
  }

  /**
   * Keeps a drawn row's height: "same" when it is the height kept, else "first" for a row
   * measured for the first time and "again" for one measured before at another height.
   */
  measure(index: number, height: number): 'same' | 'first' | 'again' {
    const before = this.measured[index] === 1;
    if (index >= 0 && index < this.measured.length) this.measured[index] = 1;
    if (!this.set(index, height)) return 'same';
    return before ? 'again' : 'first';
  }
}

// Renders that measuring may ask for at one scroll position. A list settles in one or two;
// beyond this the heights are still kept, for the next position, but draw nothing more.
const MAX_MEASURE_PASSES = 8;

/**
 * How the window settles at one scroll position of one list. Rows measured for the first
 * time may move the window either way, as correcting a guess needs. A row measured again
 * at a new height means its height depends on its place in the window (the last row drawn
 * has no divider, say); from then on the window only widens here, so it cannot move its
 * edge back and forth for ever.
 */
class Settling {
  view: readonly unknown[] = [];
  passes = 0;
  /** The rows this position has drawn since the window stopped shrinking, if it has. */
  held: { first: number; end: number } | null = null;

  /** Starts again when anything that places the rows differs from the last render. */
  at(view: readonly unknown[]): void {
    if (view.length === this.view.length && view.every((part, index) => Object.is(part, this.view[index])))
      return;
    this.view = view;
    this.passes = 0;
    this.held = null;
  }

  /**
   * Counts a measuring pass that changed heights, and says whether it may render again.
   * `again` says a row was measured again at a new height: the window drawn is held.
   */
  measured(drawn: { first: number; end: number }, again: boolean): boolean {
    if (again) this.held ??= drawn;
    this.passes += 1;
    return this.passes <= MAX_MEASURE_PASSES;
  }

  /** The rows to draw: these, and while held, every row this position has drawn. */
  window(first: number, end: number): { first: number; end: number } {
    if (!this.held) return { first, end };
    this.held = { first: Math.min(first, this.held.first), end: Math.max(end, this.held.end) };
    return this.held;
  }
}

export interface RowWindowOptions {
  /** What the rows show; a new value forgets the measured heights. */
  source: unknown;
  count: number;
  /** The height in pixels assumed for a row not yet drawn. */
  estimate: number;
  /** How far beyond the box's edges rows are drawn ahead of scrolling. */
  overscanPx?: number;
  /** Anything besides the rows that changes their heights, such as line wrapping. */
  layoutKey?: unknown;
}

export interface RowWindow {
  /** The ref of the box that scrolls the rows. */
  scrollRef: React.RefObject<HTMLDivElement | null>;
  /** The rows to draw, from `first` up to but not including `end`. */
  first: number;
  end: number;
  /** The space of the rows left out above and below, to keep the scroll height true. */
  before: number;
  after: number;
}

// The height assumed for a box not laid out yet, such as in a page without layout.
const UNKNOWN_VIEW_HEIGHT = 600;

/**
 * The rows of a long list that lie in or near the view of its scrolling box. Each
 * drawn row carries `data-window-row` with its index, and its height is measured
 * after every render, so rows of any height keep their place.
 */
export function useRowWindow({
  source,
  count,
  estimate,
  overscanPx = 400,
  layoutKey,
}: RowWindowOptions): RowWindow {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [heights] = useState(() => new RowHeights());
  if (heights.source !== source || heights.count !== count) heights.reset(source, count, estimate);
  const [view, setView] = useState({ top: 0, height: 0 });
  const [, setMeasured] = useState(0);
  const [settling] = useState(() => new Settling());

  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (!box) return undefined;
    const update = () =>
      setView((current) =>
        current.top === box.scrollTop && current.height === box.clientHeight
          ? current
          : { top: box.scrollTop, height: box.clientHeight },
      );
    update();
    box.addEventListener('scroll', update, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    observer?.observe(box);
    return () => {
      box.removeEventListener('scroll', update);
      observer?.disconnect();
    };
  }, []);

  const viewHeight = view.height || UNKNOWN_VIEW_HEIGHT;
  settling.at([view, source, count, layoutKey, overscanPx]);
  const { first, end } = settling.window(
    Math.min(count, heights.indexAt(Math.max(0, view.top - overscanPx))),
    Math.min(count, heights.indexAt(view.top + viewHeight + overscanPx) + 1),
  );

  // Measures the drawn rows whenever they change; new heights move the window, which
  // measures again until no height changes or the settling above holds the window still.
  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (!box) return;
    let changed = false;
    let again = false;
    let measured = 0;
    let total = 0;
    for (const row of box.querySelectorAll<HTMLElement>('[data-window-row]')) {
      const height = row.getBoundingClientRect().height;
      if (height <= 0) continue;
      measured += 1;
      total += height;
      const kept = heights.measure(Number(row.dataset.windowRow), height);
      if (kept !== 'same') changed = true;
      if (kept === 'again') again = true;
    }
    if (measured > 0) heights.setTypical(total / measured);
    if (changed) {
      heights.recompute();
      if (settling.measured({ first, end }, again)) setMeasured((version) => version + 1);
    }
  }, [heights, settling, source, first, end, layoutKey]);

  return {
    scrollRef,
    first,
    end,
    before: heights.offset(first),
    after: heights.offset(count) - heights.offset(end),
  };
}
