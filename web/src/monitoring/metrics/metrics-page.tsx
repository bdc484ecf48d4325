'use client';

import { useMemo } from 'react';
import { skippedRecordsNote, useNorvStore, type InterfaceMetrics } from '@/client-core';
import {
  DataTable,
  DualAxisChart,
  EmptyState,
  ErrorState,
  HelpTip,
  MetricCard,
  ModuleHero,
  StatusDot,
  type DataTableColumn,
} from '@/design-system';
import { formatCount } from '../shared/format';
import { PulsingCards } from '../shared/placeholders';
import { ChoiceButtons, TIME_RANGES } from '../shared/range-buttons';
import { errorRateStatus, isQuietWindow, pairSeries, RANGE_WORDS } from './metrics-model';
import { useMetrics } from './use-metrics';

const RATE_COLOUR = {
  down: 'text-status-error',
  degraded: 'text-status-warning',
  healthy: 'text-status-success',
};

const BREAKDOWN_COLUMNS: DataTableColumn<InterfaceMetrics>[] = [
  { key: 'interfaceName', header: 'Interface Name', sortable: true },
  {
    key: 'messagesProcessed',
    header: 'Messages',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'errorsDetected',
    header: 'Errors',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'errorRate',
    header: 'Error Rate',
    sortable: true,
    numeric: true,
    cell: (v) => {
      const rate = Number(v);
      const status = errorRateStatus(rate) as keyof typeof RATE_COLOUR;
      return (
        <span className={`inline-flex items-center gap-2 ${RATE_COLOUR[status]}`}>
          <StatusDot status={status} size="sm" />
          {Number.isFinite(rate) ? `${rate.toFixed(1)}%` : '—'}
        </span>
      );
    },
  },
  {
    key: 'avgLatencyMs',
    header: 'Avg Latency',
    sortable: true,
    numeric: true,
    cell: (v) => (typeof v === 'number' && Number.isFinite(v) ? `${Math.round(v)}ms` : '—'),
  },
];

export function MetricsPage() {
  const range = useNorvStore((state) => state.metricsTimeRange);
  const setRange = useNorvStore((state) => state.setMetricsTimeRange);
  const { summary, rows, skippedRows, error, rowsError, isLoading, load, loadBreakdown } = useMetrics(range);
  const skippedNote = skippedRecordsNote(skippedRows, 'interface', 'interfaces');
  const sortedRows = [...rows].sort((a, b) => a.interfaceName.localeCompare(b.interfaceName));
  // One paired series per summary: the chart thins each series it receives once, so a
  // new copy on every render would thin the whole range again.
  const chartData = useMemo(
    () => (summary ? pairSeries(summary.messageVolume, summary.errorRate) : []),
    [summary],
  );

  return (
    <div className="flex flex-col">
      <ModuleHero
        eyebrow="Norv Console"
        title={
          <span className="inline-flex items-center gap-2">
            Metrics
            <HelpTip
              label="the error rate"
              content="Error rate is validation errors as a share of the messages Norv processed in the window — structural findings on messages it could read, not transport or delivery failures. A source Norv cannot read at all surfaces on the Sources page as consecutive failures, never here."
            />
          </span>
        }
        description="Message volume and error-rate trends across the fleet, with a per-interface breakdown."
        actions={<ChoiceButtons label="Time range" choices={TIME_RANGES} value={range} onChange={setRange} />}
      />
      <div className="flex flex-col gap-6 p-6">
        {isLoading ? (
          <PulsingCards />
        ) : error !== null ? (
          <ErrorState
            title="Metrics unavailable"
            description={error}
            retryLabel="Retry"
            onRetry={() => void load()}
          />
        ) : summary && isQuietWindow(summary) ? (
          <EmptyState
            title={`No messages in the last ${RANGE_WORDS[range]}`}
            description="Norv is reachable but has processed nothing in this window. Widen the time range, or check the Sources page to confirm a source is running."
          />
        ) : summary ? (
          <>
            <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
              <MetricCard label="Total Messages" value={formatCount(summary.totalMessagesToday)} />
              <MetricCard label="Total Errors" value={formatCount(summary.totalErrorsToday)} />
              <MetricCard label="Avg Latency" value={formatCount(summary.avgProcessingLatencyMs)} unit="ms" />
            </div>
            <DualAxisChart
              data={chartData}
              left={{ name: 'Volume', color: '#3b82f6' }}
              right={{ name: 'Error Rate', color: '#ef4444' }}
              height={360}
              brush
              totalPoints={summary.volumePoints}
            />
            {sortedRows.length > 0 ? (
              <section className="flex flex-col gap-2" aria-labelledby="interface-breakdown">
                <h2 id="interface-breakdown" className="text-desktop-lg font-semibold">
                  Interface Breakdown
                </h2>
                <DataTable
                  data={sortedRows}
                  columns={BREAKDOWN_COLUMNS}
                  density="dense"
                  emptyMessage="No interface data available"
                  getRowId={(row) => row.interfaceId}
                />
                {skippedNote && <p className="text-desktop-sm text-status-warning">{skippedNote}</p>}
              </section>
            ) : rowsError !== null ? (
              // The breakdown's own read failed and no rows were read before it.
              <ErrorState
                title="Interface breakdown unavailable"
                description={rowsError}
                retryLabel="Retry"
                onRetry={() => void loadBreakdown()}
              />
            ) : (
              // Every interface left out: without a row the breakdown would vanish
              // with its note, as if the fleet had no interfaces.
              skippedNote && (
                <ErrorState
                  title="Interface breakdown unavailable"
                  description={skippedNote}
                  retryLabel="Retry"
                  onRetry={() => void load()}
                />
              )
            )}
          </>
        ) : null}
      </div>
    </div>
  );
}
