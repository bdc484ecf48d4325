'use client';

import Link from 'next/link';
import {
  detailRouteHref,
  getPartners,
  skippedRecordsNote,
  useBridgeCall,
  type PartnerSummary,
} from '@/client-core';

import { Badge, DataTable, displayText, EmptyState, ErrorState, type DataTableColumn } from '@/design-system';
import { formatCount, formatDateTime, formatFixed } from '../shared/format';
import { PulsingRows } from '../shared/placeholders';

type BadgeVariant = 'success' | 'warning' | 'danger' | 'neutral';

export function healthVariant(status: string | null | undefined): BadgeVariant {
  switch ((status ?? '').toLowerCase()) {
    case 'healthy':
      return 'success';
    case 'degraded':
      return 'warning';
    case 'unhealthy':
    case 'critical':
      return 'danger';
    default:
      return 'neutral';
  }
}

const COLUMNS: DataTableColumn<PartnerSummary>[] = [
  {
    key: 'name',
    header: 'Partner',
    sortable: true,
    cell: (_, row) => (
      <span>
        <Link
          href={detailRouteHref('partners', row.id)}
          className="font-medium text-accent-current hover:underline"
        >
          {displayText(row.name)}
        </Link>
        {row.autoDetected && <span className="ml-2 text-desktop-xs text-text-tertiary">auto-detected</span>}
      </span>
    ),
  },
  {
    key: 'healthStatus',
    header: 'Health',
    sortable: true,
    cell: (v) => <Badge variant={healthVariant(v as string)}>{String(v)}</Badge>,
  },
  {
    key: 'errorRate',
    header: 'Error rate',
    sortable: true,
    numeric: true,
    cell: (v) => formatFixed(v as number, 2, '%'),
  },
  {
    key: 'totalMessages',
    header: 'Messages',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  { key: 'lastMessageAt', header: 'Last message', sortable: true, cell: (v) => formatDateTime(v as string) },
];

export function PartnerList() {
  const partners = useBridgeCall(getPartners);
  const skippedNote = skippedRecordsNote(partners.data?.skipped ?? 0, 'partner', 'partners');
  // Every partner left out: an empty list would claim none is registered.
  const unreadableNote = partners.data?.records.length === 0 ? skippedNote : null;
  let body;
  if (partners.loading) body = <PulsingRows />;
  else if (partners.error || unreadableNote) {
    body = (
      <ErrorState
        title="Partner registry unavailable"
        description={partners.error?.message ?? unreadableNote ?? undefined}
        retryLabel="Retry"
        onRetry={() => void partners.refetch()}
      />
    );
  } else if (!partners.data || partners.data.records.length === 0) {
    body = (
      <EmptyState
        title="No trading partners"
        description="No partners are registered yet. Norv auto-detects partners from message traffic, or you can register one explicitly. Once a partner sends messages it appears here."
      />
    );
  } else {
    body = (
      <div className="flex flex-col gap-2">
        {skippedNote && <p className="text-desktop-sm text-status-warning">{skippedNote}</p>}
        <DataTable
          data={partners.data.records}
          columns={COLUMNS}
          stickyFirstColumn
          getRowId={(row) => row.id}
        />
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-6 p-6">
      <header>
        <h1 className="text-desktop-xl font-semibold text-text-primary">Partners</h1>
        <p className="text-desktop-sm text-text-secondary">
          Trading partners Norv has registered or auto-detected, with live health from message traffic. Open a
          partner for its interface-level scorecard.
        </p>
      </header>
      {body}
    </div>
  );
}
