import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useRowWindow } from './use-row-window';

const ROW_PX = 37;
const ESTIMATE_PX = 33;

interface Drawn {
  first: number;
  end: number;
  after: number;
}

function List({ rows, drawn }: { rows: readonly string[]; drawn: Drawn[] }) {
  const { scrollRef, first, end, before, after } = useRowWindow({
    source: rows,
    count: rows.length,
    estimate: ESTIMATE_PX,
  });
  drawn.push({ first, end, after });
  return (
    <div ref={scrollRef}>
      <ul style={{ paddingTop: before, paddingBottom: after }}>
        {rows.slice(first, end).map((row, offset) => (
          <li key={row} data-window-row={first + offset}>
            {row}
          </li>
        ))}
      </ul>
    </div>
  );
}

const rowsNamed = (prefix: string, count: number) =>
  Array.from({ length: count }, (_, index) => `${prefix}${index}`);

// How tall row `index` stands when drawn; `last` says it is the last row drawn.
type RowHeight = (index: number, last: boolean) => number;

interface Scrolled {
  /** Where the box scrolled to, kept within its content as a page keeps it. */
  top: number;
  renders: number;
  before: number;
  after: number;
  /** The drawn rows' own heights, laid out one under another. */
  drawnPx: number;
}

/** A list of `count` rows of the given heights in a box `viewPx` tall, scrolled to each of `tops`. */
function scrollThrough(
  count: number,
  rowHeight: RowHeight,
  tops: readonly number[],
  viewPx = 300,
): Scrolled[] {
  // jsdom lays nothing out: a row's height comes from `rowHeight` and its place among its siblings.
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const index = Number(this.dataset.windowRow);
    return {
      height: Number.isNaN(index) ? 0 : rowHeight(index, this.nextElementSibling === null),
    } as DOMRect;
  });
  const drawn: Drawn[] = [];
  const rows = rowsNamed('row', count);
  const { container } = render(<List rows={rows} drawn={drawn} />);
  const box = container.firstElementChild as HTMLDivElement;
  const layout = () => {
    const list = box.firstElementChild as HTMLElement;
    const drawnPx = [...list.children].reduce((sum, row) => sum + row.getBoundingClientRect().height, 0);
    const before = parseFloat(list.style.paddingTop || '0');
    const after = parseFloat(list.style.paddingBottom || '0');
    return { before, after, drawnPx, contentPx: before + drawnPx + after };
  };
  let top = 0;
  Object.defineProperty(box, 'scrollTop', {
    configurable: true,
    get: () => top,
    set: (value: number) => (top = Math.max(0, Math.min(value, layout().contentPx - viewPx))),
  });
  Object.defineProperty(box, 'clientHeight', { configurable: true, get: () => viewPx });
  return tops.map((next) => {
    drawn.length = 0;
    act(() => {
      box.scrollTop = next;
      box.dispatchEvent(new Event('scroll'));
    });
    const { before, after, drawnPx } = layout();
    return { top, renders: drawn.length, before, after, drawnPx };
  });
}

describe('a row window', () => {
  afterEach(() => vi.restoreAllMocks());

  it('assumes the rows of a list that grew are as tall as those it drew, and draws it once', () => {
    // jsdom lays nothing out; every row here stands 37 px tall.
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(
      () => ({ height: ROW_PX }) as DOMRect,
    );
    const drawn: Drawn[] = [];
    const older = rowsNamed('old', 1000);
    const { rerender } = render(<List rows={older} drawn={drawn} />);
    // The first rows drawn are measured, then the window settles on how many fit.
    const settled = drawn.at(-1)!;

    // A batch of new rows goes in front, as hub alerts do.
    drawn.length = 0;
    const grown = rowsNamed('new', 50).concat(older);
    act(() => rerender(<List rows={grown} drawn={drawn} />));
    expect(drawn).toEqual([{ first: 0, end: settled.end, after: (grown.length - settled.end) * ROW_PX }]);
  });

  // Rows whose measured height depends on where they are drawn, as the last row's missing
  // divider does: measuring them must not move the window's edge back and forth for ever.
  const VIEW_PX = 300;
  const COUNT = 150;
  const down = Array.from({ length: 40 }, (_, step) => step * 97);
  const tops = [...down, ...down.slice().reverse(), 0, 5000, 40, 9000, 0];
  it.each<[string, RowHeight]>([
    ['a divider under every row but the last', (_, last) => (last ? 32 : 33)],
    ['a last row far taller than the others', (_, last) => (last ? 140 : 24)],
    ['rows of very different heights', (index, last) => (index % 7 === 0 ? 310 : 19) - (last ? 1 : 0)],
    [
      'heights that differ by a fraction of a pixel',
      (index, last) => (last ? 32.6 : 33.3) + (index % 3) * 0.2,
    ],
  ])('settles on every scroll position with %s', (_, rowHeight) => {
    for (const { top, renders, before, after, drawnPx } of scrollThrough(COUNT, rowHeight, tops, VIEW_PX)) {
      // The drawn rows cover the view down to its foot or the list's end, and measuring
      // them took a few renders at most.
      const covered = before <= top && (before + drawnPx >= top + VIEW_PX || after === 0);
      expect({ top, covered, settled: renders <= 6 }).toEqual({ top, covered: true, settled: true });
    }
  });
});
