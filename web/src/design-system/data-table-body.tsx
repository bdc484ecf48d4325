'use client';

import type { Row as TableRow, Table } from '@tanstack/react-table';
import { Fragment, useState, type KeyboardEvent, type ReactNode } from 'react';
import {
  isEmptyValue,
  nextRowId,
  ROW_HEIGHT,
  type DataTableColumn,
  type truncationRanks,
} from './data-table-model';
import { cn } from './lib/cn';
import type { Density } from './use-density';

const ROW_NUMBER_COLUMN = '__row_number';
const INNER_CONTROLS = 'input, textarea, select, button, a, [role="checkbox"]';

interface DataTableBodyProps<Row> {
  table: Table<Row>;
  byKey: Map<string, DataTableColumn<Row>>;
  truncation: ReturnType<typeof truncationRanks>;
  density: Density;
  zebra: boolean;
  strongRowDividers: boolean;
  isFirstSticky: boolean;
  cellClass: (columnId: string, isFirst: boolean) => string;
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

function focusRowElement(container: HTMLElement | null, id: string) {
  // The new row may only exist after the next render, so wait a frame.
  window.requestAnimationFrame(() => {
    const rows = container?.querySelectorAll<HTMLElement>('[data-cv-row-id]') ?? [];
    const target = Array.from(rows).find((row) => row.dataset.cvRowId === id);
    target?.focus();
    target?.scrollIntoView({ block: 'nearest' });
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
      {rows.map((row, rowIndex) => {
        const isFocused = focusedId === row.id;
        const isExpanded = expandedId === row.id;
        return (
          <Fragment key={row.id}>
            <tr
              data-cv-row-id={isInteractive ? row.id : undefined}
              tabIndex={isInteractive ? 0 : undefined}
              aria-selected={isInteractive ? isFocused : undefined}
              aria-expanded={isInteractive && renderExpandedRow ? isExpanded : undefined}
              data-focused={isFocused || undefined}
              onClick={
                isInteractive
                  ? (event) => {
                      // A control inside the row (a selection box, a link) acts on its own.
                      if (isFromInnerControl(event.target, event.currentTarget)) return;
                      activate(row);
                    }
                  : undefined
              }
              onKeyDown={isInteractive ? (event) => handleKeyDown(event, row) : undefined}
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
              {row.getVisibleCells().map((cell, cellIndex) => {
                const columnId = cell.column.id;
                const isNumberCell = columnId === ROW_NUMBER_COLUMN;
                const column = byKey.get(columnId);
                const value = cell.getValue() as Row[keyof Row];
                const rank = truncation.rank(columnId);
                const isProtected = truncation.isProtected(columnId);
                let content: ReactNode;
                if (isNumberCell) content = rowIndex + 1;
                else if (isEmptyValue(value)) content = <span className="text-text-tertiary italic">—</span>;
                else content = column?.cell ? column.cell(value, row.original) : String(value);
                return (
                  <td
                    key={cell.id}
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
                <td colSpan={columnCount} className="p-3">
                  {renderExpandedRow(row.original)}
                </td>
              </tr>
            )}
          </Fragment>
        );
      })}
    </tbody>
  );
}
