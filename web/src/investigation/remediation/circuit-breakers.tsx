'use client';

import { RotateCcw } from 'lucide-react';
import { useState } from 'react';
import {
  getCircuitBreakers,
  skippedRecordsNote,
  getInterfaces,
  resetCircuitBreaker,
  useBridgeCall,
  type CircuitBreaker,
} from '@/client-core';
import {
  Badge,
  Button,
  DataTable,
  HelpTip,
  ModuleHero,
  Skeleton,
  ToolEmptyState,
  type BadgeVariant,
  type DataTableColumn,
  useWriteGuard,
} from '@/design-system';

export function breakerVariant(state: string): BadgeVariant {
  const lower = state.toLowerCase();
  if (lower === 'closed') return 'success';
  if (lower === 'open') return 'danger';
  if (lower === 'halfopen' || lower === 'half-open') return 'warning';
  return 'neutral';
}

interface BreakerRow {
  id: string;
  interface: string;
  state: string;
  failures: number;
  lastTripped: number | null;
  action: string;
}

const groupDigits = new Intl.NumberFormat('en-US');

export function CircuitBreakersScreen() {
  const breakers = useBridgeCall(getCircuitBreakers);
  const interfaces = useBridgeCall(getInterfaces);
  const [replaced, setReplaced] = useState<Record<string, CircuitBreaker>>({});
  // One reset per breaker at a time; two breakers can be reset side by side.
  const writes = useWriteGuard();
  const [actionError, setActionError] = useState<string | null>(null);

  const reset = (interfaceId: string) =>
    writes.run(async () => {
      setActionError(null);
      const envelope = await resetCircuitBreaker(interfaceId);
      if (envelope.success && envelope.data) {
        const breaker = envelope.data;
        setReplaced((current) => ({ ...current, [breaker.interfaceId]: breaker }));
      } else setActionError(envelope.error?.message || 'Reset failed.');
    }, interfaceId);

  const names = new Map((interfaces.data ?? []).map((entry) => [entry.id, entry.name]));
  const skippedNote = skippedRecordsNote(breakers.data?.skipped ?? 0, 'circuit breaker', 'circuit breakers');
  const rows: BreakerRow[] = (breakers.data?.records ?? []).map((original) => {
    const breaker = replaced[original.interfaceId] ?? original;
    const tripped = breaker.lastTrippedAt ? Date.parse(breaker.lastTrippedAt) : NaN;
    return {
      id: breaker.interfaceId,
      interface: names.get(breaker.interfaceId) ?? breaker.interfaceId,
      state: breaker.state,
      failures: breaker.failureCount,
      lastTripped: Number.isFinite(tripped) ? tripped : null,
      action: breaker.interfaceId,
    };
  });
  // Every breaker left out: an empty list would claim no breaker is tracked, while an
  // unreadable one may be open.
  const unreadableNote = rows.length === 0 ? skippedNote : null;

  const columns: DataTableColumn<BreakerRow>[] = [
    {
      key: 'interface',
      header: 'Interface',
      sortable: true,
      cell: (_value, row) =>
        names.has(row.id) ? (
          <div className="flex flex-col">
            <span>{row.interface}</span>
            <span className="font-mono text-desktop-xs text-text-tertiary">{row.id}</span>
          </div>
        ) : (
          <span className="font-mono">{row.id}</span>
        ),
    },
    {
      key: 'state',
      header: 'State',
      sortable: true,
      cell: (_value, row) => <Badge variant={breakerVariant(row.state)}>{row.state}</Badge>,
    },
    {
      key: 'failures',
      header: 'Failures',
      sortable: true,
      numeric: true,
      align: 'right',
      cell: (_value, row) => groupDigits.format(row.failures),
    },
    {
      key: 'lastTripped',
      header: 'Last tripped',
      sortable: true,
      cell: (_value, row) => (row.lastTripped === null ? '—' : new Date(row.lastTripped).toLocaleString()),
    },
    {
      key: 'action',
      header: 'Action',
      align: 'right',
      cell: (_value, row) => (
        <Button
          size="sm"
          variant="secondary"
          aria-label={`Reset ${row.interface}`}
          leftIcon={<RotateCcw aria-hidden size={14} />}
          loading={writes.isBusy(row.id)}
          onClick={() => void reset(row.id)}
        >
          Reset
        </Button>
      ),
    },
  ];

  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-desktop-md">
      <ModuleHero
        eyebrow="Norv Console"
        title={
          <span className="inline-flex items-center gap-2">
            Circuit Breakers
            <HelpTip
              label="a circuit breaker"
              placement="bottom"
              content="A circuit breaker stops the remediation engine from re-attempting a rule that keeps failing on one interface. It opens after a run of consecutive failures, stays open until you reset it, and half-open means the engine is trying one attempt to see whether the interface recovered."
            />
          </span>
        }
        description="Per-interface brakes the remediation engine trips after repeated rule failures. An open breaker means remediation is halted for that interface until you re-arm it."
      />
      {breakers.loading && !breakers.data ? (
        <div className="flex flex-col gap-3" aria-label="Loading circuit breakers">
          {[0, 1, 2].map((index) => (
            <Skeleton key={index} className="h-16 animate-pulse" />
          ))}
        </div>
      ) : (breakers.error && !breakers.data) || unreadableNote ? (
        <div role="alert" className="rounded-surface border border-status-error/40 p-4">
          <h2 className="cv-text-title">Remediation engine unavailable</h2>
          <p className="text-desktop-sm text-text-secondary">{unreadableNote ?? breakers.error?.message}</p>
          <Button className="mt-2" size="sm" variant="secondary" onClick={() => void breakers.refetch()}>
            Retry
          </Button>
        </div>
      ) : rows.length === 0 ? (
        <ToolEmptyState
          title="No circuit breakers tracked"
          description="The remediation engine has not tripped any breakers. When an interface accumulates repeated rule failures, its breaker appears here."
        />
      ) : (
        <>
          {actionError && (
            <p role="alert" className="text-desktop-sm text-status-error">
              {actionError}
            </p>
          )}
          {skippedNote && <p className="text-desktop-sm text-status-warning">{skippedNote}</p>}
          <DataTable data={rows} columns={columns} stickyFirstColumn />
        </>
      )}
    </div>
  );
}
