'use client';

import { Download, FileText } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getHealingAudit,
  getImpactReports,
  saveBlob,
  saveCsv,
  skippedRecordsNote,
  type BridgeEnvelope,
  type DownloadOutcome,
  type EnvelopeError,
  type HealingAuditRecord,
  type ImpactReport,
} from '@/client-core';
import {
  Badge,
  Button,
  DataTable,
  displayText,
  ErrorState,
  Input,
  KpiStrip,
  ModuleHero,
  type BadgeVariant,
  type DataTableColumn,
  useWriteGuard,
} from '@/design-system';
import {
  DEFAULT_EXPOSURE_PER_INSTALL,
  evidenceCsv,
  evidenceFileName,
  evidenceHtml,
  exposureAmount,
  formatCount,
  formatUsd,
  reportExposure,
  totalExposure,
} from './evidence-export';

type EvidenceState =
  | { kind: 'loading' }
  | { kind: 'unreachable' }
  | {
      kind: 'loaded';
      reports: ImpactReport[];
      reportsSkipped: number;
      reportError: EnvelopeError | null;
      audit: HealingAuditRecord[];
      auditSkipped: number;
      /** Why the audit trail's own read failed, or null when it answered. */
      auditError: string | null;
    };

const REJECTED: BridgeEnvelope<never> = {
  success: false,
  error: { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" },
};

const AUDIT_FAILED = 'The remediation audit trail could not be read.';

const auditFailure = (audit: BridgeEnvelope<unknown>) =>
  audit.success ? null : audit.error?.message || AUDIT_FAILED;

export function evidenceSeverityVariant(severity: string): BadgeVariant {
  const lower = severity.toLowerCase();
  if (lower === 'critical') return 'danger';
  if (lower === 'high' || lower === 'medium') return 'warning';
  if (lower === 'low') return 'info';
  return 'neutral';
}

interface ReportRow {
  id: string;
  vendor: string;
  version: string;
  severity: string;
  installs: number;
  percent: number;
  exposure: number;
  firstObserved: number;
  action: string;
}

interface AuditRow {
  id: string;
  timestamp: number;
  action: string;
  rule: string;
  actor: string;
  details: string;
}

function describeSave(name: string, outcome: DownloadOutcome): { text: string; failed: boolean } {
  if (outcome.status === 'saved')
    return { text: `Saved ${outcome.fileName} to ${outcome.path}.`, failed: false };
  if (outcome.status === 'handed-off')
    return { text: `${name} was handed to the browser's downloads.`, failed: false };
  return { text: `Could not save ${name}: ${outcome.message}`, failed: true };
}

const timeOf = (iso: string) => {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? time : 0;
};

const REPORT_COLUMNS: DataTableColumn<ReportRow>[] = [
  {
    key: 'vendor',
    header: 'Vendor',
    sortable: true,
    cell: (_value, row) => (
      <span>
        {row.vendor} <span className="text-text-tertiary">{row.version}</span>
      </span>
    ),
  },
  {
    key: 'severity',
    header: 'Severity',
    sortable: true,
    cell: (_value, row) => (
      <Badge size="sm" variant={evidenceSeverityVariant(row.severity)}>
        {row.severity}
      </Badge>
    ),
  },
  {
    key: 'installs',
    header: 'Installs',
    sortable: true,
    numeric: true,
    align: 'right',
    cell: (_v, row) => formatCount(row.installs),
  },
  {
    key: 'percent',
    header: '% network',
    sortable: true,
    numeric: true,
    align: 'right',
    cell: (_v, row) => `${row.percent.toFixed(1)}%`,
  },
  { key: 'exposure', header: 'Est. exposure', align: 'right', cell: (_v, row) => formatUsd(row.exposure) },
  {
    key: 'firstObserved',
    header: 'First observed',
    sortable: true,
    cell: (_v, row) => (row.firstObserved === 0 ? '—' : new Date(row.firstObserved).toLocaleDateString()),
  },
  { key: 'action', header: 'Recommended action' },
];

const AUDIT_COLUMNS: DataTableColumn<AuditRow>[] = [
  {
    key: 'timestamp',
    header: 'Timestamp',
    sortable: true,
    cell: (_v, row) => (row.timestamp === 0 ? '—' : new Date(row.timestamp).toLocaleString()),
  },
  { key: 'action', header: 'Action', sortable: true },
  { key: 'rule', header: 'Rule', sortable: true },
  { key: 'actor', header: 'Actor', sortable: true },
  {
    key: 'details',
    header: 'Details',
    cell: (_v, row) => (
      <span className="block max-w-80 truncate" title={row.details || undefined}>
        {row.details || '—'}
      </span>
    ),
  },
];

export function EvidenceScreen() {
  const [state, setState] = useState<EvidenceState>({ kind: 'loading' });
  const [entry, setEntry] = useState(String(DEFAULT_EXPOSURE_PER_INSTALL));
  const [saved, setSaved] = useState<{ text: string; failed: boolean } | null>(null);
  // A file is saved once per press: until the save has ended its button takes no other.
  const writes = useWriteGuard();
  const run = useRef(0);

  const load = useCallback(async () => {
    const id = ++run.current;
    setState({ kind: 'loading' });
    const [reports, audit] = await Promise.all([
      getImpactReports().catch(() => REJECTED),
      getHealingAudit().catch(() => REJECTED),
    ]);
    if (id !== run.current) return;
    if (!reports.success && reports.error?.code === 'NETWORK_ERROR') {
      setState({ kind: 'unreachable' });
      return;
    }
    setState({
      kind: 'loaded',
      reports: reports.success ? (reports.data?.records ?? []) : [],
      reportsSkipped: reports.success ? (reports.data?.skipped ?? 0) : 0,
      reportError: reports.success ? null : (reports.error ?? { code: 'UNKNOWN_ERROR', message: '' }),
      audit: audit.success ? (audit.data?.records ?? []) : [],
      auditSkipped: audit.success ? (audit.data?.skipped ?? 0) : 0,
      auditError: auditFailure(audit),
    });
  }, []);

  /** Reads the audit trail alone again, after its own read failed. */
  const loadAudit = useCallback(async () => {
    const id = run.current;
    const audit = await getHealingAudit().catch(() => REJECTED);
    if (id !== run.current) return;
    setState((current) =>
      current.kind === 'loaded'
        ? {
            ...current,
            audit: audit.success ? (audit.data?.records ?? []) : [],
            auditSkipped: audit.success ? (audit.data?.skipped ?? 0) : 0,
            auditError: auditFailure(audit),
          }
        : current,
    );
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    return () => {
      run.current += 1;
    };
  }, [load]);

  if (state.kind === 'loading')
    return <p className="p-desktop-md text-desktop-sm text-text-secondary">Loading evidence…</p>;
  if (state.kind === 'unreachable') {
    return (
      <ErrorState
        title="Evidence unavailable"
        description="Can't reach Norv. Start the local Bridge to load first-catch evidence."
        retryLabel="Retry"
        onRetry={() => void load()}
        className="m-desktop-md rounded-surface border border-status-error/40"
      />
    );
  }

  const perInstall = exposureAmount(entry);
  const { reports, audit } = state;
  const reportsNote = skippedRecordsNote(state.reportsSkipped, 'impact report', 'impact reports');
  const auditNote = skippedRecordsNote(state.auditSkipped, 'audit record', 'audit records');
  // Every report left out: the empty state would claim nothing was caught, while an
  // unreadable report may be a critical one.
  const unreadableNote = reports.length === 0 ? reportsNote : null;
  // Without readable reports, or without the audit trail, their figures are unknown:
  // a "$0" or a "0" beside the failure would claim that nothing was caught.
  const reportsFailed = state.reportError !== null || unreadableNote !== null;
  const exportFile = (kind: 'csv' | 'html') =>
    writes.run(async () => {
      const name = evidenceFileName(kind);
      setSaved({ text: `Saving ${name}…`, failed: false });
      const outcome = await (kind === 'csv'
        ? saveCsv(evidenceCsv(reports, perInstall), name)
        : saveBlob(new Blob([evidenceHtml(reports, perInstall)], { type: 'text/html' }), name));
      setSaved(describeSave(name, outcome));
    }, kind);
  const reportRows: ReportRow[] = reports.map((report) => ({
    id: report.id,
    vendor: report.vendor,
    version: report.version,
    severity: report.severity,
    installs: report.affectedInstallations,
    percent: report.affectedPercentage,
    exposure: reportExposure(report, perInstall),
    firstObserved: timeOf(report.firstObserved),
    action: report.recommendedAction,
  }));
  const auditRows: AuditRow[] = audit.map((record) => ({
    id: record.id,
    timestamp: timeOf(record.timestamp),
    action: record.action,
    rule: record.ruleId,
    actor: record.actor,
    details: record.details ?? '',
  }));

  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-desktop-md">
      <ModuleHero
        eyebrow="Evidence"
        title="First-Catch Evidence"
        description="Vendor-upgrade impacts Norv surfaced across the network, with the dollarized framing the pilot review needs. Export a self-contained artifact for offline review."
        actions={
          <>
            <Button
              size="sm"
              variant="secondary"
              leftIcon={<Download aria-hidden size={14} />}
              disabled={reports.length === 0}
              loading={writes.isBusy('csv')}
              onClick={() => void exportFile('csv')}
            >
              CSV
            </Button>
            <Button
              size="sm"
              variant="secondary"
              leftIcon={<FileText aria-hidden size={14} />}
              disabled={reports.length === 0}
              loading={writes.isBusy('html')}
              onClick={() => void exportFile('html')}
            >
              HTML
            </Button>
          </>
        }
      />
      {saved && (
        <p
          role="status"
          className={
            saved.failed ? 'text-desktop-sm text-status-error' : 'text-desktop-sm text-status-success'
          }
        >
          {displayText(saved.text)}
        </p>
      )}
      <KpiStrip
        columns={3}
        tiles={[
          {
            id: 'exposure',
            label: 'Estimated exposure',
            value: reportsFailed ? '—' : formatUsd(totalExposure(reports, perInstall)),
            hint: `${formatUsd(perInstall)} assumed per affected install`,
            tone: 'accent',
            lead: true,
          },
          {
            id: 'reports',
            label: 'Impact reports',
            value: reportsFailed ? '—' : reports.length,
            tone: 'info',
          },
          {
            id: 'audit',
            label: 'Remediation actions logged',
            value: state.auditError !== null ? '—' : audit.length,
            tone: 'neutral',
          },
        ]}
      />
      <div className="flex flex-wrap items-end gap-3">
        <label className="flex flex-col gap-1">
          <span className="text-desktop-xs text-text-secondary">Exposure per affected install</span>
          <Input
            inputSize="sm"
            type="number"
            min={0}
            step={500}
            value={entry}
            onChange={(event) => setEntry(event.target.value)}
            className="w-40"
          />
        </label>
        <span className="text-desktop-xs text-text-tertiary">
          Derived figure — not an engine-measured cost.
        </span>
      </div>
      {reportsFailed ? (
        <div role="alert" className="rounded-surface border border-status-error/40 p-4">
          <h2 className="cv-text-title">Impact reports unavailable</h2>
          <p className="text-desktop-sm text-text-secondary">
            {unreadableNote ?? (state.reportError?.message || 'The impact reports could not be loaded.')}
          </p>
          <Button className="mt-2" size="sm" variant="secondary" onClick={() => void load()}>
            Retry
          </Button>
        </div>
      ) : reports.length > 0 ? (
        <section>
          <h2 className="cv-text-title mb-2">Impact reports</h2>
          <DataTable data={reportRows} columns={REPORT_COLUMNS} density="dense" />
          {reportsNote && <p className="mt-2 text-desktop-sm text-status-warning">{reportsNote}</p>}
        </section>
      ) : (
        <section className="rounded-surface border border-shell-border p-4">
          <h2 className="cv-text-title">No first-catch evidence yet</h2>
          <p className="text-desktop-sm text-text-secondary">
            Norv surfaces a vendor-upgrade impact here once the network detects a meaningful change. Nothing
            is fabricated — this stays empty until a real catch lands.
          </p>
        </section>
      )}
      <section>
        <h2 className="cv-text-title mb-2">Remediation audit trail</h2>
        {state.auditError !== null ? (
          // The trail's own read failed: say why and let the operator read it alone again.
          <ErrorState
            title="Remediation audit trail unavailable"
            description={
              reportsFailed
                ? state.auditError
                : `${state.auditError} — the impact reports above are unaffected.`
            }
            retryLabel="Retry"
            onRetry={() => void loadAudit()}
          />
        ) : auditRows.length === 0 ? (
          <p className="text-desktop-sm text-text-secondary">No remediation actions recorded yet.</p>
        ) : (
          <DataTable data={auditRows} columns={AUDIT_COLUMNS} density="dense" />
        )}
        {auditNote && <p className="mt-2 text-desktop-sm text-status-warning">{auditNote}</p>}
      </section>
    </div>
  );
}
