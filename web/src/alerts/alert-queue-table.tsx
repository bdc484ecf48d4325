'use client';

import { memo, useCallback, useMemo, type ReactNode } from 'react';
import { Badge, Checkbox, DataTable, displayText, type DataTableColumn } from '@/design-system';
import { initials, plural, queueClassLabel, relativeTime, staleHours } from './alert-catalog';
import type { AlertCase } from './alert-case-records';
import { KindChip } from './kind-chip';
import { useQueueFocus } from './queue-focus-store';
import type { ColumnKey } from './queue-state';
import { Marked } from './search-marks';
import { SeverityPill } from './severity-pill';

export interface QueueRow {
  id: string;
  select: string;
  severity: string;
  finding: string;
  facility: string;
  traffic: string;
  seen: string;
  owner: string;
  alertCase: AlertCase;
}

export const COLUMN_HEADERS: Record<Exclude<ColumnKey, 'select'>, string> = {
  severity: 'Severity / status',
  finding: 'Finding',
  facility: 'Facility / interface',
  traffic: 'Standard / traffic',
  seen: 'Last seen',
  owner: 'Assigned to',
};

const TRUNCATION = ['owner', 'seen', 'traffic', 'facility', 'severity', 'finding', 'select'];
const BODY_HEIGHT = 'max(320px, calc(100dvh - 540px))';

function toRow(alertCase: AlertCase): QueueRow {
  return {
    id: alertCase.id,
    select: alertCase.id,
    severity: alertCase.effectiveSeverity,
    finding: alertCase.title,
    facility: alertCase.interfaceName ?? '',
    traffic: '',
    seen: alertCase.lastSeenAt,
    owner: alertCase.assignee?.displayName ?? '',
    alertCase,
  };
}

const joined = (...parts: (string | null | undefined)[]) => parts.filter(Boolean).join(' · ');

interface TwoLinesProps {
  first: ReactNode;
  second?: ReactNode;
  /** The lines' plain texts, as tooltips for when a narrow column cuts them short. */
  firstTitle?: string;
  secondTitle?: string;
}

function TwoLines({ first, second, firstTitle, secondTitle }: TwoLinesProps) {
  return (
    <div className="flex min-w-0 flex-col">
      <span className="truncate" title={firstTitle && displayText(firstTitle)}>
        {first}
      </span>
      {second !== undefined && (
        <span className="truncate text-text-tertiary" title={secondTitle && displayText(secondTitle)}>
          {second}
        </span>
      )}
    </div>
  );
}

export interface AlertQueueTableProps {
  cases: readonly AlertCase[];
  visibleColumns: readonly ColumnKey[];
  term: string;
  selectedIds: readonly string[];
  now: number;
  onToggleSelected: (id: string) => void;
  onFocusedChange: (id: string) => void;
  onExpandedChange: (id: string | null) => void;
  onOpen: (alertCase: AlertCase) => void;
  renderPeek: (alertCase: AlertCase) => ReactNode;
}

