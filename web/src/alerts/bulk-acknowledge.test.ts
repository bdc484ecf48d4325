import { describe, expect, it } from 'vitest';
import {
  bulkShortfallMessage,
  bulkTargets,
  remainingSelection,
  selectionCountText,
} from './bulk-acknowledge';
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
    ['all done', ['a', 'b', 'c'], ['a', 'b', 'c'], [], null],
    ['a short answer', ['a', 'b', 'c'], ['a'], ['b', 'c'], 'Acknowledged 1 of 3; the rest stay selected.'],
    ['an empty answer', ['a', 'b', 'c'], [], ['a', 'b', 'c'], 'Acknowledged 0 of 3; the rest stay selected.'],
    [
      'selected cases the view no longer lists',
      ['gone', 'a', 'b', 'also-gone'],
      ['a', 'b'],
      ['gone', 'also-gone'],
      null,
    ],
    [
      'a short answer with unlisted cases selected',
      ['gone', 'a', 'b'],
      ['b'],
      ['gone', 'a'],
      'Acknowledged 1 of 2; the rest stay selected.',
    ],
  ])('keeps selected what %s leaves', (_name, selected, returnedIds, remaining, message) => {
    const returned = listed.filter((c) => returnedIds.includes(c.id));
    expect(remainingSelection(selected, returned)).toEqual(remaining);
    expect(bulkShortfallMessage(bulkTargets(listed, selected), returned)).toBe(message);
  });

  it.each([
    [3, 3, '3 selected'],
    [50, 10, '50 selected · 40 not listed'],
    [2, 0, '2 selected · 2 not listed'],
  ])('counts %i selected with %i listed', (selected, sendable, text) => {
    expect(selectionCountText(selected, sendable)).toBe(text);
  });
});
