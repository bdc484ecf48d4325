'use client';

import type { Column, Row as TableRow, Table } from '@tanstack/react-table';
import {
  Fragment,
  memo,
  useCallback,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
  type ReactNode,
} from 'react';
import {
  isEmptyValue,
  nextRowId,
  ROW_HEIGHT,
  type DataTableColumn,
  type truncationRanks,
} from './data-table-model';
import { boundedWords } from './bridge-text';
import { cn } from './lib/cn';
import type { Density } from './use-density';

const ROW_NUMBER_COLUMN = '__row_number';
const INNER_CONTROLS = 'input, textarea, select, button, a, [role="checkbox"]';

/** How the body's rows are laid out and marked, the same for every row. */
interface RowLayoutProps<Row> {
  byKey: Map<string, DataTableColumn<Row>>;
  truncation: ReturnType<typeof truncationRanks>;
  density: Density;
  zebra: boolean;
  strongRowDividers: boolean;
  isFirstSticky: boolean;
  cellClass: (columnId: string, isFirst: boolean) => string;
}

interface DataTableBodyProps<Row> extends RowLayoutProps<Row> {
  table: Table<Row>;
  emptyContent: ReactNode;
  onRowSelect?: (row: Row) => void;
  focusedRowId?: string | null;
  onFocusedRowChange?: (id: string, row: Row) => void;
  expandedRowId?: string | null;
  onExpandedRowChange?: (id: string | null, row: Row) => void;
  renderExpandedRow?: (row: Row) => ReactNode;
  onRowOpen?: (row: Row) => void;
}

function isFromInnerControl(target: EventTarget, row: Element): boolean {
  if (target === row || !(target instanceof Element)) return false;
  const control = target.closest(INNER_CONTROLS);
  return control !== null && row.contains(control);
}

function findRowElement(container: HTMLElement | null, id: string): HTMLElement | undefined {
  const rows = container?.querySelectorAll<HTMLElement>('[data-cv-row-id]') ?? [];
  return Array.from(rows).find((row) => row.dataset.cvRowId === id);
}

function focusRowElement(container: HTMLElement | null, id: string) {
  const focus = (target: HTMLElement) => {
    target.focus();
    target.scrollIntoView({ block: 'nearest' });
  };
  // A row already on the page takes the focus at once; a new one after the next render.
  const present = findRowElement(container, id);
  if (present) {
    focus(present);
    return;
  }
  window.requestAnimationFrame(() => {
    const target = findRowElement(container, id);
    if (target) focus(target);
  });
}

export function DataTableBody<Row>(props: DataTableBodyProps<Row>) {
  const { table, byKey, truncation, density, zebra, strongRowDividers, isFirstSticky, cellClass } = props;
  const { onRowSelect, onFocusedRowChange, onExpandedRowChange, renderExpandedRow, onRowOpen } = props;
  const [ownFocusedId, setOwnFocusedId] = useState<string | null>(null);
  const [ownExpandedId, setOwnExpandedId] = useState<string | null>(null);
  const focusedId = props.focusedRowId !== undefined ? props.focusedRowId : ownFocusedId;
  const expandedId = props.expandedRowId !== undefined ? props.expandedRowId : ownExpandedId;
  const isInteractive = Boolean(onRowSelect || renderExpandedRow || onRowOpen);
  const canExpand = Boolean(renderExpandedRow || onExpandedRowChange);

  const rows = table.getRowModel().rows;
  const pageIds = rows.map((row) => row.id);
  const columnCount = table.getVisibleLeafColumns().length;

  const focusRow = (row: TableRow<Row>) => {
    setOwnFocusedId(row.id);
    onFocusedRowChange?.(row.id, row.original);
  };
  const setExpanded = (id: string | null, row: TableRow<Row>) => {
    setOwnExpandedId(id);
    onExpandedRowChange?.(id, row.original);
  };
  const toggleExpansion = (row: TableRow<Row>) => {
    if (canExpand) setExpanded(expandedId === row.id ? null : row.id, row);
  };
  const activate = (row: TableRow<Row>) => {
    focusRow(row);
    onRowSelect?.(row.original);
    toggleExpansion(row);
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLTableRowElement>, row: TableRow<Row>) => {
    const isFromControl = isFromInnerControl(event.target, event.currentTarget);
    switch (event.key) {
      case 'Enter':
        if (isFromControl) return;
        event.preventDefault();
        if (onRowOpen) onRowOpen(row.original);
        else activate(row);
        return;
      case ' ':
        if (isFromControl) return;
        event.preventDefault();
        focusRow(row);
        toggleExpansion(row);
        return;
      case 'Escape':
        if (expandedId === row.id) {
          event.preventDefault();
          setExpanded(null, row);
        }
        return;
      case 'ArrowDown':
      case 'ArrowUp': {
        event.preventDefault();
        const fromId = focusedId !== null && pageIds.includes(focusedId) ? focusedId : row.id;
        const targetId = nextRowId(pageIds, fromId, event.key === 'ArrowDown' ? 1 : -1);
        const target = rows.find((candidate) => candidate.id === targetId);
        if (!target) return;
        focusRow(target);
        if (expandedId === fromId && target.id !== fromId) setExpanded(target.id, target);
        focusRowElement(event.currentTarget.closest('tbody'), target.id);
        return;
      }
    }
  };

  // The rows call these through a ref, so that each row keeps the same handlers from
  // render to render and only the rows whose own inputs changed are drawn again.
  const latest = useRef({ rows, activate, handleKeyDown });
  useLayoutEffect(() => {
    latest.current = { rows, activate, handleKeyDown };
  });
  const handleRowClick = useCallback((event: MouseEvent<HTMLTableRowElement>, id: string) => {
    // A control inside the row (a selection box, a link) acts on its own.
    if (isFromInnerControl(event.target, event.currentTarget)) return;
    const row = latest.current.rows.find((candidate) => candidate.id === id);
    if (row) latest.current.activate(row);
  }, []);
  const handleRowKeyDown = useCallback((event: KeyboardEvent<HTMLTableRowElement>, id: string) => {
    const row = latest.current.rows.find((candidate) => candidate.id === id);
    if (row) latest.current.handleKeyDown(event, row);
  }, []);
  const columns = table.getVisibleLeafColumns();
  const hasRowNumbers = columns.some((column) => column.id === ROW_NUMBER_COLUMN);

  if (rows.length === 0) {
    return (
      <tbody>
        <tr>
          <td colSpan={columnCount} className="px-3 py-8 text-center text-desktop-sm text-text-tertiary">
            {props.emptyContent}
          </td>
        </tr>
      </tbody>
    );
  }

  return (
    <tbody data-slot="data-table-body">
      {rows.map((row, rowIndex) => (
        <DataTableRow<Row>
          key={row.id}
          id={row.id}
          record={row.original}
          rowNumber={hasRowNumbers ? rowIndex + 1 : undefined}
          columns={columns}
          byKey={byKey}
          truncation={truncation}
          density={density}
          zebra={zebra}
          strongRowDividers={strongRowDividers}
          isFirstSticky={isFirstSticky}
          cellClass={cellClass}
          isInteractive={isInteractive}
          isFocused={focusedId === row.id}
          isExpanded={expandedId === row.id}
          renderExpandedRow={renderExpandedRow}
          onRowClick={handleRowClick}
          onRowKeyDown={handleRowKeyDown}
        />
      ))}
    </tbody>
  );
}

