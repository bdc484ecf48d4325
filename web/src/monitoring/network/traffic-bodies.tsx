'use client';

import type { AlertHistoryReport, DiurnalProfileReport, ThroughputReport } from '@/client-core';
import {
  Badge,
  CHART_CATEGORICAL,
  DataTable,
  displayText,
  Sparkline,
  type DataTableColumn,
} from '@/design-system';
import { formatCount, formatDateTime, formatFixed, NO_VALUE, plural } from '../shared/format';
import { busiestHourLine, rateLine } from './network-model';

interface ThroughputRow {
  interfaceId: string;
  messages: number | null;
  errorRate: string;
  validationMode: string;
  hoursWithTraffic: string;
  series: number[];
}

const THROUGHPUT_COLUMNS: DataTableColumn<ThroughputRow>[] = [
  { key: 'interfaceId', width: '200px', minWidth: 120, header: 'Interface', sortable: true },
  {
    key: 'messages',
    width: '110px',
    minWidth: 80,
    header: 'Messages',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  { key: 'errorRate', width: '130px', minWidth: 90, header: 'Errors / messages', align: 'right' },
  { key: 'validationMode', width: '130px', minWidth: 90, header: 'Validation mode' },
  { key: 'hoursWithTraffic', width: '130px', minWidth: 90, header: 'Hours with traffic', align: 'right' },
  {
    key: 'series',
    width: '120px',
    minWidth: 110,
    header: 'Volume',
    cell: (v) => {
      const values = v as number[];
      return values.length > 1 ? (
        <Sparkline data={values} width={90} height={20} color={CHART_CATEGORICAL[0]} />
      ) : (
        NO_VALUE
      );
    },
  },
];

export function ThroughputBody({ data }: { data: ThroughputReport }) {
  const rows: ThroughputRow[] = data.interfaces.map((row) => ({
    interfaceId: row.interfaceId,
    messages: row.totalMessages ?? null,
    errorRate: `${formatCount(row.totalErrors)} / ${formatCount(row.totalMessages)} (${formatFixed(row.errorRatePercent, 2, '%')})`,
    validationMode: row.validationMode || 'not configured',
    hoursWithTraffic: `${formatCount(row.hoursWithTraffic)} of ${formatCount(row.hoursInWindow)}`,
    series: row.points.map((point) => point.messagesProcessed ?? 0),
  }));
  return (
    <div className="flex flex-col gap-2">
      <p className="text-desktop-xs text-text-secondary">
        {formatDateTime(data.window.from)} — {formatDateTime(data.window.to)} ·{' '}
        {(data.window.granularity ?? NO_VALUE).toLowerCase()} buckets
      </p>
      <DataTable
        data={rows}
        columns={THROUGHPUT_COLUMNS}
        pageSize={10}
        truncationOrder={[
          'series',
          'hoursWithTraffic',
          'validationMode',
          'errorRate',
          'messages',
          'interfaceId',
        ]}
        // Beside the assistant pane the columns give way rather than scroll sideways.
        fitWidth
        getRowId={(row) => row.interfaceId}
      />
    </div>
  );
}

type AlertRow = AlertHistoryReport['interfaces'][number]['alerts'][number] & { rowId: string };

const ALERT_COLUMNS: DataTableColumn<AlertRow>[] = [
  { key: 'timestamp', header: 'Raised', sortable: true, cell: (v) => formatDateTime(v as string) },
  { key: 'severity', header: 'Severity' },
  { key: 'alertKind', header: 'Kind' },
  { key: 'messageType', header: 'Message type' },
  { key: 'summary', header: 'Summary' },
];

export function AlertHistoryBody({ data }: { data: AlertHistoryReport }) {
  return (
    <div className="flex flex-col gap-4">
      {data.interfaces.map((entry) => (
        <div key={entry.interfaceId} className="flex flex-col gap-2">
          <h3 className="font-mono text-desktop-sm font-semibold">{displayText(entry.interfaceId)}</h3>
          <p className="text-desktop-xs text-text-secondary">
            {rateLine(entry.alerts.length, entry.alertsPerThousandMessages, entry.messagesInWindow)}
          </p>
          <div className="flex flex-wrap gap-1">
            {entry.episodesByKind.map((kind) => (
              <Badge key={kind.alertKind} variant="neutral" size="sm">
                {kind.alertKind}: {plural(kind.episodes, 'episode')}
              </Badge>
            ))}
          </div>
          <DataTable
            data={entry.alerts.map((alert, index) => ({ ...alert, rowId: `${entry.interfaceId}:${index}` }))}
            columns={ALERT_COLUMNS}
            density="dense"
            pageSize={10}
            truncationOrder={['summary', 'messageType', 'alertKind', 'severity', 'timestamp']}
            getRowId={(row) => row.rowId}
          />
        </div>
      ))}
    </div>
  );
}

interface HourRow {
  hour: string;
  average: string;
  days: string;
}

const HOUR_COLUMNS: DataTableColumn<HourRow>[] = [
  { key: 'hour', header: 'Hour (local)' },
  { key: 'average', header: 'Average messages', numeric: true },
  { key: 'days', header: 'Days observed', numeric: true },
];

export function DiurnalBody({ data }: { data: DiurnalProfileReport }) {
  const single = data.interfaces.length === 1;
  return (
    <div className="flex flex-col gap-4">
      {data.interfaces.map((entry) => {
        const line = busiestHourLine(entry.cells, entry.daysObserved);
        return (
          <div key={entry.interfaceId} className="flex flex-col gap-2">
            <div className="flex items-center gap-2">
              <h3 className="font-mono text-desktop-sm font-semibold">{displayText(entry.interfaceId)}</h3>
              {entry.hasSufficientHistory ? (
                <Badge variant="neutral" size="sm">
                  profile · {formatCount(entry.daysObserved)} days
                </Badge>
              ) : (
                <Badge variant="warning" size="sm">
                  raw series · {formatCount(entry.daysObserved)} days, below the 7-day floor
                </Badge>
              )}
            </div>
            {entry.cells.length > 1 && (
              <Sparkline
                data={entry.cells.map((cell) => cell.averageMessages ?? 0)}
                width={240}
                height={28}
                baseline
              />
            )}
            {line && <p className="text-desktop-xs text-text-secondary">{line}</p>}
            {single && (
              <DataTable
                data={entry.cells.map((cell) => ({
                  hour: `${String(cell.hourOfDay).padStart(2, '0')}:00`,
                  average: formatFixed(cell.averageMessages, 1),
                  days: formatCount(cell.daysObserved),
                }))}
                columns={HOUR_COLUMNS}
                density="dense"
                pageSize={24}
                getRowId={(row) => row.hour}
              />
            )}
          </div>
        );
      })}
    </div>
  );
}
