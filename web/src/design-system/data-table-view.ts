import type { SortingState } from '@tanstack/react-table';
import { compareNaturalKeys, naturalKey } from './data-table-sorting';

/**
 * What the table's own search and sorting need to know of a column: how to read its value
 * from a record and whether it takes part.
 */
export interface ViewColumn<Row> {
  id: string;
  value: (record: Row) => unknown;
  canSort: boolean;
  canSearch: boolean;
}

/** Which records the table shows, in order: their places in the data. */
export type RecordOrder = readonly number[];

function textOf(value: unknown): string | undefined {
  // As TanStack's string filter reads a value: its text, when it has one.
  return value === null || value === undefined ? undefined : String(value);
}

/**
 * The places of the records that contain the search text in any searchable column,
 * compared in lower case, in data order; every record when the search is empty. The same
 * rows as TanStack's automatic global filter.
 */
export function searchRecords<Row>(
  data: readonly Row[],
  columns: readonly ViewColumn<Row>[],
  search: string,
): RecordOrder {
  const searched = columns.filter((column) => column.canSearch);
  if (!search || searched.length === 0) return data.map((_, index) => index);
  const needle = search.toLowerCase();
  const found: number[] = [];
  data.forEach((record, index) => {
    if (searched.some((column) => textOf(column.value(record))?.toLowerCase().includes(needle))) {
      found.push(index);
    }
  });
  return found;
}

/** Whether TanStack would offer a column to its automatic global filter, from the first record. */
export function isSearchableValue(value: unknown): boolean {
  return typeof value === 'string' || typeof value === 'number';
}

type SortKind = 'natural' | 'text' | 'datetime' | 'basic';

const DIGIT_RUNS = /([0-9]+)/gm;

/**
 * The comparator TanStack picks for a column from the records it shows, skipping the first
 * ten as it does: dates by time, text with digits in natural order, other text in lower
 * case, anything else as it stands.
 */
export function sortKindOf(values: Iterable<unknown>): SortKind {
  let isString = false;
  for (const value of values) {
    if (Object.prototype.toString.call(value) === '[object Date]') return 'datetime';
    if (typeof value === 'string') {
      isString = true;
      if (value.split(DIGIT_RUNS).length > 1) return 'natural';
    }
  }
  return isString ? 'text' : 'basic';
}

function comparableText(value: unknown): string {
  if (typeof value === 'number') {
    return Number.isNaN(value) || value === Infinity || value === -Infinity ? '' : String(value);
  }
  return typeof value === 'string' ? value : '';
}

function compareBasic(a: unknown, b: unknown): number {
  // The loose comparisons of TanStack's basic and date orders, kept for mixed values.
  const left = a as number;
  const right = b as number;
  return left === right ? 0 : left > right ? 1 : -1;
}

function compareDates(a: unknown, b: unknown): number {
  const left = a as number;
  const right = b as number;
  return left > right ? 1 : left < right ? -1 : 0;
}

/** Each record's sorting key, prepared once per distinct value, and how keys compare. */
function prepareKeys(
  kind: SortKind,
  values: unknown[],
): { keys: unknown[]; compare: (a: never, b: never) => number } {
  if (kind === 'basic') return { keys: values, compare: compareBasic };
  if (kind === 'datetime') return { keys: values, compare: compareDates };
  const prepare =
    kind === 'natural'
      ? (value: unknown) => naturalKey(value)
      : (value: unknown) => comparableText(value).toLowerCase();
  const byValue = new Map<unknown, unknown>();
  const keys = values.map((value) => {
    let key = byValue.get(value);
    if (key === undefined) {
      key = prepare(value);
      byValue.set(value, key);
    }
    return key;
  });
  return {
    keys,
    compare: (kind === 'natural' ? compareNaturalKeys : compareBasic) as (a: never, b: never) => number,
  };
}

interface PreparedColumn {
  /** The column's value of every record, by the record's place in the data. */
  values: unknown[];
  /** Sorting keys of every record, by comparator kind, prepared on first use. */
  keys: Map<SortKind, { keys: unknown[]; compare: (a: never, b: never) => number }>;
}

/**
 * Sorting keys kept for one data set, by column, so that sorting again (another
 * direction, another column and back) reuses what was prepared before. A new cache is
 * needed whenever the data changes; a new column object gets its own entry.
 */
export class SortKeyCache<Row> {
  private readonly columns = new WeakMap<ViewColumn<Row>, PreparedColumn>();

  constructor(readonly data: readonly Row[]) {}

  prepared(column: ViewColumn<Row>, kind: SortKind) {
    let entry = this.columns.get(column);
    if (!entry) {
      entry = { values: this.data.map((record) => column.value(record)), keys: new Map() };
      this.columns.set(column, entry);
    }
    let prepared = entry.keys.get(kind);
    if (!prepared) {
      prepared = prepareKeys(kind, entry.values);
      entry.keys.set(kind, prepared);
    }
    return { values: entry.values, ...prepared };
  }
}

/**
 * The records in the order of the sorting state, as TanStack's sorted row model gives
 * them: each sorted column in turn with the comparator it would pick, absent values after
 * the others (before them when descending), and data order among equals.
 */
export function sortRecords<Row>(
  data: readonly Row[],
  order: RecordOrder,
  columns: readonly ViewColumn<Row>[],
  sorting: SortingState,
  cache?: SortKeyCache<Row>,
): RecordOrder {
  const keyCache = cache && cache.data === data ? cache : new SortKeyCache(data);
  const byId = new Map(columns.map((column) => [column.id, column]));
  const sorts = sorting.flatMap((entry) => {
    const column = byId.get(entry.id);
    if (!column?.canSort) return [];
    // The comparator follows the records shown, as TanStack's does; the keys are the
    // cache's, prepared once for all of the data.
    const { values: all } = keyCache.prepared(column, 'basic');
    const kind = sortKindOf(order.slice(10).map((index) => all[index]));
    const { values, keys, compare } = keyCache.prepared(column, kind);
    // Keys and values are read by the record's place in the data.
    return [{ desc: Boolean(entry.desc), values, keys, compare }];
  });
  if (sorts.length === 0) return order;
  const places = [...order];
  places.sort((a, b) => {
    for (const { desc, values, keys, compare } of sorts) {
      const isAAbsent = values[a] === undefined;
      const isBAbsent = values[b] === undefined;
      let result = 0;
      if (isAAbsent || isBAbsent) result = isAAbsent && isBAbsent ? 0 : isAAbsent ? 1 : -1;
      if (result === 0) result = compare(keys[a] as never, keys[b] as never);
      if (result !== 0) return desc ? -result : result;
    }
    return a - b;
  });
  return places;
}
