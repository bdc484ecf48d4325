'use client';

import { useMemo, type ReactNode } from 'react';
import { skippedRecordsNote } from '@/client-core';
import { ActivityTimeline, DataTable, ErrorState, StaleNotice, type DataTableColumn } from '@/design-system';
import type { AlertActivityEntry, AlertOccurrence } from './alert-case-records';
import type { CaseList } from './case-list';

/** The count a tab's label carries: known only once its list has been read. */
export function listCount(list: CaseList<unknown>): string {
  return list.records === null ? '' : ` (${list.records.length})`;
}

interface ListAreaProps<T> {
  list: CaseList<T>;
  /** The list's name as a title ("Occurrences"). */
  title: string;
  /** The list's name within a sentence, in the plural ("occurrences"). */
  subject: string;
  /** The name of one record and of several, for the line about records left out. */
  record: [string, string];
  onRetry: () => void;
  children: (records: T[]) => ReactNode;
}

/**
 * A tab's list as far as it is known: loading until its first read answers, unavailable
 * with the reason and Retry when that read failed, and otherwise its records, under a
 * notice when a later read failed and the records shown are the earlier ones.
 */
function ListArea<T>({ list, title, subject, record, onRetry, children }: ListAreaProps<T>) {
  if (list.records === null) {
    if (list.error && !list.isLoading) {
      return (
        <ErrorState
          title={`${title} unavailable`}
          description={list.error}
          retryLabel="Retry"
          onRetry={onRetry}
        />
      );
    }
    return (
      <p role="status" className="py-8 text-center text-desktop-sm text-text-secondary">
        {`Loading ${subject}…`}
      </p>
    );
  }
  const skipped = skippedRecordsNote(list.skipped, record[0], record[1]);
  return (
    <>
      {list.error && (
        <StaleNotice since={list.readAt} reason={list.error} subject={subject} onRetry={onRetry} />
      )}
      {skipped && <p className="text-desktop-xs text-text-secondary">{skipped}</p>}
      {children(list.records)}
    </>
  );
}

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
  list,
  currentId,
  onChoose,
  onRetry,
}: {
  list: CaseList<AlertOccurrence>;
  currentId: string | undefined;
  onChoose: (id: string) => void;
  onRetry: () => void;
}) {
  return (
    <ListArea
      list={list}
      title="Occurrences"
      subject="occurrences"
      record={['occurrence', 'occurrences']}
      onRetry={onRetry}
    >
      {(records) => <OccurrenceTable occurrences={records} currentId={currentId} onChoose={onChoose} />}
    </ListArea>
  );
}

function OccurrenceTable({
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

export function ActivityTab({ list, onRetry }: { list: CaseList<AlertActivityEntry>; onRetry: () => void }) {
  return (
    <ListArea
      list={list}
      title="Activity"
      subject="activity"
      record={['activity entry', 'activity entries']}
      onRetry={onRetry}
    >
      {(records) => <ActivityList activity={records} />}
    </ListArea>
  );
}

function ActivityList({ activity }: { activity: readonly AlertActivityEntry[] }) {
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
