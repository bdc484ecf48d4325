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
});
