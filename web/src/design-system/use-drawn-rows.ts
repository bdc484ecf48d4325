'use client';

import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';

export interface DrawnRowsOptions {
  /** What the rows show; a new value starts over with only the first rows drawn. */
  source: unknown;
  /** Rows drawn before anything is known of the view. */
  initial: readonly number[];
  /** The box that scrolls the rows. */
  rootRef: RefObject<HTMLElement | null>;
  /** How far beyond the box's edges rows are drawn ahead of scrolling. */
  marginPx?: number;
  /**
   * What drawing a row costs, with `sliceWeight` the most drawn at once: rows beyond it
   * wait for the next frame, so that no single task lays out more than a slice. Without
   * them every row near the view is drawn at once.
   */
  weight?: (index: number) => number;
  sliceWeight?: number;
}

export interface DrawnRows {
  isDrawn: (index: number) => boolean;
  /** Draws a row at once, as when the pointer reaches it before the view reports it. */
  draw: (index: number) => void;
  /**
   * The ref of a row not yet drawn; the row must carry `data-row-index`. An element
   * that stands for the rows up to `data-row-end` (not included), one after the other
   * and alike in height, draws those of its rows that come near the view.
   */
  pendingRowRef: (element: HTMLElement | null) => void | (() => void);
}

/**
 * Which rows of a long list are drawn in full. Every row stays in the page as plain
 * text, so that selecting, copying and finding see the whole list, and a row is drawn
 * in full (tokens, buttons, marks) once it comes near the view, then stays so. Where
 * the page cannot tell what is in view, every row is drawn.
 */
interface DrawnState {
  source: unknown;
  drawn: ReadonlySet<number>;
  /** Rows asked for and not drawn yet, in the order they were asked for. */
  waiting: readonly number[];
}

/** `state` with the next slice of its waiting rows drawn: rows within the slice's weight, at least one. */
function withSlice(
  state: DrawnState,
  weight: ((index: number) => number) | undefined,
  most: number,
): DrawnState {
  const drawn = new Set(state.drawn);
  let spent = 0;
  let taken = 0;
  let at = 0;
  for (; at < state.waiting.length; at += 1) {
    const index = state.waiting[at] as number;
    if (drawn.has(index)) continue;
    spent += weight?.(index) ?? 0;
    if (taken > 0 && spent > most) break;
    drawn.add(index);
    taken += 1;
  }
  return { source: state.source, drawn, waiting: state.waiting.slice(at) };
}

const startState = (
  source: unknown,
  initial: readonly number[],
  weight: ((index: number) => number) | undefined,
  most: number,
): DrawnState => withSlice({ source, drawn: new Set(), waiting: initial }, weight, most);

