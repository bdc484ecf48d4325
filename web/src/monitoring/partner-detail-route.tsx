'use client';

import Link from 'next/link';
import { useDetailRouteId } from '@/frame';
import type { PartnerScorecard } from '@/client-core';
import {
  Badge,
  DataTable,
  displayText,
  EmptyState,
  ErrorState,
  MetricCard,
  type DataTableColumn,
} from '@/design-system';
import { formatCount, formatFixed } from './shared/format';
import { PulsingCards } from './shared/placeholders';
import { usePartnerScorecard } from './partners/use-partner-scorecard';

type InterfaceRow = PartnerScorecard['interfaces'][number] & { rowId: string; sla: string };

const COLUMNS: DataTableColumn<InterfaceRow>[] = [
  { key: 'interfaceName', header: 'Interface', sortable: true },
  {
    key: 'messagesTotal',
    header: 'Messages',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'messagesFailed',
    header: 'Failed',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'errorRate',
    header: 'Error rate',
    sortable: true,
    numeric: true,
    cell: (v) => formatFixed(v as number, 2, '%'),
  },
  {
    key: 'sla',
    header: 'SLA',
    sortable: true,
    // Room for the "Compliant" badge and its padding, whatever the other columns need.
    minWidth: 112,
    cell: (v) =>
      v === 'compliant' ? (
        <Badge variant="success">Compliant</Badge>
      ) : v === 'breached' ? (
        <Badge variant="danger">Breached</Badge>
      ) : (
        '—'
      ),
  },
];

/** One partner's scorecard, for the partner the address names. */
export function PartnerDetailRoute() {
  const id = useDetailRouteId('partners');
  const {
    metrics,
    scorecard,
    error,
    metricsError,
    scorecardError,
    isLoading,
    load,
    loadMetrics,
    loadScorecard,
  } = usePartnerScorecard(id);
  const interfaces = scorecard?.interfaces ?? [];
  const hasTraffic = (metrics?.totalMessages ?? 0) > 0 || interfaces.length > 0;

  let body;
  if (!id) body = <p className="text-desktop-sm text-text-secondary">No partner is named in the address.</p>;
  else if (isLoading) body = <PulsingCards count={4} />;
  else if (error !== null) {
    body = (
      <ErrorState
        title="Partner metrics unavailable"
        description={error}
        retryLabel="Retry"
        onRetry={() => void load()}
      />
    );
  } else if (!hasTraffic) {
    body = (
      <EmptyState
        title="No traffic yet"
        description="This partner has not sent any messages in the reporting window, so there are no metrics to score. Metrics appear here once traffic flows."
      />
    );
  } else {
    body = (
      <div className="flex flex-col gap-6">
        {metricsError !== null && (
          <ErrorState
            title="Partner totals unavailable"
            description={metricsError}
            retryLabel="Retry"
            onRetry={() => void loadMetrics()}
          />
        )}
        {metrics && (
          <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
            <MetricCard label="Total messages" value={formatCount(metrics.totalMessages)} />
            <MetricCard label="Errors" value={formatCount(metrics.totalErrors)} />
            <MetricCard label="Successes" value={formatCount(metrics.totalSuccesses)} />
            <MetricCard label="Error rate" value={formatFixed(metrics.errorRate, 2, '%')} />
          </div>
        )}
        {interfaces.length > 0 && (
          <section className="flex flex-col gap-2" aria-labelledby="partner-interfaces">
            <h2 id="partner-interfaces" className="text-desktop-lg font-semibold">
              Interfaces ({formatCount(scorecard?.aggregate.interfaceCount)})
            </h2>
            <DataTable
              data={interfaces.map((row, index) => ({
                ...row,
                rowId: `${row.interfaceName}#${index}`,
                sla: row.slaCompliant === null ? '' : row.slaCompliant ? 'compliant' : 'breached',
              }))}
              columns={COLUMNS}
              stickyFirstColumn
              getRowId={(row) => row.rowId}
            />
          </section>
        )}
        {scorecardError !== null && (
          <ErrorState
            title="Partner interfaces unavailable"
            description={scorecardError}
            retryLabel="Retry"
            onRetry={() => void loadScorecard()}
          />
        )}
      </div>
    );
  }
  // Only the scorecard names the partner; when its read failed the id is no name to show.
  const title = scorecard?.partnerName || (scorecardError !== null ? 'Partner' : id || 'Partner');

  return (
    <div className="flex flex-col gap-6 p-6" data-detail-route="partners" data-detail-id={id ?? undefined}>
      <header className="flex flex-col gap-1">
        <Link href="/partners" className="text-desktop-sm text-accent-current hover:underline">
          Partners
        </Link>
        <h1 className="text-desktop-xl font-semibold text-text-primary">{displayText(title)}</h1>
      </header>
      {body}
    </div>
  );
}
