import type { TableFeature } from '@tanstack/react-table';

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

/** What the table tells its sorting feature about the records it shows. */
export interface ViewMeta {
  /** The value of a column in the first record shown before sorting. */
  firstValue: (columnId: string) => unknown;
}

function isViewMeta(meta: unknown): meta is ViewMeta {
  return typeof meta === 'object' && meta !== null && typeof (meta as ViewMeta).firstValue === 'function';
}

/**
 * TanStack picks a column's first sorting direction from the first row it was given:
 * ascending for text, else descending. The table hands TanStack only the page it shows,
 * so this reads the first record of all the searched records instead, as TanStack would
 * have had it.
 */
export const firstSortDirectionFeature: TableFeature = {
  createColumn: (column, table) => {
    const ownChoice = column.getAutoSortDir;
    column.getAutoSortDir = () => {
      const meta = table.options.meta;
      if (!isViewMeta(meta)) return ownChoice();
      return typeof meta.firstValue(column.id) === 'string' ? 'asc' : 'desc';
    };
  },
};
