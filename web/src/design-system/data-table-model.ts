import type { ReactNode } from 'react';
import type { Density } from './use-density';

export interface DataTableColumn<Row> {
  key: keyof Row & string;
  header: ReactNode;
  sortable?: boolean;
  cell?: (value: Row[keyof Row], row: Row) => ReactNode;
  /** Leading number is the width in pixels, as in "120px". */
  width?: string;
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
