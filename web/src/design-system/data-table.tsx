'use client';

import {
  getCoreRowModel,
  getFilteredRowModel,
  getPaginationRowModel,
  getSortedRowModel,
  useReactTable,
  type ColumnDef,
  type Header,
  type PaginationState,
  type SortingState,
} from '@tanstack/react-table';
import { Search } from 'lucide-react';
import { useDeferredValue, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Button } from './button';
import { DataTableBody } from './data-table-body';
import { DataTableHeader } from './data-table-header';
import {
  CELL_PADDING,
  parseWidth,
  resolveRowId,
  truncationRanks,
  type DataTableColumn,
} from './data-table-model';
import { preparedSortingFeature } from './data-table-sorting';
import { Input } from './input';
import { cn } from './lib/cn';
import type { Density } from './use-density';

export const ROW_NUMBER_COLUMN = '__row_number';

const TABLE_FEATURES = [preparedSortingFeature];

// Stands for data that no render has shown yet, so the first render counts as a change.
const NOT_SHOWN: readonly never[] = [];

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

  // TanStack builds a row object for every record, which for thousands of records costs
  // far more than drawing one page. When new data arrives on the first page, unsorted and
  // unsearched, the table shows that page from its own records at once and builds the rest
  // in a background render right after; sorting, searching or paging in the meantime
  // builds them straight away. The page count still comes from all of the data.
  const settledData = useDeferredValue<readonly Row[]>(data, NOT_SHOWN);
  const isFirstPageOnly =
    !manualDataMode &&
    settledData !== data &&
    sorting.length === 0 &&
    !globalFilter &&
    pagination.pageIndex === 0;
  // At least one record, so that TanStack still finds the first record when it picks the
  // first sorting direction of a column.
  const firstPageSize = Math.max(1, pagination.pageSize);
  const tableData = useMemo(
    () => (isFirstPageOnly ? data.slice(0, firstPageSize) : data),
    [data, isFirstPageOnly, firstPageSize],
  );

  const columnDefs = useMemo(() => buildColumns(columns, rowNumbers), [columns, rowNumbers]);
  const keys = useMemo(() => columns.map((column) => column.key), [columns]);
  const truncation = useMemo(() => truncationRanks(keys, truncationOrder), [keys, truncationOrder]);
  const byKey = useMemo(() => new Map(columns.map((column) => [column.key as string, column])), [columns]);

  // TanStack Table keeps its own mutable instance, which the compiler leaves alone.
  // eslint-disable-next-line react-hooks/incompatible-library
  const table = useReactTable<Row>({
    _features: TABLE_FEATURES,
    data: tableData as Row[],
    rowCount: isFirstPageOnly ? data.length : undefined,
    columns: columnDefs,
    state: { sorting, globalFilter, pagination },
    onSortingChange: setSorting,
    onGlobalFilterChange: setGlobalFilter,
    onPaginationChange: setPagination,
    getRowId: (row, index) => resolveRowId(row, index, getRowId),
    getCoreRowModel: getCoreRowModel(),
    ...(manualDataMode
      ? { manualSorting: true, manualFiltering: true, manualPagination: true }
      : {
          getSortedRowModel: getSortedRowModel(),
          getFilteredRowModel: getFilteredRowModel(),
          getPaginationRowModel: getPaginationRowModel(),
        }),
    // A refresh of the data keeps the page; a new search starts from the first page.
    autoResetPageIndex: false,
    enableColumnResizing: resizable,
    columnResizeMode: 'onChange',
  });

  const filteredCount = manualDataMode ? data.length : table.getRowCount();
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
  const cellClass = (columnId: string, isFirst: boolean) => {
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
  };
  const hasWidths = resizable || columns.some((column) => column.width);
  const columnStyle = (header: Header<Row, unknown>) =>
    hasWidths || header.column.id === ROW_NUMBER_COLUMN ? { width: header.getSize() } : undefined;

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
            {...interaction}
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
