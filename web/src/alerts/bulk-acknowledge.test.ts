import { describe, expect, it } from 'vitest';
import { bulkOutcome, bulkTargets } from './bulk-acknowledge';
import { alertCase } from './fixtures/alert-cases';

const listed = [
  alertCase({ id: 'a', version: 1 }),
  alertCase({ id: 'b', version: 'v2' }),
  alertCase({ id: 'c', version: 3 }),
];

describe('bulk acknowledge', () => {
  it('targets only listed, selected cases, each with its own version', () => {
    expect(bulkTargets(listed, ['c', 'gone', 'a'])).toEqual([
      { id: 'a', expectedVersion: 1 },
      { id: 'c', expectedVersion: 3 },
    ]);
    expect(bulkTargets(listed, ['gone'])).toEqual([]);
  });

  it.each([
    ['all done', ['a', 'b', 'c'], [], null],
    ['a short answer', ['a'], ['b', 'c'], 'Acknowledged 1 of 3; the rest stay selected.'],
    ['an empty answer', [], ['a', 'b', 'c'], 'Acknowledged 0 of 3; the rest stay selected.'],
  ])('%s', (_name, returnedIds, remaining, message) => {
    const returned = listed.filter((c) => returnedIds.includes(c.id));
    expect(bulkOutcome(bulkTargets(listed, ['a', 'b', 'c']), returned)).toEqual({ remaining, message });
  });
});
