'use client';

import { useLayoutEffect, useRef, useState } from 'react';
import { RunningHeights } from './running-heights';

/** Row heights of one list (`source`), guessed from the rows last measured. */
class RowHeights extends RunningHeights {
  source: unknown = undefined;
  count = -1;

  /** The mean height of the rows last measured, 0 before any was. */
  typical = 0;

  reset(source: unknown, count: number, estimate: number): void {
    this.source = source;
    this.count = count;
    // Rows of a list that changed are assumed as tall as the rows just drawn were: a list
    // of like rows that grows then needs no second render to correct a wrong guess.
    this.fill(new Float64Array(count).fill(this.typical || estimate));
  }

  setTypical(height: number): void {
    this.typical = height;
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
  const first = Math.min(count, heights.indexAt(Math.max(0, view.top - overscanPx)));
  const end = Math.min(count, heights.indexAt(view.top + viewHeight + overscanPx) + 1);

  // Measures the drawn rows whenever they change; new heights move the window, which
  // measures again until no height changes.
  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (!box) return;
    let changed = false;
    let measured = 0;
    let total = 0;
    for (const row of box.querySelectorAll<HTMLElement>('[data-window-row]')) {
      const height = row.getBoundingClientRect().height;
      if (height <= 0) continue;
      measured += 1;
      total += height;
      if (heights.set(Number(row.dataset.windowRow), height)) changed = true;
    }
    if (measured > 0) heights.setTypical(total / measured);
    if (changed) {
      heights.recompute();
      setMeasured((version) => version + 1);
    }
  }, [heights, source, first, end, layoutKey]);

  return {
    scrollRef,
    first,
    end,
    before: heights.offset(first),
    after: heights.offset(count) - heights.offset(end),
  };
}
