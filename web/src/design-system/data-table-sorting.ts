import { sortingFns, type Row, type RowData, type SortingFn, type TableFeature } from '@tanstack/react-table';

/**
 * A text value prepared once for natural comparison: its lower-cased text cut into runs
 * of digits, kept as the numbers they spell, and the runs of other characters between them.
 */
export type NaturalKey = readonly (string | number)[];

const DIGIT_RUNS = /([0-9]+)/;

// TanStack's conversion of a cell value to text for comparison: numbers other than NaN
// and the infinities become their text, strings stay, everything else is empty.
function comparableText(value: unknown): string {
  if (typeof value === 'number') {
    return Number.isNaN(value) || value === Infinity || value === -Infinity ? '' : String(value);
  }
  return typeof value === 'string' ? value : '';
}

export function naturalKey(value: unknown): NaturalKey {
  const parts = comparableText(value).toLowerCase().split(DIGIT_RUNS);
  const key: (string | number)[] = [];
  for (let i = 0; i < parts.length; i++) {
    const part = parts[i]!;
    if (part === '') continue;
    // Splitting on a captured group puts the digit runs at the odd places. They are
    // read with parseInt so that leading zeros and very long runs compare as before.
    key.push(i % 2 === 1 ? parseInt(part, 10) : part);
  }
  return key;
}

/**
 * The order of TanStack's alphanumeric sorting, on prepared keys: text runs compare by
 * code unit, digit runs by value, a text run comes before a digit run at the same place,
 * and when one key runs out first the shorter remainder comes first.
 */
export function compareNaturalKeys(a: NaturalKey, b: NaturalKey): number {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; i++) {
    const left = a[i]!;
    const right = b[i]!;
    const isLeftText = typeof left === 'string';
    const isRightText = typeof right === 'string';
    if (isLeftText !== isRightText) return isLeftText ? -1 : 1;
    if (left > right) return 1;
    if (right > left) return -1;
  }
  return a.length - b.length;
}

function lowerCaseText(value: unknown): string {
  return comparableText(value).toLowerCase();
}

function compareBasic(a: string, b: string): number {
  return a === b ? 0 : a > b ? 1 : -1;
}

/**
 * A comparator that prepares each distinct cell value once instead of on every
 * comparison. A new one is made for every sorting pass, so its caches live only as long
 * as that pass and never hold on to values of data that has gone.
 */
function keyedSortingFn<TData extends RowData, Key>(
  prepare: (value: unknown) => Key,
  compare: (a: Key, b: Key) => number,
  sortedColumnId: string,
  rowCount: number,
): SortingFn<TData> {
  const byValue = new Map<unknown, Key>();
  const keyOfValue = (value: unknown): Key => {
    let key = byValue.get(value);
    if (key === undefined) {
      key = prepare(value);
      byValue.set(value, key);
    }
    return key;
  };
  // Top-level rows without children are numbered by their place in the data, so their
  // keys can sit in an array, which is cheaper to read than the map on every comparison.
  const byIndex = new Array<Key | undefined>(rowCount).fill(undefined);
  const keyOfRow = (row: Row<TData>, columnId: string): Key => {
    if (columnId !== sortedColumnId || row.depth !== 0 || row.subRows.length > 0 || row.index >= rowCount) {
      return keyOfValue(row.getValue(columnId));
    }
    let key = byIndex[row.index];
    if (key === undefined) {
      key = keyOfValue(row.getValue(columnId));
      byIndex[row.index] = key;
    }
    return key;
  };
  return (rowA: Row<TData>, rowB: Row<TData>, columnId: string) =>
    compare(keyOfRow(rowA, columnId), keyOfRow(rowB, columnId));
}

/** The same order as TanStack's `alphanumeric` sorting function. */
export function naturalSortingFn<TData extends RowData>(columnId: string, rowCount = 0): SortingFn<TData> {
  return keyedSortingFn<TData, NaturalKey>(naturalKey, compareNaturalKeys, columnId, rowCount);
}

/** The same order as TanStack's `text` sorting function. */
export function textSortingFn<TData extends RowData>(columnId: string, rowCount = 0): SortingFn<TData> {
  return keyedSortingFn<TData, string>(lowerCaseText, compareBasic, columnId, rowCount);
}

/**
 * Leaves the choice of comparator to TanStack (which looks at the column's values) and
 * swaps its two text comparators for ones that give the same order from keys prepared
 * once per value. TanStack's own versions split and lower-case both values on every
 * comparison, which made sorting a large table slow.
 */
export const preparedSortingFeature: TableFeature = {
  createColumn: (column, table) => {
    const chooseSortingFn = column.getSortingFn;
    column.getSortingFn = () => {
      const chosen = chooseSortingFn();
      const rowCount = table.getCoreRowModel().rows.length;
      if (chosen === sortingFns.alphanumeric) return naturalSortingFn(column.id, rowCount);
      if (chosen === sortingFns.text) return textSortingFn(column.id, rowCount);
      return chosen;
    };
  },
};
