import {
  createTable,
  getCoreRowModel,
  getFilteredRowModel,
  getSortedRowModel,
  type SortingState,
} from '@tanstack/react-table';
import { describe, expect, it } from 'vitest';
import { compareNaturalKeys, naturalKey } from './data-table-sorting';
import { isSearchableValue, searchRecords, sortRecords, type ViewColumn } from './data-table-view';

interface Sample {
  value: unknown;
  other: unknown;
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

const COLUMN_IDS = ['value', 'other'] as const;

// The order and rows TanStack's own sorted and filtered row models give.
function tanstackOrder(data: Sample[], sorting: SortingState, search = ''): number[] {
  const table = createTable<Sample>({
    data,
    columns: COLUMN_IDS.map((id) => ({ id, accessorFn: (record: Sample) => record[id] })),
    state: { sorting, globalFilter: search, columnPinning: {}, columnVisibility: {}, columnOrder: [] },
    onStateChange: () => {},
    renderFallbackValue: null,
    getCoreRowModel: getCoreRowModel(),
    getFilteredRowModel: getFilteredRowModel(),
    getSortedRowModel: getSortedRowModel(),
  });
  return table.getSortedRowModel().rows.map((row) => row.index);
}

function viewOrder(data: Sample[], sorting: SortingState, search = ''): readonly number[] {
  const columns: ViewColumn<Sample>[] = COLUMN_IDS.map((id) => ({
    id,
    value: (record) => record[id],
    canSort: true,
    canSearch: data[0] !== undefined && isSearchableValue(data[0][id]),
  }));
  return sortRecords(data, searchRecords(data, columns, search), columns, sorting);
}

const samples = (values: readonly unknown[], others: readonly unknown[] = []): Sample[] =>
  values.map((value, i) => ({ value, other: others[i % Math.max(1, others.length)] ?? i % 3 }));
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

describe('the table view agrees with TanStack', () => {
  const varied = variedValues(420);
  const texts = benchValues(300);
  const words = [
    'beta',
    'Alpha',
    'alpha',
    'Beta',
    'gamma',
    'ALPHA',
    'delta',
    'Écho',
    'echo',
    'zulu',
    'Delta',
    'x',
  ];
  const numbers = [3, 1, undefined, 7, 1, -2, null, 10, 0, 3, 5, 8, undefined, 2];
  const dates = Array.from({ length: 14 }, (_, i) => new Date(Date.UTC(2025, 0, 1 + ((i * 5) % 11))));

  it.each([
    ['varied values with digits (natural order), ascending', samples(varied), [{ id: 'value', desc: false }]],
    ['varied values with digits (natural order), descending', samples(varied), [{ id: 'value', desc: true }]],
    ['the benchmark rows', samples(texts), [{ id: 'value', desc: false }]],
    ['text without digits (lower-cased order)', samples(words), [{ id: 'value', desc: false }]],
    ['numbers with absent values, descending', samples(numbers), [{ id: 'value', desc: true }]],
    ['dates', samples(dates), [{ id: 'value', desc: false }]],
    [
      'two columns, the second breaking ties',
      samples(numbers, ['b', 'a', 'c']),
      [
        { id: 'value', desc: false },
        { id: 'other', desc: true },
      ],
    ],
  ])('sorts in the same order: %s', (_case, data, sorting) => {
    expect(viewOrder(data, sorting)).toEqual(tanstackOrder(data, sorting));
  });

  it.each([
    ['text', samples(texts), 'north'],
    ['case and digits', samples(texts), 'ORU^R01'],
    ['numbers in a second column', samples(words, [10, 21, 3]), '1'],
    ['nothing found', samples(words), 'omega'],
  ])('searches the same rows: %s', (_case, data, search) => {
    expect(viewOrder(data, [], search)).toEqual(tanstackOrder(data, [], search));
    expect(viewOrder(data, [{ id: 'value', desc: true }], search)).toEqual(
      tanstackOrder(data, [{ id: 'value', desc: true }], search),
    );
  });
});
