import type { ReactNode } from 'react';
import type { Density } from './use-density';

export interface DataTableColumn<Row> {
  key: keyof Row & string;
  header: ReactNode;
  sortable?: boolean;
  cell?: (value: Row[keyof Row], row: Row) => ReactNode;
  /** Leading number is the width in pixels, as in "120px". */
  width?: string;
  /**
   * With `fitWidth`, the width in pixels this column gives way down to first; without it,
   * the narrowest the column is drawn.
   */
  minWidth?: number;
  align?: 'left' | 'center' | 'right';
  numeric?: boolean;
  meta?: { numeric?: boolean };
}

export const ROW_HEIGHT: Record<Density, string> = {
  dense: 'h-row-dense',
  default: 'h-row-default',
  comfortable: 'h-row-comfortable',
};

export const CELL_PADDING: Record<Density, string> = {
  dense: 'px-2 text-[11px] leading-4',
  default: 'px-3 text-desktop-sm',
  comfortable: 'px-4 text-desktop-sm',
};

export function parseWidth(width: string | undefined): number | undefined {
  if (!width) return undefined;
  const match = /^\s*(\d+(?:\.\d+)?)/.exec(width);
  return match ? Number(match[1]) : undefined;
}

/**
 * The order in which columns give up space: `truncationOrder`, or else the keys in
 * reverse. The last key of the order is protected and never truncates.
 */
export function truncationRanks(keys: readonly string[], truncationOrder?: readonly string[]) {
  const order = truncationOrder ?? [...keys].reverse();
  const protectedKey = order[order.length - 1];
  const rank = (key: string): number | undefined => {
    const index = order.indexOf(key);
    return index < 0 ? undefined : index;
  };
  return { rank, isProtected: (key: string) => key === protectedKey };
}

function hasOwnId(row: unknown): row is { id: string | number } {
  if (typeof row !== 'object' || row === null || !('id' in row)) return false;
  const { id } = row as { id: unknown };
  return typeof id === 'string' || typeof id === 'number';
}

/**
 * The row's id: the caller's `getRowId`, else the record's own `id`, else its index.
 * Keying by the record keeps focus and expansion with it when the data refreshes.
 */
export function resolveRowId<Row>(
  row: Row,
  index: number,
  getRowId?: (row: Row, index: number) => string,
): string {
  if (getRowId) return getRowId(row, index);
  if (hasOwnId(row)) return String(row.id);
  return String(index);
}

/** Row ids up to this many UTF-16 units are the table's own ids as they are. */
export const TABLE_ROW_ID_KEPT = 256;

// How many units of a long id its hash reads, spread over all of it.
const HASHED_UNITS = 4096;

/**
 * A 53-bit hash, in base 36, of `text`'s units: all of them up to `HASHED_UNITS`, else as
 * many spread evenly over it and its last ones, since an id of a megabyte read whole costs
 * milliseconds at each table that shows it.
 */
