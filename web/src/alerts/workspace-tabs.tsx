'use client';

import { useMemo } from 'react';
import { ActivityTimeline, DataTable, type DataTableColumn } from '@/design-system';
import type { AlertActivityEntry, AlertOccurrence } from './alert-case-records';

interface OccurrenceRow {
  id: string;
  observed: string;
  control: string;
  systems: string;
  disposition: string;
  evidence: string;
}

const COLUMNS: DataTableColumn<OccurrenceRow>[] = [
  { key: 'observed', header: 'Observed', width: '190px' },
  { key: 'control', header: 'Control / correlation', width: '200px' },
  { key: 'systems', header: 'Systems', width: '220px' },
  { key: 'disposition', header: 'Disposition', width: '240px' },
  { key: 'evidence', header: 'Evidence', width: '120px' },
];

export function OccurrencesTab({
  occurrences,
  currentId,
  onChoose,
}: {
  occurrences: readonly AlertOccurrence[];
  currentId: string | undefined;
  onChoose: (id: string) => void;
}) {
  const rows = useMemo(
    () =>
      occurrences.map((o) => ({
        id: o.id,
        observed: new Date(o.observedAt).toLocaleString(),
        control: o.messageControlId || o.correlationId || 'Not reported',
        systems: `${o.sendingApplication || 'Not reported'} → ${o.receivingApplication || 'Not reported'}`,
        disposition: `${o.deliveryState || 'Not reported'} · ${o.acknowledgementState || 'Unknown'}`,
        evidence: o.evidenceAvailable ? 'Available' : 'Not retained',
      })),
    [occurrences],
  );
  return (
    <DataTable<OccurrenceRow>
      data={rows}
      columns={COLUMNS}
      density="dense"
      headerCase="none"
      pageSize={50}
      focusedRowId={currentId ?? null}
      onRowSelect={(row) => onChoose(row.id)}
    />
  );
}

export function ActivityTab({ activity }: { activity: readonly AlertActivityEntry[] }) {
  const items = activity.map((entry) => {
    const metadata = entry.metadata ? Object.entries(entry.metadata) : [];
    return {
      id: entry.id,
      actor: entry.actorId,
      action: entry.kind.replace(/-/g, ' '),
      time: new Date(entry.occurredAt).toLocaleString(),
      detail:
        metadata.length > 0
          ? metadata
              .map(([name, value]) => `${name}: ${typeof value === 'string' ? value : JSON.stringify(value)}`)
              .join(' · ')
          : undefined,
    };
  });
  return <ActivityTimeline items={items} empty="No activity recorded for this Alert yet." />;
}
