import { sortingFns, type Row, type SortingFn } from '@tanstack/react-table';
import { describe, expect, it } from 'vitest';
import { compareNaturalKeys, naturalKey, naturalSortingFn, textSortingFn } from './data-table-sorting';

// The comparators read a row's value, its place in the data, its depth and its children.
function rowOf(value: unknown, index: number): Row<unknown> {
  return { getValue: () => value, index, depth: 0, subRows: [] } as unknown as Row<unknown>;
}

// The rows of the data table benchmark, so that its columns are compared here too.
const TYPES = ['ADT^A01', 'ORU^R01', 'ORM^O01', 'SIU^S12', 'MDM^T02'];
const FACILITIES = ['North Campus', 'South Campus', 'Eastside Clinic', 'Riverside Lab'];
function benchValues(count: number): string[] {
  const values: string[] = [];
  for (let i = 0; i < count; i++) {
    values.push(
      `Interface ${(i * 7919) % 997}`,
      TYPES[i % TYPES.length]!,
      FACILITIES[(i * 31) % FACILITIES.length]!,
      new Date(Date.UTC(2025, 0, 1, 0, 0, (i * 37) % 86_400)).toISOString(),
    );
  }
  return values;
}

// Pieces that exercise digit runs (leading zeros, runs beyond exact doubles and beyond
// the largest double), case, accents, letters whose lower case changes length, other
// scripts' digits, punctuation and spaces.
const PIECES = [
  'a',
  'B',
  'z',
  'Z',
  'é',
  'É',
  'e',
  'ß',
  'İ',
  'ı',
  'Ω',
  '😀',
  ' ',
  '-',
  '_',
  '.',
  '^',
  '0',
  '1',
  '9',
  '10',
  '007',
  '0.5',
  '-3',
  '12345678901234567890',
  '12345678901234567891',
  '9'.repeat(400),
  '٣',
  '½',
  'Feed ',
];

function variedValues(count: number): unknown[] {
  // A fixed linear congruential sequence keeps the sample the same on every run.
  let seed = 42;
  const next = (limit: number) => {
    seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
    return seed % limit;
  };
  const values: unknown[] = [
    null,
    undefined,
    '',
    NaN,
    Infinity,
    -Infinity,
    0,
    -0,
    7,
    10,
    -3,
    1.5,
    1e21,
    true,
    {},
    new Date(0),
    'abc',
    '123',
    'abc123',
    '123abc',
    'a1b',
    'a1',
    'a01',
    'a001',
    'A1',
    'a 1',
    'a1 ',
    ' a1',
  ];
  while (values.length < count) {
    const length = next(6);
    let text = '';
    for (let i = 0; i < length; i++) text += PIECES[next(PIECES.length)];
    values.push(text);
  }
  return values;
}

const sign = (n: number) => Math.sign(n) || 0;

function expectSameSigns(
  expected: SortingFn<unknown>,
  actual: SortingFn<unknown>,
  values: readonly unknown[],
) {
  const rows = values.map((value, index) => rowOf(value, index));
  const mismatches: string[] = [];
  for (const a of rows) {
    for (const b of rows) {
      if (sign(expected(a, b, 'value')) !== sign(actual(a, b, 'value'))) {
        mismatches.push(`${String(a.getValue('value'))} / ${String(b.getValue('value'))}`);
      }
    }
  }
  expect(mismatches).toEqual([]);
}

function sortedBy(sortingFn: SortingFn<unknown>, values: readonly unknown[]): unknown[] {
  const rows = values.map((value, index) => ({ row: rowOf(value, index), index, value }));
  rows.sort((a, b) => sortingFn(a.row, b.row, 'value') || a.index - b.index);
  return rows.map(({ value }) => value);
}

describe('prepared sorting keys', () => {
  it('cut lower-cased text into text runs and digit runs read as numbers', () => {
    expect(naturalKey('Feed 007b')).toEqual(['feed ', 7, 'b']);
    expect(naturalKey('12ab')).toEqual([12, 'ab']);
    expect(naturalKey(null)).toEqual([]);
    expect(naturalKey(NaN)).toEqual([]);
    expect(naturalKey(42)).toEqual([42]);
  });

  it('put a text run before a digit run and a shorter key first', () => {
    expect(compareNaturalKeys(['x'], [1])).toBeLessThan(0);
    expect(compareNaturalKeys(['a', 1], ['a', 1, 'b'])).toBeLessThan(0);
    expect(compareNaturalKeys([7], [7])).toBe(0);
  });
});

describe('prepared comparators agree with TanStack', () => {
  const varied = variedValues(420);

  it('natural order: every pair of a varied sample', () => {
    expectSameSigns(sortingFns.alphanumeric, naturalSortingFn('value', varied.length), varied);
  });

  it('text order: every pair of a varied sample', () => {
    expectSameSigns(sortingFns.text, textSortingFn('value', varied.length), varied);
  });

  it('natural and text order: rows outside the numbered top level, such as children, compare by value', () => {
    // With no room for numbered rows every row takes the path that children take.
    expectSameSigns(sortingFns.alphanumeric, naturalSortingFn('value', 0), varied);
    expectSameSigns(sortingFns.text, textSortingFn('value', 0), varied);
  });

  it('natural and text order: the benchmark rows sort into the same order', () => {
    const values = benchValues(2_500);
    expect(sortedBy(naturalSortingFn('value', values.length), values)).toEqual(
      sortedBy(sortingFns.alphanumeric, values),
    );
    expect(sortedBy(textSortingFn('value', values.length), values)).toEqual(
      sortedBy(sortingFns.text, values),
    );
  });
});
