'use client';

import type { CodeDistributionReport, DriftTimelineReport, MessageMixReport } from '@/client-core';
import { useMemo } from 'react';
import { Badge, DataTable, displayText, SearchSelect, type DataTableColumn } from '@/design-system';
import { formatCount, formatDateTime, formatFixed, NO_VALUE, plural } from '../shared/format';

const LEAF_NOUN = { one: 'leaf', many: 'leaves' };

function sinceText(value: string | null | undefined): string {
  const text = formatDateTime(value);
  return text === NO_VALUE ? 'unknown' : text;
}

type MixRow = MessageMixReport['interfaces'][number]['entries'][number];

const MIX_COLUMNS: DataTableColumn<MixRow>[] = [
  { key: 'messageType', header: 'Message type', sortable: true },
  {
    key: 'messageCount',
    header: 'Messages',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'sharePercent',
    header: 'Share of total',
    align: 'right',
    cell: (v) => formatFixed(v as number, 1, '%'),
  },
];

export function MessageMixBody(props: { data: MessageMixReport; onMessageType: (type: string) => void }) {
  return (
    <div className="flex flex-col gap-4">
      {props.data.interfaces.map((entry) => (
        <div key={entry.interfaceId} className="flex flex-col gap-2">
          <h3 className="font-mono text-desktop-sm font-semibold">{displayText(entry.interfaceId)}</h3>
          <p className="text-desktop-xs text-text-secondary">
            {formatCount(entry.totalMessages)} messages since {sinceText(entry.learningStartedAt)}
          </p>
          {entry.entries.length > 0 && (
            <DataTable
              data={entry.entries}
              columns={MIX_COLUMNS}
              density="dense"
              pageSize={10}
              getRowId={(row) => row.messageType}
              onRowSelect={(row) => props.onMessageType(row.messageType)}
            />
          )}
        </div>
      ))}
    </div>
  );
}

type TokenRow = DriftTimelineReport['newTokens'][number] & { rowId: string };

const TOKEN_COLUMNS: DataTableColumn<TokenRow>[] = [
  { key: 'firstSeen', header: 'First seen', sortable: true, cell: (v) => formatDateTime(v as string) },
  { key: 'fieldPath', header: 'Field' },
  { key: 'token', header: 'Pattern', cell: (v) => <code className="font-mono">{String(v)}</code> },
  {
    key: 'occurrenceCount',
    header: 'Occurrences',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
];

export function driftLine(data: DriftTimelineReport): string {
  const rate =
    data.newPatternsPerThousandMessages === null || data.newPatternsPerThousandMessages === undefined
      ? 'no messages in window, so no rate'
      : `${formatCount(data.messagesInWindow)} messages in window · ${data.newPatternsPerThousandMessages.toFixed(2)} per 1,000`;
  return `${plural(data.newPatternCount, 'new pattern')} · ${rate} · learned bucket holds ${formatCount(data.bucketMessageCount)} messages`;
}

export function DriftBody({ data }: { data: DriftTimelineReport }) {
  return (
    <div className="flex flex-col gap-3">
      <p className="text-desktop-sm text-text-secondary">{driftLine(data)}</p>
      {data.mutedLeaves.length > 0 && (
        <div className="flex flex-col gap-1">
          <p className="text-desktop-sm text-status-warning">
            High-cardinality: drift detection muted on these leaves. A leaf at its distinct-token cap drops
            new tokens silently, so it cannot be read as stable.
          </p>
          <div className="flex flex-wrap gap-1">
            {data.mutedLeaves.map((leaf) => (
              <Badge key={`${leaf.fieldPath}:${leaf.kind}`} variant="warning" size="sm">
                {leaf.fieldPath} [{leaf.kind ?? NO_VALUE}] · {formatCount(leaf.distinctTokens)} distinct
              </Badge>
            ))}
          </div>
        </div>
      )}
      {data.driftAlerts.length > 0 && (
        <div className="flex flex-col gap-1 text-desktop-sm">
          <p className="font-medium">Adjudicated drift alerts:</p>
          {data.driftAlerts.map((alert, index) => (
            <p key={index}>
              {displayText(alert.severity ?? NO_VALUE)} {formatDateTime(alert.timestamp)} —{' '}
              {displayText(alert.summary ?? '')}
            </p>
          ))}
        </div>
      )}
      {data.newTokens.length > 0 && (
        <DataTable
          data={data.newTokens.map((token, index) => ({
            ...token,
            token: token.token ?? '',
            rowId: `${token.fieldPath}:${index}`,
          }))}
          columns={TOKEN_COLUMNS}
          density="dense"
          pageSize={15}
          getRowId={(row) => row.rowId}
        />
      )}
    </div>
  );
}

type CodeRow = CodeDistributionReport['entries'][number];

const CODE_COLUMNS: DataTableColumn<CodeRow>[] = [
  { key: 'code', header: 'Code', sortable: true },
  {
    key: 'occurrenceCount',
    header: 'Occurrences',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'sharePercent',
    header: 'Share of occurrences',
    align: 'right',
    cell: (v) => formatFixed(v as number, 1, '%'),
  },
];

export function LeafSelect(props: {
  leaves: readonly string[];
  value: string;
  onChange: (leaf: string) => void;
}) {
  const leafOptions = useMemo(
    () => props.leaves.map((leaf) => ({ value: leaf, label: leaf })),
    [props.leaves],
  );
  return (
    <div className="flex items-center gap-2">
      <span className="text-desktop-xs font-medium text-text-secondary">Allowlisted leaf</span>
      <SearchSelect
        ariaLabel="Allowlisted leaf"
        size="sm"
        value={props.value}
        onValueChange={props.onChange}
        options={leafOptions}
        noun={LEAF_NOUN}
      />
    </div>
  );
}

export function CodeDistributionBody({ data }: { data: CodeDistributionReport }) {
  return (
    <div className="flex flex-col gap-2">
      <p className="text-desktop-sm text-text-secondary">
        {plural(data.distinctCodes, 'distinct code')} over {formatCount(data.totalOccurrences)} occurrences
        since {sinceText(data.learningStartedAt)}
      </p>
      {data.atTokenCap && (
        <p className="text-desktop-sm text-status-warning">
          This leaf is at its distinct-token cap: what follows is the distribution of the first codes
          observed, because late-arriving codes were dropped while early ones kept counting.
        </p>
      )}
      <DataTable
        data={data.entries}
        columns={CODE_COLUMNS}
        density="dense"
        pageSize={20}
        getRowId={(row) => row.code}
      />
    </div>
  );
}
