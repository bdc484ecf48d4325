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
  /**
   * What names row `index` across changes of the list, such as an alert's id, so the row
   * holding the focus is still found when rows come in before it. Without it, that row
   * is the one at the same index.
   */
  keyOf?: (index: number) => unknown;
}

/** A row to draw, and the space of the rows left out between it and the row drawn before it. */
export interface WindowRow {
  index: number;
  gap: number;
}

export interface RowWindow {
  /** The ref of the box that scrolls the rows. */
  scrollRef: React.RefObject<HTMLDivElement | null>;
  /** The rows in or near the view, from `first` up to but not including `end`. */
  first: number;
  end: number;
  /**
   * The rows to draw, in order: those from `first` to `end`, and the row holding the focus
   * wherever it lies, so that the focus, and the keys that scroll the box, stay with it.
   */
  rows: readonly WindowRow[];
  /** The space of the rows left out above and below `rows`, to keep the scroll height true. */
  before: number;
  after: number;
}

/** The row holding the focus, as found in one list. */
interface FocusedRow {
  source: unknown;
  index: number;
  key: unknown;
}

/** Where the focused row lies in a changed list: at its index while it holds its key, else where its key is now. */
function followFocus(
  focused: FocusedRow,
  source: unknown,
  count: number,
  keyOf: ((index: number) => unknown) | undefined,
): FocusedRow | null {
  let index = focused.index < count ? focused.index : -1;
  if (keyOf && (index < 0 || !Object.is(keyOf(index), focused.key))) {
    index = -1;
    for (let at = 0; at < count; at += 1)
      if (Object.is(keyOf(at), focused.key)) {
        index = at;
        break;
      }
  }
  return index < 0 ? null : { source, index, key: focused.key };
}

/** The rows of the window, with the focused row added in its place when it lies outside. */
function rowsToDraw(first: number, end: number, focused: number | null, offset: (index: number) => number) {
  const indexes: number[] = [];
  if (focused !== null && focused < first) indexes.push(focused);
  for (let index = first; index < end; index += 1) indexes.push(index);
  if (focused !== null && focused >= end) indexes.push(focused);
  return indexes.map((index, at) => ({
    index,
    gap: at === 0 ? 0 : offset(index) - offset((indexes[at - 1] as number) + 1),
  }));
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
  keyOf,
}: RowWindowOptions): RowWindow {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [heights] = useState(() => new RowHeights());
  if (heights.source !== source || heights.count !== count) heights.reset(source, count, estimate);
  const [view, setView] = useState({ top: 0, height: 0 });
  const [, setMeasured] = useState(0);
  const [settling] = useState(() => new Settling());
  const pinnedToEnd = useRef(false);
  const [focus, setFocus] = useState<FocusedRow | null>(null);
  let focused = focus;
  if (focus && focus.source !== source) {
    // The list changed under the focused row: it is found again, or let go when it left.
    focused = followFocus(focus, source, count, keyOf);
    setFocus(focused);
  }
  const list = useRef({ source, keyOf });
  useLayoutEffect(() => {
    list.current = { source, keyOf };
  });

  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (!box) return undefined;
    const update = () => {
      pinnedToEnd.current =
        box.scrollTop > 0 &&
        box.scrollHeight > box.clientHeight &&
        box.scrollTop + box.clientHeight >= box.scrollHeight - 1;
      setView((current) =>
        current.top === box.scrollTop && current.height === box.clientHeight
          ? current
          : { top: box.scrollTop, height: box.clientHeight },
      );
    };
    update();
    box.addEventListener('scroll', update, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    observer?.observe(box);
    // The row that takes the focus stays drawn while it has it, however far the box scrolls.
    const onFocusIn = (event: FocusEvent) => {
      const row =
        event.target instanceof Element ? event.target.closest<HTMLElement>('[data-window-row]') : null;
      if (!row || !box.contains(row)) return setFocus(null);
      const index = Number(row.dataset.windowRow);
      const { source: current, keyOf: keyAt } = list.current;
      setFocus((last) =>
        last?.index === index && last.source === current
          ? last
          : { source: current, index, key: keyAt?.(index) },
      );
    };
    // The focus leaving the window, as to another application, leaves it where it was.
    const onFocusOut = () =>
      queueMicrotask(() => {
        if (!box.contains(document.activeElement)) setFocus(null);
      });
    // End goes straight to the end rather than gliding to where the end was guessed to be,
    // so the rows drawn there are measured at the end and the box stays pinned to it.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'End' || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
      if (event.target instanceof Element && event.target.closest('input, textarea, [contenteditable]'))
        return;
      event.preventDefault();
      box.scrollTop = box.scrollHeight;
    };
    box.addEventListener('keydown', onKeyDown);
    box.addEventListener('focusin', onFocusIn);
    box.addEventListener('focusout', onFocusOut);
    return () => {
      box.removeEventListener('scroll', update);
      box.removeEventListener('keydown', onKeyDown);
      box.removeEventListener('focusin', onFocusIn);
      box.removeEventListener('focusout', onFocusOut);
      observer?.disconnect();
    };
  }, []);

  const viewHeight = view.height || UNKNOWN_VIEW_HEIGHT;
  settling.at([view, source, count, layoutKey, overscanPx]);
  const { first, end } = settling.window(
    Math.min(count, heights.indexAt(Math.max(0, view.top - overscanPx))),
    Math.min(count, heights.indexAt(view.top + viewHeight + overscanPx) + 1),
  );

  const held = focused === null || (focused.index >= first && focused.index < end) ? null : focused.index;
  const rows = rowsToDraw(first, end, held, (index) => heights.offset(index));

  // A box scrolled to its end stays there when the rows drawn at the end turn out taller
  // than guessed, so End and a wheel to the bottom show the last row.
  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (!box || !pinnedToEnd.current) return;
    if (box.scrollTop + box.clientHeight < box.scrollHeight - 1) box.scrollTop = box.scrollHeight;
  });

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
  }, [heights, settling, source, first, end, held, layoutKey]);

  const top = rows[0]?.index ?? first;
  const bottom = rows.length > 0 ? (rows[rows.length - 1] as WindowRow).index + 1 : end;
  return {
    scrollRef,
    first,
    end,
    rows,
    before: heights.offset(top),
    after: heights.offset(count) - heights.offset(bottom),
  };
}
