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
}

export interface DrawnRows {
  isDrawn: (index: number) => boolean;
  /** Draws a row at once, as when the pointer reaches it before the view reports it. */
  draw: (index: number) => void;
  /** The ref of a row not yet drawn; the row must carry `data-row-index`. */
  pendingRowRef: (element: HTMLElement | null) => void | (() => void);
}

/**
 * Which rows of a long list are drawn in full. Every row stays in the page as plain
 * text, so that selecting, copying and finding see the whole list, and a row is drawn
 * in full (tokens, buttons, marks) once it comes near the view, then stays so. Where
 * the page cannot tell what is in view, every row is drawn.
 */
export function useDrawnRows({ source, initial, rootRef, marginPx = 600 }: DrawnRowsOptions): DrawnRows {
  const canObserve = typeof IntersectionObserver !== 'undefined';
  const [state, setState] = useState(() => ({ source, drawn: new Set(initial) }));
  let drawn = state.drawn;
  if (state.source !== source) {
    // A new list starts from its first rows again.
    drawn = new Set(initial);
    setState({ source, drawn });
  }
  const pending = useRef(new Set<HTMLElement>());
  const observer = useRef<IntersectionObserver | null>(null);

  const add = useCallback(
    (indexes: readonly number[]) =>
      setState((current) => {
        if (indexes.every((index) => current.drawn.has(index))) return current;
        const next = new Set(current.drawn);
        for (const index of indexes) next.add(index);
        return { source: current.source, drawn: next };
      }),
    [],
  );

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
        near.push(Number((entry.target as HTMLElement).dataset.rowIndex));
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

/** The offset of the character under the pointer within a text node, or null when the pointer is elsewhere. */
export function textOffsetAtPoint(x: number, y: number, text: Node): number | null {
  const doc = document as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
    caretRangeFromPoint?: (x: number, y: number) => Range | null;
  };
  let offset: number | null = null;
  if (doc.caretPositionFromPoint) {
    const position = doc.caretPositionFromPoint(x, y);
    if (position?.offsetNode === text) offset = position.offset;
  } else if (doc.caretRangeFromPoint) {
    const range = doc.caretRangeFromPoint(x, y);
    if (range?.startContainer === text) offset = range.startOffset;
  }
  if (offset === null) return null;
  // A caret falls between characters: past the middle of a character it lands after it.
  if (offset > 0) {
    const range = document.createRange();
    range.setStart(text, offset - 1);
    range.setEnd(text, offset);
    if (typeof range.getBoundingClientRect === 'function' && x <= range.getBoundingClientRect().right)
      offset -= 1;
  }
  return offset;
}
