import { describe, expect, it } from 'vitest';
import { rowsToDraw } from './windowed-card-grid';

describe('rows the card grid draws', () => {
  it.each([
    [
      'rows near the viewport, with the first and the last',
      100,
      { first: 40, end: 45 },
      [
        [0, 1],
        [40, 45],
        [99, 100],
      ],
    ],
    [
      'a window at the top joins the first row',
      100,
      { first: -3, end: 4 },
      [
        [0, 4],
        [99, 100],
      ],
    ],
    [
      'a window at the bottom joins the last row',
      100,
      { first: 97, end: 104 },
      [
        [0, 1],
        [97, 100],
      ],
    ],
    [
      'a window next to the first row merges with it',
      10,
      { first: 1, end: 3 },
      [
        [0, 3],
        [9, 10],
      ],
    ],
    [
      'a window past the end still keeps both ends',
      10,
      { first: 30, end: 35 },
      [
        [0, 1],
        [9, 10],
      ],
    ],
    ['one row', 1, { first: 0, end: 4 }, [[0, 1]]],
    ['no rows', 0, { first: 0, end: 4 }, []],
  ])('%s', (_case, rowCount, near, expected) => {
    expect(rowsToDraw(rowCount, near).map((range) => [range.first, range.end])).toEqual(expected);
  });
});
