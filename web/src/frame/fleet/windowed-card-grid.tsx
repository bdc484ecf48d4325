'use client';

import { Fragment, useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';

// Tailwind's extra-large and largest breakpoints: two columns, then three.
const TWO_COLUMNS = '(min-width: 80rem)';
const THREE_COLUMNS = '(min-width: 96rem)';
const GAP_PX = 12;
const ESTIMATED_ROW_PX = 200;
// Rows drawn beyond each edge of the viewport, so scrolling and Tab find cards ready.
const OVERSCAN_PX = 600;
// A fleet this small is drawn whole: the cards cost little, and every one stays in the page.
const WINDOWED_FROM_ITEMS = 48;

function columnCount(): number {
  if (typeof window.matchMedia !== 'function') return 1;
  if (window.matchMedia(THREE_COLUMNS).matches) return 3;
  return window.matchMedia(TWO_COLUMNS).matches ? 2 : 1;
}

function useColumnCount(): number {
  return useSyncExternalStore(
    (onChange) => {
      window.addEventListener('resize', onChange);
      return () => window.removeEventListener('resize', onChange);
    },
    columnCount,
    () => 1,
  );
}

function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === 'auto' || overflowY === 'scroll') return parent;
  }
  return null;
}

interface RowRange {
  first: number;
  /** One past the last row. */
  end: number;
}

/**
 * The row ranges to draw: the rows near the viewport, and always the first and the last
 * row, so that Tab and Shift+Tab entering the grid from either side land on a card (its
 * focus scrolls it into view, which brings its neighbours in).
 */
export function rowsToDraw(rowCount: number, near: RowRange): RowRange[] {
  if (rowCount === 0) return [];
  const ranges = [{ first: 0, end: 1 }, near, { first: rowCount - 1, end: rowCount }]
    .map((range) => ({ first: Math.max(0, range.first), end: Math.min(rowCount, range.end) }))
    .filter((range) => range.end > range.first)
    .sort((a, b) => a.first - b.first);
  const merged: RowRange[] = [];
  for (const range of ranges) {
    const last = merged[merged.length - 1];
    if (last && range.first <= last.end) last.end = Math.max(last.end, range.end);
    else merged.push({ ...range });
  }
  return merged;
}

export interface WindowedCardGridProps<Item> {
  items: readonly Item[];
  renderItem: (item: Item) => ReactNode;
}

/**
 * A grid of cards (one column, two from extra-large widths, three from the largest) that
 * draws only the rows near the viewport and stands the others in with space of their
 * height, so a fleet of hundreds costs what a screenful costs.
 */
export function WindowedCardGrid<Item>({ items, renderItem }: WindowedCardGridProps<Item>) {
  const columns = useColumnCount();
  const rowCount = Math.ceil(items.length / columns);
  const rootRef = useRef<HTMLDivElement>(null);
  const [rowPx, setRowPx] = useState(ESTIMATED_ROW_PX);
  const [near, setNear] = useState<RowRange>({ first: 0, end: 4 });

  useEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const scroller = scrollParent(root);
    let frame = 0;
    const update = () => {
      frame = 0;
      const viewTop = scroller ? scroller.getBoundingClientRect().top : 0;
      const viewBottom = scroller ? scroller.getBoundingClientRect().bottom : window.innerHeight;
      const gridTop = root.getBoundingClientRect().top;
      const pitch = rowPx + GAP_PX;
      const first = Math.floor((viewTop - gridTop - OVERSCAN_PX) / pitch);
      const end = Math.ceil((viewBottom - gridTop + OVERSCAN_PX) / pitch);
      setNear((current) => (current.first === first && current.end === end ? current : { first, end }));
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(update);
    };
    update();
    const target: HTMLElement | Window = scroller ?? window;
    target.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      target.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
    };
  }, [rowPx]);

  const ranges =
    items.length < WINDOWED_FROM_ITEMS ? [{ first: 0, end: rowCount }] : rowsToDraw(rowCount, near);

  // The spaces take the height of the drawn rows, measured whenever they are laid out anew.
  useEffect(() => {
    const root = rootRef.current;
    if (!root || typeof ResizeObserver !== 'function') return;
    const observer = new ResizeObserver(() => {
      let height = 0;
      let rows = 0;
      root.querySelectorAll<HTMLElement>('[data-slot="card-rows"]').forEach((block) => {
        height += block.offsetHeight + GAP_PX;
        rows += Number(block.dataset.rows);
      });
      if (rows > 0 && height > 0) {
        const measured = Math.round(height / rows - GAP_PX);
        setRowPx((current) => (Math.abs(measured - current) > 2 ? measured : current));
      }
    });
    observer.observe(root);
    return () => observer.disconnect();
  }, []);

  return (
    <div
      ref={rootRef}
      data-testid="interface-card-grid"
      data-total={items.length}
      className="flex flex-col gap-3"
    >
      {ranges.map((range, index) => {
        const skipped = range.first - (index > 0 ? ranges[index - 1]!.end : 0);
        return (
          <Fragment key={range.first}>
            {skipped > 0 && <div aria-hidden style={{ height: skipped * (rowPx + GAP_PX) - GAP_PX }} />}
            <div
              data-slot="card-rows"
              data-rows={range.end - range.first}
              className="grid grid-cols-1 gap-3 xl:grid-cols-2 2xl:grid-cols-3"
            >
              {items.slice(range.first * columns, range.end * columns).map(renderItem)}
            </div>
          </Fragment>
        );
      })}
    </div>
  );
}
