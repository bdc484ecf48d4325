'use client';

import {
  getCoreRowModel,
  useReactTable,
  type ColumnDef,
  type Header,
  type PaginationState,
  type SortingState,
} from '@tanstack/react-table';
import { Search } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Button } from './button';
import { DataTableBody } from './data-table-body';
import { DataTableHeader } from './data-table-header';
import {
  CELL_PADDING,
  fitColumnWidths,
  parseWidth,
  resolveRowId,
  TableRowIds,
  truncationRanks,
  type DataTableColumn,
} from './data-table-model';
import { firstSortDirectionFeature, type ViewMeta } from './data-table-sorting';
import {
  isSearchableValue,
  searchRecords,
  SortKeyCache,
  sortRecords,
  type ViewColumn,
} from './data-table-view';
import { Input } from './input';
import { cn } from './lib/cn';
import type { Density } from './use-density';

export const ROW_NUMBER_COLUMN = '__row_number';

let scrollbarRoom: number | null = null;

/**
 * The width a box's own vertical scrollbar takes, the same for every box of the page, so
 * it is measured once, on a probe of its own outside any table: a probe kept inside each
 * scrolling frame would be laid out, and read, with every change to the table.
 */
function measureScrollbarRoom(): number {
  if (scrollbarRoom !== null) return scrollbarRoom;
  const probe = document.createElement('div');
  probe.setAttribute('aria-hidden', 'true');
  probe.style.cssText =
    'position:absolute;top:0;left:-200px;width:64px;height:64px;overflow-y:scroll;visibility:hidden;pointer-events:none';
  document.body.appendChild(probe);
  scrollbarRoom = probe.offsetWidth - probe.clientWidth;
  probe.remove();
  return scrollbarRoom;
}

const TABLE_FEATURES = [firstSortDirectionFeature];

export interface DataTableProps<Row> {
  data: readonly Row[];
  columns: readonly DataTableColumn<Row>[];
  pageSize?: number;
  filterable?: boolean;
  emptyMessage?: string;
  emptyContent?: ReactNode;
  bodyMaxHeight?: string | number;
  density?: Density;
  zebra?: boolean;
  strongRowDividers?: boolean;
  rowNumbers?: boolean;
  stickyFirstColumn?: boolean;
  truncationOrder?: readonly string[];
  resizable?: boolean;
  /**
   * Keeps the columns inside the visible box: when their widths do not fit, they give
   * way in the truncation order, each down to its `minWidth`, instead of scrolling sideways.
   */
  fitWidth?: boolean;
  onRowSelect?: (row: Row) => void;
  getRowId?: (row: Row, index: number) => string;
  focusedRowId?: string | null;
  onFocusedRowChange?: (id: string, row: Row) => void;
  expandedRowId?: string | null;
  onExpandedRowChange?: (id: string | null, row: Row) => void;
  renderExpandedRow?: (row: Row) => ReactNode;
  onRowOpen?: (row: Row) => void;
  manualDataMode?: boolean;
  headerCase?: 'uppercase' | 'none';
  className?: string;
}

function buildColumns<Row>(
  columns: readonly DataTableColumn<Row>[],
  hasRowNumbers: boolean,
): ColumnDef<Row>[] {
  const defs: ColumnDef<Row>[] = columns.map((column) => ({
    id: column.key,
    accessorFn: (row: Row) => row[column.key],
    header: () => column.header,
    enableSorting: Boolean(column.sortable),
    size: parseWidth(column.width) ?? 150,
  }));
  if (hasRowNumbers) {
    defs.unshift({
      id: ROW_NUMBER_COLUMN,
      header: '#',
      enableSorting: false,
      enableResizing: false,
      enableGlobalFilter: false,
      size: 40,
    });
  }
  return defs;
}

