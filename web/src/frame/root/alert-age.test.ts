import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AlertItem } from '@/client-core';
import { alertItem } from '@/test-support';
import { byNewest, byNewestSince } from './alert-age';

const NOW = Date.parse('2026-03-01T12:00:00Z');
const at = (id: string, minutesAgo: number) =>
  alertItem(id, new Date(NOW - minutesAgo * 60_000).toISOString());
const EARLIER = [at('e1', 10), at('e2', 20), at('e3', 30)];

describe('putting a list that grew in front newest first', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each<[string, readonly AlertItem[], readonly AlertItem[]]>([
    ['a batch in order before a list in order', EARLIER, [at('n2', 1), at('n1', 2), ...EARLIER]],
    ['a batch older than the list it joins', EARLIER, [at('n1', 40), ...EARLIER]],
    ['a batch out of order', EARLIER, [at('n1', 2), at('n2', 1), ...EARLIER]],
    ['a list that replaced the last one', EARLIER, [at('n1', 1), EARLIER[1]!, EARLIER[0]!]],
    ['a shorter list', EARLIER, EARLIER.slice(1)],
    [
      'a batch before a list that was out of order',
      [...EARLIER].reverse(),
      [at('n1', 1), ...[...EARLIER].reverse()],
    ],
  ])('orders %s as a whole sort would', (_, earlier, items) => {
    const last = byNewestSince(earlier, null);
    expect(last.rows).toEqual(byNewest(earlier));
    expect(byNewestSince(items, last).rows).toEqual(byNewest(items));
  });

  it("reads only the new items' times when a batch in order joins a list in order", () => {
    const earlier = Array.from({ length: 1000 }, (_, index) => at(`e${index}`, 10 + index));
    const last = byNewestSince(earlier, null);
    const items = [at('n2', 1), at('n1', 2), ...earlier];
    const parse = vi.spyOn(Date, 'parse');
    const next = byNewestSince(items, last);
    expect(next.rows).toBe(items);
    // The two new ones and the first of the list they join.
    expect(parse).toHaveBeenCalledTimes(3);
  });
});
