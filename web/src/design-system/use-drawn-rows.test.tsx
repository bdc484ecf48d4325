import { render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useDrawnRows } from './use-drawn-rows';

// Records what each observer watches from, in place of the page's layout.
class RecordingIntersectionObserver {
  static roots: (Element | Document | null | undefined)[] = [];
  constructor(_onChange: IntersectionObserverCallback, options?: IntersectionObserverInit) {
    RecordingIntersectionObserver.roots.push(options?.root);
  }
  observe() {}
  unobserve() {}
  disconnect() {}
}

function Rows({ count }: { count: number }) {
  const boxRef = useRef<HTMLDivElement>(null);
  const rows = useDrawnRows({ source: count, initial: [0], rootRef: boxRef });
  return (
    <div ref={boxRef} data-testid="box">
      {Array.from({ length: count }, (_, index) => (
        <div key={index} data-row-index={index} ref={rows.isDrawn(index) ? undefined : rows.pendingRowRef} />
      ))}
    </div>
  );
}

function boxOfHeights(scrollHeight: number, clientHeight: number) {
  vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockReturnValue(scrollHeight);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(clientHeight);
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  RecordingIntersectionObserver.roots = [];
});

describe('useDrawnRows', () => {
  it.each([
    {
      case: 'a box that scrolls its rows watches from the box',
      scrollHeight: 12_000,
      clientHeight: 360,
      isBox: true,
    },
    // Every row lies inside a box as tall as its rows, so the box would report them all near.
    {
      case: 'a box as tall as its rows watches from the viewport',
      scrollHeight: 12_000,
      clientHeight: 12_000,
      isBox: false,
    },
  ])('$case', ({ scrollHeight, clientHeight, isBox }) => {
    vi.stubGlobal('IntersectionObserver', RecordingIntersectionObserver);
    boxOfHeights(scrollHeight, clientHeight);
    const { getByTestId } = render(<Rows count={500} />);
    expect(RecordingIntersectionObserver.roots).toEqual([isBox ? getByTestId('box') : null]);
  });
});