interface DataTableRowProps<Row> extends RowLayoutProps<Row> {
  id: string;
  record: Row;
  /** The number shown in the row-number column, when the table has one. */
  rowNumber: number | undefined;
  columns: Column<Row, unknown>[];
  isInteractive: boolean;
  isFocused: boolean;
  isExpanded: boolean;
  renderExpandedRow?: (row: Row) => ReactNode;
  onRowClick: (event: MouseEvent<HTMLTableRowElement>, id: string) => void;
  onRowKeyDown: (event: KeyboardEvent<HTMLTableRowElement>, id: string) => void;
}

function DataTableRowView<Row>(props: DataTableRowProps<Row>) {
  const { id, record, columns, byKey, truncation, density, zebra, strongRowDividers } = props;
  const { isFirstSticky, cellClass, isInteractive, isFocused, isExpanded, renderExpandedRow } = props;
  return (
    <Fragment>
      <tr
        data-cv-row-id={isInteractive ? id : undefined}
        tabIndex={isInteractive ? 0 : undefined}
        aria-selected={isInteractive ? isFocused : undefined}
        aria-expanded={isInteractive && renderExpandedRow ? isExpanded : undefined}
        data-focused={isFocused || undefined}
        onClick={isInteractive ? (event) => props.onRowClick(event, id) : undefined}
        onKeyDown={isInteractive ? (event) => props.onRowKeyDown(event, id) : undefined}
        className={cn(
          ROW_HEIGHT[density],
          'text-text-primary',
          zebra ? 'even:bg-surface-raised/60' : 'border-b',
          !zebra && (strongRowDividers ? 'border-border-default' : 'border-border-subtle'),
          isInteractive &&
            'cursor-pointer outline-none hover:bg-surface-overlay/60 focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:ring-inset',
          isFocused && 'bg-accent-current/10 shadow-[inset_2px_0_0_rgb(var(--accent-current))]',
        )}
      >
        {columns.map((tableColumn, cellIndex) => {
          const columnId = tableColumn.id;
          const isNumberCell = columnId === ROW_NUMBER_COLUMN;
          const column = byKey.get(columnId);
          // The same value TanStack's accessor reads: the record's member of the column's key.
          const value = (isNumberCell ? undefined : record[columnId as keyof Row]) as Row[keyof Row];
          const rank = truncation.rank(columnId);
          const isProtected = truncation.isProtected(columnId);
          let content: ReactNode;
          if (isNumberCell) content = props.rowNumber;
          else if (isEmptyValue(value)) content = <span className="text-text-tertiary italic">—</span>;
          else content = column?.cell ? column.cell(value, record) : String(value);
          // A cell's text is mostly a record's own words, which are drawn bounded, in a
          // column's own renderer too.
          content = boundedWords(content);
          return (
            <td
              key={columnId}
              data-truncate-rank={isNumberCell ? undefined : rank}
              className={cn(
                'align-middle',
                cellClass(columnId, cellIndex === 0),
                isFirstSticky && cellIndex === 0 && 'bg-surface-elevated',
                !isNumberCell && (isProtected ? 'whitespace-nowrap' : 'max-w-0 truncate'),
              )}
            >
              {content}
            </td>
          );
        })}
      </tr>
      {isExpanded && renderExpandedRow && (
        <tr data-slot="data-table-expanded" className="border-b border-border-subtle bg-surface-raised">
          <td colSpan={columns.length} className="p-3">
            {renderExpandedRow(record)}
          </td>
        </tr>
      )}
    </Fragment>
  );
}

// A row is drawn again only when its record, its focus or expansion, or the table's
// columns change.
const DataTableRow = memo(DataTableRowView) as typeof DataTableRowView;
