import { describe, expect, it } from 'vitest';
import {
  bulkShortfallMessage,
  bulkTargets,
  isEveryListedSelected,
  remainingSelection,
  selectionCountText,
  withListedSelected,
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

describe('the page select-all', () => {
  it.each([
    ['an empty selection', [], ['a', 'b', 'c']],
    ['cases a filter hides', ['gone', 'also-gone', 'b'], ['gone', 'also-gone', 'b', 'a', 'c']],
    ['as many hidden cases as are listed', ['x', 'y', 'z'], ['x', 'y', 'z', 'a', 'b', 'c']],
    ['every listed case already', ['c', 'gone', 'a', 'b'], ['c', 'gone', 'a', 'b']],
  ])('adds the listed cases to %s, and a second press changes nothing', (_what, selected, after) => {
    expect(isEveryListedSelected(selected, listed)).toBe(
      after === selected || after.length === selected.length,
    );
    const once = withListedSelected(selected, listed);
    expect(once).toEqual(after);
    expect(isEveryListedSelected(once, listed)).toBe(true);
    expect(withListedSelected(once, listed)).toBe(once);
  });
});
