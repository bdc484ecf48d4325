'use client';

import { Badge, Button, DataTable, type DataTableColumn, type Density } from '@/design-system';
import type { MessageSource, SourceConfigRecord } from '@/client-core';
import { formatCount, formatDateTime } from '../shared/format';
import { sourceLabel, sourceRowIds, sourceStatus } from './source-form';

type SourceRow = MessageSource & { rowId: string };

const SOURCE_COLUMNS: DataTableColumn<SourceRow>[] = [
  {
    key: 'sourceType',
    width: '220px',
    minWidth: 160,
    header: 'Source',
    sortable: true,
    cell: (_, row) => (
      <div className="flex flex-col">
        <span className="font-medium">{sourceLabel(row)}</span>
        {row.name && <span className="text-desktop-xs text-text-tertiary">{row.sourceType}</span>}
      </div>
    ),
  },
  {
    key: 'interfaceId',
    width: '200px',
    minWidth: 120,
    header: 'Interface',
    sortable: true,
    cell: (_, row) =>
      row.interfaceId ? (
        <span className="font-mono">
          {row.interfaceId}
          {row.interfaceIdIsPrefix && <span className="text-text-tertiary"> · all channels</span>}
        </span>
      ) : (
        <span className="text-text-tertiary italic">Not joined to an interface</span>
      ),
  },
  {
    key: 'isRunning',
    // Room for the widest status badge, "Unhealthy", at every density.
    width: '120px',
    minWidth: 120,
    header: 'Status',
    sortable: true,
    cell: (_, row) => {
      const status = sourceStatus(row);
      return <Badge variant={status.variant}>{status.label}</Badge>;
    },
  },
  {
    key: 'messagesReceived',
    width: '100px',
    minWidth: 80,
    header: 'Messages',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'errorCount',
    width: '80px',
    minWidth: 64,
    header: 'Errors',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'consecutiveFailures',
    width: '110px',
    minWidth: 80,
    header: 'Consecutive failures',
    sortable: true,
    numeric: true,
    cell: (v) => formatCount(v as number),
  },
  {
    key: 'lastMessageAt',
    width: '170px',
    minWidth: 120,
    header: 'Last message',
    sortable: true,
    cell: (v) => formatDateTime(v as string),
  },
];

export function SourcesTable(props: {
  sources: readonly MessageSource[];
  density: Density;
  onOpen: (source: MessageSource) => void;
}) {
  const ids = sourceRowIds(props.sources);
  // The table skips the cell of an absent value, so texts that have a cell of their
  // own for "absent" are handed over as empty texts.
  const rows: SourceRow[] = props.sources.map((source, index) => ({
    ...source,
    interfaceId: source.interfaceId ?? '',
    lastMessageAt: source.lastMessageAt ?? '',
    rowId: ids[index]!,
  }));
  return (
    <DataTable
      data={rows}
      columns={SOURCE_COLUMNS}
      density={props.density}
      stickyFirstColumn
      // Beside the assistant pane the columns give way rather than scroll sideways.
      fitWidth
      getRowId={(row) => row.rowId}
      onRowSelect={props.onOpen}
      onRowOpen={props.onOpen}
    />
  );
}

function Unset({ word }: { word: string }) {
  return <span className="text-text-tertiary italic">{word}</span>;
}

function OnOff({ on }: { on: boolean | null | undefined }) {
  return on ? <Badge variant="success">on</Badge> : <Unset word="off" />;
}

const CONFIG_TRUNCATION = [
  'trackOrderLinkage',
  'alertOnWarnings',
  'quietHours',
  'silenceThreshold',
  'profile',
  'validationMode',
  'name',
  'action',
];

export function ConfigTable(props: {
  configs: readonly SourceConfigRecord[];
  density: Density;
  onConfigure: (config: SourceConfigRecord) => void;
}) {
  const columns: DataTableColumn<SourceConfigRecord & { action: string }>[] = [
    { key: 'name', width: '200px', minWidth: 140, header: 'Source', sortable: true },
    {
      key: 'validationMode',
      width: '120px',
      minWidth: 96,
      header: 'Validation',
      sortable: true,
      cell: (v) => (v ? String(v) : <Unset word="compatibility" />),
    },
    {
      key: 'profile',
      width: '130px',
      minWidth: 90,
      header: 'Profile',
      sortable: true,
      cell: (v) => (v ? String(v) : <Unset word="spec only" />),
    },
    {
      key: 'silenceThreshold',
      width: '130px',
      minWidth: 96,
      header: 'Silence threshold',
      sortable: true,
      cell: (v) => (v ? String(v) : <Unset word="disarmed" />),
    },
    {
      key: 'quietHours',
      width: '140px',
      minWidth: 96,
      header: 'Quiet hours (UTC)',
      sortable: true,
      cell: (v) => (v ? String(v) : <Unset word="none" />),
    },
    {
      key: 'alertOnWarnings',
      width: '100px',
      minWidth: 80,
      header: 'Warn alerts',
      sortable: true,
      cell: (v) => <OnOff on={v as boolean} />,
    },
    {
      key: 'trackOrderLinkage',
      width: '110px',
      minWidth: 90,
      header: 'Order linkage',
      sortable: true,
      cell: (v) => <OnOff on={v as boolean} />,
    },
    {
      key: 'action',
      width: '110px',
      minWidth: 110,
      header: '',
      cell: (_, row) => (
        <Button
          size="sm"
          variant="secondary"
          onClick={() => props.onConfigure(props.configs.find((c) => c.name === row.name) ?? row)}
        >
          Configure
        </Button>
      ),
    },
  ];
  return (
    <DataTable
      data={props.configs.map((config) => ({
        ...config,
        validationMode: config.validationMode ?? '',
        profile: config.profile ?? '',
        silenceThreshold: config.silenceThreshold ?? '',
        quietHours: config.quietHours ?? '',
        alertOnWarnings: config.alertOnWarnings ?? false,
        trackOrderLinkage: config.trackOrderLinkage ?? false,
        action: '',
      }))}
      columns={columns}
      density={props.density}
      stickyFirstColumn
      // The settings give way first; the "Configure" button keeps its whole width, since a
      // cut-off button cannot be pressed.
      truncationOrder={CONFIG_TRUNCATION}
      fitWidth
      getRowId={(row, index) => `${row.name}#${index}`}
    />
  );
}