function idHash(text: string): string {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  const step = Math.max(1, Math.floor(text.length / HASHED_UNITS));
  const mix = (unit: number) => {
    h1 = Math.imul(h1 ^ unit, 2654435761);
    h2 = Math.imul(h2 ^ unit, 1597334677);
  };
  for (let index = 0; index < text.length; index += step) mix(text.charCodeAt(index));
  for (let index = Math.max(0, text.length - TABLE_ROW_ID_KEPT); index < text.length; index += 1) {
    mix(text.charCodeAt(index));
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

/**
 * The id a table keys a row by, in its row model, its React keys and the row's
 * `data-cv-row-id`: the caller's id when it is short, else its beginning, its length and a
 * hash of it. Ids come from the Bridge's names: keyed whole, a name of a megabyte costs the
 * table a second and the page an attribute of megabytes. A shortened id is always longer
 * than any id kept as it is, so the two kinds never meet; two long ids the hash does not
 * tell apart on one page are told apart by `TableRowIds`.
 */
export function tableRowId(callerId: string): string {
  if (callerId.length <= TABLE_ROW_ID_KEPT) return callerId;
  return `${callerId.slice(0, TABLE_ROW_ID_KEPT)}\u2026${callerId.length}.${idHash(callerId)}`;
}

/**
 * One table's ids, mapped both ways for the page it shows. Long ids are found again by
 * comparing them, since keying a map by one would read all of it to hash it.
 */
export class TableRowIds {
  private callerIds: readonly string[] = [];
  private tableIds: readonly string[] = [];

  /** The table's ids of the page's caller ids, in their order, each once. */
  page(callerIds: readonly string[]): readonly string[] {
    const taken = new Set<string>();
    const tableIds = callerIds.map((callerId, index) => {
      if (callerId.length <= TABLE_ROW_ID_KEPT) return callerId;
      let tableId = this.callerIds[index] === callerId ? this.tableIds[index]! : this.tableId(callerId);
      for (let repeat = 2; taken.has(tableId); repeat += 1) tableId = `${tableRowId(callerId)}#${repeat}`;
      taken.add(tableId);
      return tableId;
    });
    this.callerIds = callerIds;
    this.tableIds = tableIds;
    return tableIds;
  }

  /** The table's id of a caller's id, on the page or not. */
  tableId(callerId: string): string {
    if (callerId.length <= TABLE_ROW_ID_KEPT) return callerId;
    const index = this.callerIds.indexOf(callerId);
    return index < 0 ? tableRowId(callerId) : this.tableIds[index]!;
  }

  /** The caller's id of a row on the page. */
  callerId(tableId: string): string {
    const index = this.tableIds.indexOf(tableId);
    return index < 0 ? tableId : this.callerIds[index]!;
  }
}

/** The id the arrow keys move to within the page, clamped at its ends. */
export function nextRowId(pageIds: readonly string[], fromId: string, direction: 1 | -1): string | undefined {
  const index = pageIds.indexOf(fromId);
  if (index < 0) return undefined;
  const target = Math.min(pageIds.length - 1, Math.max(0, index + direction));
  return pageIds[target];
}

export function isEmptyValue(value: unknown): boolean {
  return value === null || value === undefined;
}

/** The narrowest a column is squeezed to when even its own minimum does not fit. */
export const FIT_FLOOR_PX = 40;

export interface FitColumn {
  id: string;
  /** The width the column asks for (its own, or as the user resized it). */
  size: number;
  /** The width it gives way down to before the next column in the order gives any. */
  minSize: number;
}

/**
 * Column widths that fit `available` pixels: columns give up space in `order` (the
 * truncation order), each down to its minimum before the next one gives any; when the
 * minimums still do not fit, every column but the protected one (the order's last) is
 * squeezed in proportion, down to a floor. Widths are left as asked when they fit.
 */
export function fitColumnWidths(
  columns: readonly FitColumn[],
  order: readonly string[],
  available: number,
): Map<string, number> {
  const widths = new Map(columns.map((column) => [column.id, column.size]));
  let excess = columns.reduce((sum, column) => sum + column.size, 0) - available;
  if (!(available > 0) || excess <= 0) return widths;
  const protectedId = order[order.length - 1];
  const byId = new Map(columns.map((column) => [column.id, column]));
  const givers = [
    ...order.filter((id) => id !== protectedId && byId.has(id)),
    ...columns.map((column) => column.id).filter((id) => id !== protectedId && !order.includes(id)),
  ];
  for (const id of givers) {
    const column = byId.get(id)!;
    const take = Math.min(excess, Math.max(0, column.size - Math.min(column.minSize, column.size)));
    widths.set(id, column.size - take);
    excess -= take;
    if (excess <= 0) return widths;
  }
  const room = givers.reduce((sum, id) => sum + Math.max(0, widths.get(id)! - FIT_FLOOR_PX), 0);
  if (room <= 0) return widths;
  const share = Math.min(1, excess / room);
  for (const id of givers) {
    const width = widths.get(id)!;
    widths.set(id, Math.floor(width - Math.max(0, width - FIT_FLOOR_PX) * share));
  }
  return widths;
}
