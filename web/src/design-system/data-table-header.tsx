'use client';

import { flexRender, type Header, type Table } from '@tanstack/react-table';
import { ArrowDown, ArrowUp, ArrowUpDown } from 'lucide-react';
import { cn } from './lib/cn';

interface DataTableHeaderProps<Row> {
  table: Table<Row>;
  headerCase: 'uppercase' | 'none';
  isResizable: boolean;
  isFirstSticky: boolean;
  cellClass: (columnId: string, isFirst: boolean) => string;
  columnStyle: (header: Header<Row, unknown>) => React.CSSProperties | undefined;
  /** A header's text as its tooltip, for when a narrow column cuts it short. */
  headerTitle?: (columnId: string) => string | undefined;
}

const SORT_LABELS = { asc: 'ascending', desc: 'descending' } as const;

export function DataTableHeader<Row>({
  table,
  headerCase,
  isResizable,
  isFirstSticky,
  cellClass,
  columnStyle,
  headerTitle,
}: DataTableHeaderProps<Row>) {
  return (
    <thead data-slot="data-table-head" className="sticky top-0 z-sticky bg-surface-elevated">
      {table.getHeaderGroups().map((group) => (
        <tr key={group.id} className="border-b border-border-default">
          {group.headers.map((header, index) => {
            const column = header.column;
            const sorted = column.getIsSorted();
            const canSort = column.getCanSort();
            const SortIcon = sorted === 'asc' ? ArrowUp : sorted === 'desc' ? ArrowDown : ArrowUpDown;
            const content = flexRender(column.columnDef.header, header.getContext());
            return (
              <th
                key={header.id}
                scope="col"
                aria-sort={canSort ? (sorted ? SORT_LABELS[sorted] : 'none') : undefined}
                style={columnStyle(header)}
                className={cn(
                  'relative h-8 text-left align-middle text-desktop-xs font-medium whitespace-nowrap text-text-tertiary',
                  headerCase === 'uppercase' && 'uppercase',
                  cellClass(column.id, index === 0),
                  isFirstSticky && index === 0 && 'sticky left-0 z-[1] bg-surface-elevated',
                )}
              >
                {canSort ? (
                  <button
                    type="button"
                    onClick={column.getToggleSortingHandler()}
                    className={cn(
                      'inline-flex max-w-full items-center gap-1 rounded-sm hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
                      headerCase === 'uppercase' && 'uppercase',
                    )}
                  >
                    <span className="truncate" title={headerTitle?.(column.id)}>
                      {content}
                    </span>
                    <SortIcon
                      aria-hidden
                      size={12}
                      className={cn('shrink-0', sorted && 'text-accent-current')}
                    />
                  </button>
                ) : (
                  <span className="block truncate" title={headerTitle?.(column.id)}>
                    {content}
                  </span>
                )}
                {isResizable && column.getCanResize() && (
                  <div
                    aria-hidden
                    data-slot="column-resizer"
                    onMouseDown={header.getResizeHandler()}
                    onTouchStart={header.getResizeHandler()}
                    className={cn(
                      'absolute top-0 right-0 h-full w-1.5 cursor-col-resize touch-none select-none hover:bg-accent-current/40',
                      column.getIsResizing() && 'bg-accent-current/60',
                    )}
                  />
                )}
              </th>
            );
          })}
        </tr>
      ))}
    </thead>
  );
}