export function DataTable<Row>({
  data,
  columns,
  pageSize = 25,
  filterable = false,
  emptyMessage = 'No data',
  emptyContent,
  bodyMaxHeight,
  density = 'default',
  zebra = false,
  strongRowDividers = false,
  rowNumbers = false,
  stickyFirstColumn = false,
  truncationOrder,
  resizable = false,
  fitWidth = false,
  getRowId,
  manualDataMode = false,
  headerCase = 'uppercase',
  className,
  ...interaction
}: DataTableProps<Row>) {
  const [sorting, setSorting] = useState<SortingState>([]);
  const [globalFilter, setGlobalFilter] = useState('');
  const [pagination, setPagination] = useState<PaginationState>({ pageIndex: 0, pageSize });

  useEffect(() => {
    // Keeping the same state when nothing changes spares the table a second render on mount.
    setPagination((current) =>
      current.pageIndex === 0 && current.pageSize === pageSize ? current : { pageIndex: 0, pageSize },
    );
  }, [pageSize]);

  const columnDefs = useMemo(() => buildColumns(columns, rowNumbers), [columns, rowNumbers]);
  const keys = useMemo(() => columns.map((column) => column.key), [columns]);
  const truncation = useMemo(() => truncationRanks(keys, truncationOrder), [keys, truncationOrder]);
  const byKey = useMemo(() => new Map(columns.map((column) => [column.key as string, column])), [columns]);

  // TanStack builds a row object with dozens of methods for every record it is given,
  // which for thousands of records costs far more than drawing a page. So the table
  // searches, sorts and pages the records itself, in TanStack's own order, and hands
  // TanStack only the records of the page it shows.
  const viewColumns = useMemo(() => {
    const first = data[0];
    return columns.map((column): ViewColumn<Row> => ({
      id: column.key,
      value: (record) => record[column.key],
      canSort: Boolean(column.sortable),
      canSearch: first !== undefined && first !== null && isSearchableValue(first[column.key]),
    }));
  }, [columns, data]);
  const searched = useMemo(
    () => (manualDataMode ? [] : searchRecords(data, viewColumns, globalFilter)),
    [manualDataMode, data, viewColumns, globalFilter],
  );
  // Sorting keys are prepared once per data set and reused by every later sort of it.
  const sortKeys = useMemo(() => new SortKeyCache(data), [data]);
  const ordered = useMemo(
    () => (manualDataMode ? searched : sortRecords(data, searched, viewColumns, sorting, sortKeys)),
    [manualDataMode, data, searched, viewColumns, sorting, sortKeys],
  );
  const pageStart = pagination.pageIndex * pagination.pageSize;
  const pagePlaces = useMemo(
    () => (manualDataMode ? [] : ordered.slice(pageStart, pageStart + pagination.pageSize)),
    [manualDataMode, ordered, pageStart, pagination.pageSize],
  );
  const pageRecords = useMemo(
    () => (manualDataMode ? (data as Row[]) : pagePlaces.map((place) => data[place]!)),
    [manualDataMode, data, pagePlaces],
  );
  // The caller's ids of the page, read when its records change, as TanStack reads them; the
  // table keys its rows by bounded ids of its own and speaks the caller's ids to the caller.
  const [rowIds] = useState(() => new TableRowIds());
  const pageTableIds = useMemo(
    () =>
      rowIds.page(
        pageRecords.map((row, index) =>
          resolveRowId(row, manualDataMode ? index : pagePlaces[index]!, getRowId),
        ),
      ),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [rowIds, pageRecords, pagePlaces, manualDataMode],
  );
  const { focusedRowId, onFocusedRowChange, expandedRowId, onExpandedRowChange, ...rowActions } = interaction;
  const toTableId = (id: string | null | undefined) =>
    id === undefined || id === null ? id : rowIds.tableId(id);

  // TanStack's first sorting direction of a column follows the first record shown before
  // sorting: ascending for text, else descending.
  const firstSearched = manualDataMode ? data[0] : data[searched[0] ?? -1];
  const meta: ViewMeta = {
    firstValue: (columnId) => (firstSearched as Record<string, unknown> | undefined)?.[columnId],
  };

  // TanStack Table keeps its own mutable instance, which the compiler leaves alone.
  // eslint-disable-next-line react-hooks/incompatible-library
  const table = useReactTable<Row>({
    _features: TABLE_FEATURES,
    data: pageRecords,
    rowCount: manualDataMode ? undefined : ordered.length,
    columns: columnDefs,
    state: { sorting, globalFilter, pagination },
    onSortingChange: setSorting,
    onGlobalFilterChange: setGlobalFilter,
    onPaginationChange: setPagination,
    // Row ids fall back to the record's place in all of the data, not on the page.
    getRowId: (_row, index) => pageTableIds[index]!,
    getCoreRowModel: getCoreRowModel(),
    manualSorting: true,
    manualFiltering: true,
    manualPagination: true,
    meta,
    // A refresh of the data keeps the page; a new search starts from the first page.
    autoResetPageIndex: false,
    enableColumnResizing: resizable,
    columnResizeMode: 'onChange',
  });

  const filteredCount = manualDataMode ? data.length : ordered.length;
  const pageCount = Math.max(1, Math.ceil(filteredCount / pagination.pageSize));
  const hasFooter = !manualDataMode && filteredCount > pagination.pageSize;

  useEffect(() => {
    if (pagination.pageIndex > pageCount - 1) {
      setPagination((current) => ({ ...current, pageIndex: pageCount - 1 }));
    }
  }, [pageCount, pagination.pageIndex]);

  // Focusable rows that report selection make the table a grid; rows that also
  // expand make it a tree grid, the one role whose rows may report expansion.
  const isInteractive = Boolean(
    interaction.onRowSelect || interaction.renderExpandedRow || interaction.onRowOpen,
  );
  const tableRole = !isInteractive ? undefined : interaction.renderExpandedRow ? 'treegrid' : 'grid';
  const isFirstSticky = stickyFirstColumn;
  // Stable while its inputs are, so that the body's rows keep their memoized drawing.
  const cellClass = useCallback(
    (columnId: string, isFirst: boolean) => {
      const column = byKey.get(columnId);
      const isNumeric = Boolean(column?.numeric || column?.meta?.numeric);
      return cn(
        CELL_PADDING[density],
        columnId === ROW_NUMBER_COLUMN && 'w-10 text-right text-text-tertiary tabular-nums',
        isNumeric && 'text-right tabular-nums',
        column?.align === 'left' && 'text-left',
        column?.align === 'center' && 'text-center',
        column?.align === 'right' && 'text-right',
        isFirstSticky && isFirst && 'sticky left-0 z-[1]',
      );
    },
    [byKey, density, isFirstSticky],
  );
  const frameRef = useRef<HTMLDivElement>(null);
  const [frameWidth, setFrameWidth] = useState(0);
  const isBounded = bodyMaxHeight !== undefined;
  // Measured before paint, so a table that must give way never shows at its full width.
  // A frame of bounded height fits its columns beside the scrollbar it gets once rows or a
  // peek outgrow it, whether or not that scrollbar shows yet: the engine does not report the
  // frame as resized when its own scrollbar comes and goes, so columns fitted without it
  // would run under it for good. Only a change of the frame's width fits them again: rows
  // and peeks that come and go change its height alone.
  useLayoutEffect(() => {
    const frame = frameRef.current;
    if (!fitWidth || !frame) return;
    const style = getComputedStyle(frame);
    const borders = (parseFloat(style.borderLeftWidth) || 0) + (parseFloat(style.borderRightWidth) || 0);
    const reserve = isBounded ? measureScrollbarRoom() : 0;
    let fittedTo = -1;
    const fit = (outerWidth: number) => {
      if (outerWidth === fittedTo) return;
      fittedTo = outerWidth;
      setFrameWidth(isBounded ? outerWidth - borders - reserve : frame.clientWidth);
    };
    fit(frame.offsetWidth);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => {
      const box = entry?.borderBoxSize?.[0];
      fit(box ? Math.round(box.inlineSize) : frame.offsetWidth);
    });
    observer.observe(frame);
    return () => observer.disconnect();
  }, [fitWidth, isBounded]);
  const columnSizing = table.getState().columnSizing;
  const fitted = useMemo(
    () =>
      fitWidth && frameWidth > 0
        ? fitColumnWidths(
            table.getVisibleLeafColumns().map((column) => ({
              id: column.id,
              size: column.getSize(),
              minSize: byKey.get(column.id)?.minWidth ?? column.getSize(),
            })),
            truncationOrder ?? [...keys].reverse(),
            frameWidth,
          )
        : null,
    // The columns' sizes follow their definitions and the sizes the user dragged them to.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [fitWidth, frameWidth, table, columnDefs, columnSizing, byKey, truncationOrder, keys],
  );

  const hasWidths = resizable || columns.some((column) => column.width);
  const columnStyle = (header: Header<Row, unknown>) => {
    const width = fitted?.get(header.column.id);
    if (width !== undefined) return { width };
    const base =
      hasWidths || header.column.id === ROW_NUMBER_COLUMN ? { width: header.getSize() } : undefined;
    // Unfitted, a column's minimum still holds, so short content such as a badge is never
    // squeezed by the columns beside it.
    const minWidth = byKey.get(header.column.id)?.minWidth;
    return minWidth === undefined ? base : { ...base, minWidth };
  };
  const headerTitle = (columnId: string) => {
    const header = byKey.get(columnId)?.header;
    return typeof header === 'string' && header !== '' ? header : undefined;
  };

  return (
    <div data-slot="data-table" className={cn('flex min-h-0 flex-col gap-2', className)}>
      {filterable && !manualDataMode && (
        <Input
          inputSize="sm"
          type="search"
          placeholder="Search..."
          aria-label="Search"
          leftIcon={<Search aria-hidden size={14} />}
          value={globalFilter}
          onChange={(event) => {
            setGlobalFilter(event.target.value);
            setPagination((current) => ({ ...current, pageIndex: 0 }));
          }}
          className="max-w-xs"
        />
      )}
      <div
        ref={frameRef}
        data-slot="data-table-frame"
        className="min-h-0 overflow-auto rounded-data border border-border-default bg-surface-elevated"
        style={{ maxHeight: bodyMaxHeight }}
      >
        <table role={tableRole} className={cn('w-full border-collapse', hasWidths && 'table-fixed')}>
          <DataTableHeader
            table={table}
            headerCase={headerCase}
            isResizable={resizable}
            isFirstSticky={isFirstSticky}
            cellClass={cellClass}
            columnStyle={columnStyle}
            headerTitle={headerTitle}
          />
          <DataTableBody
            table={table}
            byKey={byKey}
            truncation={truncation}
            density={density}
            zebra={zebra}
            strongRowDividers={strongRowDividers}
            isFirstSticky={isFirstSticky}
            cellClass={cellClass}
            emptyContent={emptyContent ?? emptyMessage}
            {...rowActions}
            focusedRowId={toTableId(focusedRowId)}
            onFocusedRowChange={
              onFocusedRowChange && ((id: string, row: Row) => onFocusedRowChange(rowIds.callerId(id), row))
            }
            expandedRowId={toTableId(expandedRowId)}
            onExpandedRowChange={
              onExpandedRowChange &&
              ((id: string | null, row: Row) =>
                onExpandedRowChange(id === null ? null : rowIds.callerId(id), row))
            }
          />
        </table>
      </div>
      {hasFooter && (
        <div
          data-slot="data-table-footer"
          className="flex items-center justify-between gap-2 text-desktop-xs"
        >
          <span className="text-text-secondary tabular-nums">
            {'Page '}
            {pagination.pageIndex + 1}
            {' of '}
            {pageCount}
          </span>
          <div className="flex gap-2">
            <Button
              variant="secondary"
              size="sm"
              disabled={!table.getCanPreviousPage()}
              onClick={() => table.previousPage()}
            >
              Previous page
            </Button>
            <Button
              variant="secondary"
              size="sm"
              disabled={!table.getCanNextPage()}
              onClick={() => table.nextPage()}
            >
              Next page
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}