/** The queue's table; it renders again only when its own inputs change. */
export const AlertQueueTable = memo(function AlertQueueTable(props: AlertQueueTableProps) {
  const { cases, visibleColumns, term, selectedIds, now, onToggleSelected, renderPeek, onOpen } = props;
  const { onFocusedChange, onExpandedChange } = props;
  const focusedId = useQueueFocus((state) => state.focusedId);
  const expandedId = useQueueFocus((state) => state.expandedId);
  // Stable callbacks, so that the table's rows are not redrawn for new ones.
  const renderExpandedRow = useCallback((row: QueueRow) => renderPeek(row.alertCase), [renderPeek]);
  const handleRowOpen = useCallback((row: QueueRow) => onOpen(row.alertCase), [onOpen]);
  const handleFocused = useCallback((id: string) => onFocusedChange(id), [onFocusedChange]);
  const handleExpanded = useCallback((id: string | null) => onExpandedChange(id), [onExpandedChange]);
  const rows = useMemo(() => cases.map(toRow), [cases]);

  const columns = useMemo(() => {
    const all: DataTableColumn<QueueRow>[] = [
      {
        key: 'select',
        header: '',
        width: '44px',
        cell: (_value, row) => (
          <Checkbox
            aria-label={`Select ${displayText(row.alertCase.title)}`}
            checked={selectedIds.includes(row.id)}
            onCheckedChange={() => onToggleSelected(row.id)}
          />
        ),
      },
      {
        key: 'severity',
        header: COLUMN_HEADERS.severity,
        width: '240px',
        minWidth: 132,
        sortable: true,
        cell: (_value, { alertCase }) => {
          const hours = staleHours(alertCase, now);
          return (
            // Wraps rather than clips in a narrow column, so the stale badge is never cut off.
            <span className="flex flex-wrap items-center gap-x-2 gap-y-0.5">
              <SeverityPill severity={alertCase.effectiveSeverity} />
              <span className="text-text-secondary">{alertCase.status}</span>
              {hours !== null && (
                <Badge
                  variant="warning"
                  size="sm"
                  className="normal-case"
                  title={`Unacknowledged since ${new Date(alertCase.firstSeenAt).toLocaleString()}`}
                >
                  {`Stale · ${hours}h`}
                </Badge>
              )}
            </span>
          );
        },
      },
      {
        key: 'finding',
        header: COLUMN_HEADERS.finding,
        width: '360px',
        // Room for the widest detector chip, "Identity check suspended", beside the pane.
        minWidth: 210,
        sortable: true,
        cell: (_value, { alertCase }) => (
          <TwoLines
            first={<Marked text={alertCase.title} term={term} />}
            firstTitle={alertCase.title}
            second={
              // Wraps rather than clips in a narrow column, as the severity cell does: the chip,
              // its endpoint and the class label are each drawn whole.
              <span className="flex min-w-0 flex-wrap items-center gap-x-2 gap-y-0.5">
                <KindChip kind={alertCase.alertKind} title={alertCase.title} />
                <span
                  data-slot="class-label"
                  className="min-w-0 truncate"
                  title={queueClassLabel(alertCase.alertClass)}
                >
                  <Marked text={queueClassLabel(alertCase.alertClass)} term={term} />
                </span>
              </span>
            }
          />
        ),
      },
      {
        key: 'facility',
        header: COLUMN_HEADERS.facility,
        width: '270px',
        minWidth: 130,
        sortable: true,
        cell: (_value, { alertCase }) => {
          const channel =
            alertCase.channelName && alertCase.channelName !== alertCase.interfaceName
              ? ` · ${alertCase.channelName}`
              : '';
          return (
            <TwoLines
              first={<Marked text={alertCase.facilityName || 'Facility not reported'} term={term} />}
              firstTitle={alertCase.facilityName || 'Facility not reported'}
              second={<Marked text={`${alertCase.interfaceName ?? ''}${channel}`} term={term} />}
              secondTitle={`${alertCase.interfaceName ?? ''}${channel}`}
            />
          );
        },
      },
      {
        key: 'traffic',
        header: COLUMN_HEADERS.traffic,
        width: '190px',
        minWidth: 100,
        cell: (_value, { alertCase }) => (
          <TwoLines
            first={
              <Marked
                text={joined(alertCase.standard, alertCase.messageType) || 'Not reported'}
                term={term}
              />
            }
            firstTitle={joined(alertCase.standard, alertCase.messageType) || 'Not reported'}
            second={<Marked text={joined(alertCase.latestDeliveryState, alertCase.transport)} term={term} />}
            secondTitle={joined(alertCase.latestDeliveryState, alertCase.transport)}
          />
        ),
      },
      {
        key: 'seen',
        header: COLUMN_HEADERS.seen,
        width: '140px',
        minWidth: 92,
        sortable: true,
        cell: (_value, { alertCase }) => (
          <TwoLines
            first={relativeTime(alertCase.lastSeenAt, now)}
            second={plural(alertCase.occurrenceCount, 'occurrence')}
          />
        ),
      },
      {
        key: 'owner',
        header: COLUMN_HEADERS.owner,
        width: '170px',
        minWidth: 112,
        cell: (_value, { alertCase }) =>
          alertCase.assignee ? (
            <span className="flex min-w-0 items-center gap-2">
              <span className="flex size-6 shrink-0 items-center justify-center rounded-full bg-accent-current/20 text-[10px] font-semibold text-accent-current">
                {initials(alertCase.assignee.displayName)}
              </span>
              <span className="min-w-0 truncate" title={alertCase.assignee.displayName}>
                <Marked text={alertCase.assignee.displayName} term={term} />
              </span>
            </span>
          ) : (
            <span className="flex items-center gap-2 text-text-tertiary">
              <span
                aria-hidden
                className="size-6 shrink-0 rounded-full border border-dashed border-border-strong"
              />
              Unassigned
            </span>
          ),
      },
    ];
    return all.filter((column) => visibleColumns.includes(column.key as ColumnKey));
  }, [visibleColumns, selectedIds, onToggleSelected, term, now]);

  return (
    <DataTable<QueueRow>
      data={rows}
      columns={columns}
      getRowId={(row) => row.id}
      density="dense"
      pageSize={50}
      bodyMaxHeight={BODY_HEIGHT}
      strongRowDividers
      resizable
      fitWidth
      headerCase="none"
      truncationOrder={TRUNCATION}
      focusedRowId={focusedId}
      onFocusedRowChange={handleFocused}
      expandedRowId={expandedId}
      onExpandedRowChange={handleExpanded}
      renderExpandedRow={renderExpandedRow}
      onRowOpen={handleRowOpen}
    />
  );
});
