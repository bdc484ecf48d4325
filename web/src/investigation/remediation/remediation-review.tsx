'use client';

import { Activity, Pause, ShieldCheck } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { getAuditLog, getPlaybooks, getReviewItems, useNorvStore, type BridgeEnvelope } from '@/client-core';
import {
  asSentence,
  Badge,
  DonutChart,
  ErrorState,
  MetricCard,
  StaleNotice,
  displayText,
} from '@/design-system';

const groupDigits = new Intl.NumberFormat('en-US');
const UNKNOWN = '—';

/** How one read of the screen ended: still running, read, or failed with a reason. */
type ReadState = { status: 'loading' } | { status: 'read' } | { status: 'failed'; reason: string };

const LOADING: ReadState = { status: 'loading' };

function outcome(envelope: BridgeEnvelope<unknown>, fallback: string): ReadState {
  return envelope.success && envelope.data
    ? { status: 'read' }
    : { status: 'failed', reason: envelope.error?.message || fallback };
}

const failureOf = (state: ReadState) => (state.status === 'failed' ? state.reason : null);

export function RemediationReviewScreen() {
  const playbooks = useNorvStore((state) => state.playbooks);
  const auditLog = useNorvStore((state) => state.auditLog);
  const [pendingCount, setPendingCount] = useState<number | null>(null);
  const [audit, setAudit] = useState<ReadState>(LOADING);
  const [review, setReview] = useState<ReadState>(LOADING);
  const [playbookRead, setPlaybookRead] = useState<ReadState>(LOADING);
  // Every load takes the next number; answers of an older load, or after the screen
  // closed, are dropped.
  const run = useRef(0);

  const load = useCallback(() => {
    const mine = ++run.current;
    const live = () => mine === run.current;
    setAudit(LOADING);
    setReview(LOADING);
    void getAuditLog().then((envelope) => {
      if (!live()) return;
      if (envelope.success && envelope.data) useNorvStore.getState().setAuditLog(envelope.data);
      setAudit(outcome(envelope, 'The remediation audit log could not be read.'));
    });
    void getPlaybooks().then((envelope) => {
      if (!live()) return;
      if (envelope.success && envelope.data) useNorvStore.getState().setPlaybooks(envelope.data);
      setPlaybookRead(outcome(envelope, 'The playbooks could not be read.'));
    });
    void getReviewItems().then((envelope) => {
      if (!live()) return;
      if (envelope.success && envelope.data) setPendingCount(envelope.data.records.length);
      setReview(outcome(envelope, 'The review queue could not be read.'));
    });
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- reads the Bridge, an outside system
    load();
    return () => {
      run.current += 1;
    };
  }, [load]);

  // A failed audit read may still leave an audit log read earlier in the session: its
  // figures stay, marked as not refreshed. With none held, the figures are unknown.
  const auditFailure = failureOf(audit);
  const isAuditKnown = audit.status === 'read' || auditLog.length > 0;
  const reviewFailure = failureOf(review);
  const isPendingKnown = pendingCount !== null;
  // The playbooks come from a call the Bridge may not offer; its failure is said in
  // place of the list, never as "none configured".
  const playbookFailure = playbooks.length === 0 ? failureOf(playbookRead) : null;
  const isPlaybooksKnown = playbooks.length > 0 || playbookRead.status === 'read';

  const blocking = [isAuditKnown ? null : auditFailure, isPendingKnown ? null : reviewFailure].filter(
    (reason): reason is string => reason !== null,
  );
  const stale = [isAuditKnown ? auditFailure : null, isPendingKnown ? reviewFailure : null].filter(
    (reason): reason is string => reason !== null,
  );
  const reasons = (list: string[]) => [...new Set(list)].map(asSentence).join(' ');

  const approved = auditLog.filter((entry) => entry.action === 'Approved').length;
  const rejected = auditLog.filter((entry) => entry.action === 'Rejected').length;
  const remediated = auditLog.reduce((sum, entry) => sum + entry.messagesAffected, 0);
  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-desktop-md">
      <h1 className="cv-text-title flex items-center gap-2">
        <ShieldCheck aria-hidden size={18} className="text-accent-current" />
        Remediation Review
      </h1>
      {blocking.length > 0 ? (
        <ErrorState
          title="Remediation review unavailable"
          description={`${reasons(blocking)} Check that the Bridge is running, then retry.`}
          retryLabel="Retry"
          onRetry={load}
          className="rounded-surface border border-status-error/40"
        />
      ) : (
        stale.length > 0 && <StaleNotice since={null} reason={reasons(stale)} onRetry={load} />
      )}
      <div className="grid gap-3 md:grid-cols-4">
        <MetricCard
          label="Active Playbooks"
          value={isPlaybooksKnown ? playbooks.filter((entry) => entry.selfHealEnabled).length : UNKNOWN}
        />
        <MetricCard label="Pending Reviews" value={isPendingKnown ? pendingCount : UNKNOWN} />
        <MetricCard label="Rules Applied" value={isAuditKnown ? approved : UNKNOWN} />
        <MetricCard
          label="Messages Remediated"
          value={isAuditKnown ? groupDigits.format(remediated) : UNKNOWN}
        />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        {isAuditKnown && isPendingKnown && (
          <section className="rounded-surface border border-shell-border bg-surface-panel p-desktop-md">
            <h2 className="cv-text-title">Review Outcomes</h2>
            <DonutChart
              ariaLabel="Review outcomes"
              slices={[
                // An empty ring would draw nothing, so no approvals still draws a sliver; the
                // tooltip and legend report the real count.
                {
                  name: 'Approved',
                  value: approved === 0 ? 1 : approved,
                  label: String(approved),
                  color: '#10b981',
                },
                { name: 'Pending', value: pendingCount, color: '#f59e0b' },
                { name: 'Rejected', value: rejected, color: '#ef4444' },
              ]}
            />
          </section>
        )}
        <section className="rounded-surface border border-shell-border bg-surface-panel p-desktop-md">
          <h2 className="cv-text-title">Per-Interface Status</h2>
          {playbooks.length > 0 ? (
            <ul className="mt-2 flex flex-col gap-2">
              {playbooks.map((playbook) => (
                <li key={playbook.id} className="flex items-center gap-2 text-desktop-sm">
                  {playbook.selfHealEnabled ? (
                    <Activity aria-hidden size={14} className="text-status-success" />
                  ) : (
                    <Pause aria-hidden size={14} className="text-status-warning" />
                  )}
                  <span>{displayText(playbook.interfaceName)}</span>
                  <Badge size="sm" variant={playbook.selfHealEnabled ? 'info' : 'warning'}>
                    {playbook.selfHealEnabled ? 'Active' : 'Paused'}
                  </Badge>
                </li>
              ))}
            </ul>
          ) : playbookFailure ? (
            <p className="text-desktop-sm text-text-secondary">{asSentence(playbookFailure)}</p>
          ) : isPlaybooksKnown ? (
            <p className="text-desktop-sm text-text-secondary">No playbooks configured.</p>
          ) : null}
        </section>
      </div>
    </div>
  );
}
