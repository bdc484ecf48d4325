import { act, render, screen } from '@testing-library/react';
import type { ReactElement } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useNorvStore } from '@/client-core';
import { alertItem } from '@/test-support';
import { LiveAlertTail } from './live-alert-tail';
import { RecentEvents } from './recent-events';

vi.mock('next/navigation', () => ({ usePathname: () => '/', useRouter: () => ({ push: vi.fn() }) }));

const NOW = Date.parse('2026-03-01T12:00:00Z');
const secondsAgo = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();
const alertsNamed = (prefix: string, count: number, newestSecondsAgo: number) =>
  Array.from({ length: count }, (_, index) =>
    alertItem(`${prefix}${index}`, secondsAgo(newestSecondsAgo + index)),
  );

// Rows stand as tall as each list assumes before measuring, so the list's full height is known.
const TAIL_ROW_PX = 33;
const EVENT_ROW_PX = 31;
const VIEW_PX = 240;
const COUNT = 300;

const LISTS: [string, () => ReactElement, string, number][] = [
  ['the live alert tail', () => <LiveAlertTail />, 'live-alert-tail-scroll', TAIL_ROW_PX],
  ['the recent events', () => <RecentEvents />, 'recent-events-scroll', EVENT_ROW_PX],
];

/** A list's box in a page that lays rows out `rowPx` tall, one under another, in a view VIEW_PX tall. */
function mount(list: () => ReactElement, boxId: string, rowPx: number) {
  // jsdom lays nothing out: every drawn row stands rowPx tall.
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    return { height: this.dataset.windowRow === undefined ? 0 : rowPx } as DOMRect;
  });
  const view = render(list());
  const box = screen.getByTestId(boxId);
  let top = 0;
  Object.defineProperty(box, 'scrollTop', {
    configurable: true,
    get: () => top,
    set: (value: number) => (top = Math.max(0, Math.min(value, laidOutPx() - VIEW_PX))),
  });
  Object.defineProperty(box, 'clientHeight', { configurable: true, get: () => VIEW_PX });
  const scrollTo = (next: number) =>
    act(() => {
      box.scrollTop = next;
      box.dispatchEvent(new Event('scroll'));
    });
  // The height the list lays out: the space left above, between and below the drawn rows, and the rows.
  const laidOutPx = () => {
    const list = box.querySelector('ul') as HTMLElement;
    const rows = [...list.children] as HTMLElement[];
    return (
      parseFloat(list.style.paddingTop || '0') +
      parseFloat(list.style.paddingBottom || '0') +
      rows.reduce((sum, row) => sum + parseFloat(row.style.marginTop || '0') + rowPx, 0)
    );
  };
  const rowLink = (index: number) =>
    box.querySelector<HTMLElement>(`[data-window-row="${index}"] a`) as HTMLElement;
  return { ...view, box, scrollTo, laidOutPx, rowLink };
}

beforeEach(() => {
  useNorvStore.setState({ alerts: alertsNamed('a', COUNT, 0), auditLog: [], interfaces: [] });
});

describe('a focused row of a dock list', () => {
  // Where the focus starts, and the scroll positions (as parts of the list's height) the keys
  // move the box through.
  const MOVES: [string, number, number[]][] = [
    ['paging down to the end', 2, [0.03, 0.06, 0.09, 0.2, 1]],
    ['jumping to the end and back home', 0, [1, 0, 1]],
    ['paging up from the end', COUNT - 3, [0.97, 0.94, 0.5, 0]],
  ];

  describe.each(LISTS)('in %s', (_, list, boxId, rowPx) => {
    it.each(MOVES)('stays in the page and keeps the focus while %s', (_, focusedIndex, fractions) => {
      const { box, scrollTo, laidOutPx, rowLink } = mount(list, boxId, rowPx);
      const tops = fractions.map((fraction) => Math.round(fraction * COUNT * rowPx));
      if (focusedIndex > 0) scrollTo(focusedIndex * rowPx - VIEW_PX / 2);
      const focused = rowLink(focusedIndex);
      act(() => focused.focus());
      expect(document.activeElement).toBe(focused);

      for (const top of tops) {
        scrollTo(top);
        expect({ top, inPage: box.contains(focused), focused: document.activeElement === focused }).toEqual({
          top,
          inPage: true,
          focused: true,
        });
        // The focused row keeps its place: the list is as tall as all its rows.
        expect(laidOutPx()).toBe(COUNT * rowPx);
      }
    });
  });

  it('follows its alert when newer alerts arrive in front of it, and is let go when the focus leaves', async () => {
    const { box, scrollTo, laidOutPx, rowLink } = mount(
      () => <LiveAlertTail />,
      'live-alert-tail-scroll',
      TAIL_ROW_PX,
    );
    const focused = rowLink(1);
    act(() => focused.focus());
    scrollTo(COUNT * TAIL_ROW_PX);
    act(() =>
      useNorvStore.setState({ alerts: [...alertsNamed('b', 5, -10), ...useNorvStore.getState().alerts] }),
    );
    scrollTo((COUNT / 2) * TAIL_ROW_PX);
    expect(document.activeElement).toBe(focused);
    expect(focused.closest('li')?.dataset.windowRow).toBe('6');
    expect(box.contains(focused)).toBe(true);
    expect(laidOutPx()).toBe((COUNT + 5) * TAIL_ROW_PX);

    // Once the focus has left, the row far from the view is no longer drawn.
    await act(async () => focused.blur());
    expect(box.contains(focused)).toBe(false);
  });
});