export function useDrawnRows({
  source,
  initial,
  rootRef,
  marginPx = 600,
  weight,
  sliceWeight = Infinity,
}: DrawnRowsOptions): DrawnRows {
  const canObserve = typeof IntersectionObserver !== 'undefined';
  const [state, setState] = useState(() => startState(source, initial, weight, sliceWeight));
  let current = state;
  if (state.source !== source) {
    // A new list starts from its first rows again.
    current = startState(source, initial, weight, sliceWeight);
    setState(current);
  }
  const drawn = current.drawn;
  const pending = useRef(new Set<HTMLElement>());
  const observer = useRef<IntersectionObserver | null>(null);
  const isScheduled = useRef(false);

  const drawSlice = useCallback(() => {
    isScheduled.current = false;
    setState((last) => (last.waiting.length === 0 ? last : withSlice(last, weight, sliceWeight)));
  }, [weight, sliceWeight]);

  const add = useCallback(
    (indexes: readonly number[]) => {
      // While a slice waits for its frame, rows asked for join the line behind it.
      const now = !isScheduled.current;
      setState((last) => {
        if (indexes.every((index) => last.drawn.has(index))) return last;
        const next = { ...last, waiting: [...new Set([...last.waiting, ...indexes])] };
        return now ? withSlice(next, weight, sliceWeight) : next;
      });
    },
    [weight, sliceWeight],
  );

  // The next slice waits until the page has laid out and painted this one.
  useLayoutEffect(() => {
    if (!canObserve || current.waiting.length === 0) return undefined;
    isScheduled.current = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => (timer = setTimeout(drawSlice, 0)));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      isScheduled.current = false;
    };
  }, [canObserve, current, drawSlice]);

  const pendingRowRef = useCallback((element: HTMLElement | null) => {
    if (!element) return;
    pending.current.add(element);
    observer.current?.observe(element);
    return () => {
      pending.current.delete(element);
      observer.current?.unobserve(element);
    };
  }, []);

  useLayoutEffect(() => {
    const box = rootRef.current;
    if (!canObserve || !box) return undefined;
    const onChange: IntersectionObserverCallback = (entries, watcher) => {
      const near: number[] = [];
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        near.push(...nearRows(entry));
        watcher.unobserve(entry.target);
      }
      if (near.length > 0) add(near);
    };
    let watcher: IntersectionObserver | null = null;
    let boxScrolls: boolean | null = null;
    const watch = () => {
      // The box is the view only while it scrolls its rows. A box as tall as its rows
      // leaves the scrolling to the page, and every row lies inside it: the viewport
      // is then the view, or a long message would be drawn in full at once.
      const scrolls = box.scrollHeight > box.clientHeight;
      if (scrolls === boxScrolls) return;
      boxScrolls = scrolls;
      watcher?.disconnect();
      watcher = new IntersectionObserver(onChange, {
        root: scrolls ? box : null,
        rootMargin: `${marginPx}px 0px`,
      });
      observer.current = watcher;
      for (const element of pending.current) watcher.observe(element);
    };
    // The box's first report comes after its first layout, so mounting does not wait
    // for one; a page without resize reports starts watching at once.
    const resizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(watch);
    if (resizes) resizes.observe(box);
    else watch();
    return () => {
      resizes?.disconnect();
      watcher?.disconnect();
      observer.current = null;
    };
  }, [canObserve, rootRef, marginPx, add]);

  const isDrawn = useCallback((index: number) => !canObserve || drawn.has(index), [canObserve, drawn]);
  const draw = useCallback((index: number) => add([index]), [add]);
  return { isDrawn, draw, pendingRowRef };
}

/** The rows of an observed element that lie in the view: its own, or those of a run of rows. */
function nearRows(entry: IntersectionObserverEntry): number[] {
  const { rowIndex, rowEnd } = (entry.target as HTMLElement).dataset;
  const first = Number(rowIndex);
  if (rowEnd === undefined) return [first];
  const end = Number(rowEnd);
  const count = end - first;
  const box = entry.boundingClientRect;
  const seen = entry.intersectionRect;
  if (count <= 0 || box.height <= 0) return [first];
  const from = Math.floor(((seen.top - box.top) / box.height) * count);
  const to = Math.ceil(((seen.bottom - box.top) / box.height) * count);
  const start = first + Math.max(0, Math.min(count - 1, from));
  const stop = first + Math.max(start - first + 1, Math.min(count, to));
  return Array.from({ length: stop - start }, (_, offset) => start + offset);
}

/**
 * The caret under the point, when it falls inside `within`: the text node (or element) it
 * falls in and where in it, past the middle of a character after it.
 */
export function caretAtPoint(x: number, y: number, within: Node): { node: Node; offset: number } | null {
  const doc = document as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
    caretRangeFromPoint?: (x: number, y: number) => Range | null;
  };
  let caret: { node: Node; offset: number } | null = null;
  if (doc.caretPositionFromPoint) {
    const position = doc.caretPositionFromPoint(x, y);
    if (position) caret = { node: position.offsetNode, offset: position.offset };
  } else if (doc.caretRangeFromPoint) {
    const range = doc.caretRangeFromPoint(x, y);
    if (range) caret = { node: range.startContainer, offset: range.startOffset };
  }
  if (caret === null || !within.contains(caret.node)) return null;
  // A caret falls between characters: past the middle of a character it lands after it.
  if (caret.offset > 0 && caret.node.nodeType === Node.TEXT_NODE) {
    const range = document.createRange();
    range.setStart(caret.node, caret.offset - 1);
    range.setEnd(caret.node, caret.offset);
    if (typeof range.getBoundingClientRect === 'function' && x <= range.getBoundingClientRect().right)
      caret.offset -= 1;
  }
  return caret;
}
