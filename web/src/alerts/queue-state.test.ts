import { afterEach, describe, expect, it } from 'vitest';
import {
  DISPLAY_KEY,
  QUEUE_STATE_KEY,
  readVisibleColumns,
  saveQueueState,
  takeQueueState,
} from './queue-state';
import { END_IN_PAST, END_NOT_AFTER_START, windowProblem } from './silence-windows';

afterEach(() => {
  sessionStorage.clear();
  localStorage.clear();
});

describe('the stored queue state', () => {
  it('is read once and then gone', () => {
    saveQueueState({ focusedId: 'c1', selectedIds: ['c1', 'c2'], timeRange: '7d', scrollY: 120 });
    expect(takeQueueState()).toMatchObject({
      focusedId: 'c1',
      selectedIds: ['c1', 'c2'],
      timeRange: '7d',
      scrollY: 120,
    });
    expect(sessionStorage.getItem(QUEUE_STATE_KEY)).toBeNull();
    expect(takeQueueState()).toBeNull();
  });

  it.each([
    ['a time range outside the six', { timeRange: '2d' }, { timeRange: '24h' }],
    [
      'members of the wrong type',
      { focusedId: 4, selectedIds: ['a', 1], scrollY: '9' },
      { focusedId: undefined, selectedIds: undefined, scrollY: undefined },
    ],
  ])('drops %s', (_name, stored, expected) => {
    sessionStorage.setItem(QUEUE_STATE_KEY, JSON.stringify(stored));
    expect(takeQueueState()).toMatchObject(expected);
  });

  it('ignores what does not parse', () => {
    sessionStorage.setItem(QUEUE_STATE_KEY, '{not json');
    expect(takeQueueState()).toBeNull();
    sessionStorage.setItem(QUEUE_STATE_KEY, '[1]');
    expect(takeQueueState()).toBeNull();
  });

  it.each([
    ['["severity","seen"]', ['severity', 'seen']],
    ['["seen","severity"]', ['severity', 'seen']],
    ['["severity","bogus"]', null],
    ['{"a":1}', null],
    ['nope', null],
  ])('reads the visible columns %s', (raw, columns) => {
    localStorage.setItem(DISPLAY_KEY, raw);
    expect(readVisibleColumns()).toEqual(columns);
  });
});

describe('a silence window', () => {
  const now = new Date('2026-03-01T12:00').getTime();
  it.each([
    ['an end equal to the start', '2026-03-01T13:00', '2026-03-01T13:00', END_NOT_AFTER_START],
    ['an end before the start', '2026-03-01T14:00', '2026-03-01T13:00', END_NOT_AFTER_START],
    ['an unreadable bound', '', '2026-03-01T13:00', END_NOT_AFTER_START],
    ['an end already past', '2026-03-01T10:00', '2026-03-01T11:00', END_IN_PAST],
    ['a window ahead', '2026-03-01T11:00', '2026-03-01T13:00', null],
  ])('with %s', (_name, start, end, problem) => {
    expect(windowProblem(start, end, now)).toBe(problem);
  });
});
