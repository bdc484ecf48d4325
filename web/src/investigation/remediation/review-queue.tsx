'use client';

import { Check, ShieldCheck, X } from 'lucide-react';
import Link from 'next/link';
import { useEffect, useState } from 'react';
import {
  approveReviewItem,
  getReviewItems,
  readSessionStatus,
  rejectReviewItem,
  skippedRecordsNote,
  useBridgeCall,
  useSampleShown,
  useSession,
  type ReviewItem,
  type SessionStatus,
  textBoundNote,
  type TextBound,
} from '@/client-core';
import {
  JOURNEY_PERSIST_KEY,
  JourneyController,
  SampleDataNotice,
  buildJourneySteps,
  useNorvOnboarding,
} from '@/frame';
import {
  Badge,
  BridgeTextBlock,
  Button,
  displayText,
  Modal,
  ModalFooter,
  ModuleHero,
  Skeleton,
  Textarea,
  ToolEmptyState,
  type BadgeVariant,
  useWriteGuard,
} from '@/design-system';

export const LOCAL_OPERATOR = 'local-operator';
const JOURNEY = 'deviations-remediation';
const REJECT_REASON_BOUND: TextBound = { carrier: 'body', what: 'Reasons', to: 'reject the rule' };

export type Decision = 'approved' | 'rejected';

export function approverOf(status: SessionStatus): string {
  return status.status === 'signed-in' ? status.session.user.email : LOCAL_OPERATOR;
}

export function reviewSeverityVariant(severity: string): BadgeVariant {
  const lower = severity.toLowerCase();
  if (lower === 'critical' || lower === 'high') return 'danger';
  if (lower === 'medium') return 'warning';
  if (lower === 'low') return 'info';
  return 'neutral';
}

const DECISION_BADGE: Record<Decision | 'pending', BadgeVariant> = {
  approved: 'info',
  rejected: 'danger',
  pending: 'warning',
};

function proposedAt(iso: string): string {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time).toLocaleString() : '—';
}

function ReviewRow({
  item,
  decision,
  busy,
  onApprove,
  onReject,
}: {
  item: ReviewItem;
  decision: Decision | undefined;
  busy: boolean;
  onApprove: () => void;
  onReject: () => void;
}) {
  const status = decision ?? 'pending';
  return (
    <li
      data-testid={`review-item-${item.ruleId}`}
      className="rounded-surface border border-shell-border bg-surface-panel p-3 text-desktop-sm"
    >
      <div className="flex flex-wrap items-center gap-2">
        <Badge size="sm" variant={reviewSeverityVariant(item.severity)}>
          {item.severity}
        </Badge>
        <Badge size="sm" variant={DECISION_BADGE[status]}>
          {status}
        </Badge>
        <span className="text-text-secondary">Interface {displayText(item.interfaceId)}</span>
        {!decision && (
          <div className="ml-auto flex gap-2">
            <Button
              size="sm"
              data-testid={`approve-${item.ruleId}`}
              leftIcon={<Check aria-hidden size={14} />}
              loading={busy}
              disabled={busy}
              onClick={onApprove}
            >
              Approve
            </Button>
            <Button
              size="sm"
              variant="secondary"
              data-testid={`reject-${item.ruleId}`}
              leftIcon={<X aria-hidden size={14} />}
              loading={busy}
              disabled={busy}
              onClick={onReject}
            >
              Reject
            </Button>
          </div>
        )}
      </div>
      <BridgeTextBlock className="mt-1" text={item.deviationDescription} />
      {item.beforePreview && (
        <div data-testid="review-before" className="mt-1 font-mono text-desktop-xs text-status-error">
          <BridgeTextBlock text={`- ${item.beforePreview}`} />
        </div>
      )}
      {item.afterPreview && (
        <div className="font-mono text-desktop-xs text-status-success">
          <BridgeTextBlock text={`+ ${item.afterPreview}`} />
        </div>
      )}
      <p className="mt-1 text-desktop-xs text-text-tertiary">
        Rule {displayText(item.ruleId)} · proposed {proposedAt(item.proposedAt)}
      </p>
    </li>
  );
}

function RejectDialog({
  ruleId,
  busy,
  error,
  onCancel,
  onConfirm,
}: {
  ruleId: string | null;
  busy: boolean;
  /** Why the last try was refused; shown in the dialog, which stays open for another try. */
  error: string | null;
  onCancel: () => void;
  onConfirm: (reason: string) => void;
}) {
  const [reason, setReason] = useState('');
  const lengthNote = textBoundNote(reason.trim(), REJECT_REASON_BOUND);
  const close = () => {
    setReason('');
    onCancel();
  };
  return (
    <Modal
      open={ruleId !== null}
      onOpenChange={(open) => !open && close()}
      size="sm"
      title="Reject this rule"
      description="Every rejection is recorded against you. Give the next reviewer context for why this rule shouldn't apply."
    >
      <label htmlFor="reject-reason" className="text-desktop-sm font-medium">
        Reason <span className="text-text-tertiary">(required)</span>
      </label>
      <Textarea
        id="reject-reason"
        rows={3}
        value={reason}
        placeholder="e.g. This fix would drop a valid identifier format used by our lab vendor."
        error={lengthNote ?? undefined}
        onChange={(event) => setReason(event.target.value)}
      />
      {error && (
        <p role="alert" className="mt-2 text-desktop-sm text-status-error">
          {displayText(error)}
        </p>
      )}
      <ModalFooter>
        <Button variant="secondary" onClick={close}>
          Cancel
        </Button>
        <Button
          variant="danger"
          loading={busy}
          disabled={busy || reason.trim().length < 3 || lengthNote !== null}
          onClick={() => onConfirm(reason.trim())}
        >
          Reject
        </Button>
      </ModalFooter>
    </Modal>
  );
}

export function ReviewQueueScreen() {
  const { data, loading, error, refetch } = useBridgeCall(getReviewItems);
  const session = useSession();
  const onboarding = useNorvOnboarding();
  const isSample = useSampleShown('reviewItems');
  const [decisions, setDecisions] = useState<Record<string, Decision>>({});
  // One decision per rule at a time; two rules can be decided side by side.
  const writes = useWriteGuard();
  const [actionError, setActionError] = useState<string | null>(null);
  const [rejecting, setRejecting] = useState<string | null>(null);
  const [rejectError, setRejectError] = useState<string | null>(null);

  // Starting or resuming the tour switches to the sample queue, also when this screen is
  // already open: read it again, so the rows shown are the ones the decisions apply to.
  const tour = onboarding.activeJourneyId ?? onboarding.forceResumeId;
  useEffect(() => {
    if (tour !== null) void refetch();
  }, [tour, refetch]);

  // A decision waits for the session instead of going out as the local operator while it loads.
  const approver = async () => approverOf(session.status === 'loading' ? await readSessionStatus() : session);

  const approve = (ruleId: string) =>
    writes.run(async () => {
      setActionError(null);
      const envelope = await approveReviewItem(ruleId, await approver());
      if (envelope.success) setDecisions((current) => ({ ...current, [ruleId]: 'approved' }));
      else setActionError(envelope.error?.message || 'Approve failed.');
    }, ruleId);

  // A refused rejection is told inside the dialog the user is looking at, and a later
  // success clears it with the dialog.
  const reject = (ruleId: string, reason: string) =>
    writes.run(async () => {
      setRejectError(null);
      const envelope = await rejectReviewItem(ruleId, await approver(), reason);
      if (envelope.success) {
        setDecisions((current) => ({ ...current, [ruleId]: 'rejected' }));
        setRejecting(null);
      } else setRejectError(envelope.error?.message || 'Reject failed.');
    }, ruleId);

  const items = data?.records ?? [];
  const skippedNote = skippedRecordsNote(data?.skipped ?? 0, 'proposed rule', 'proposed rules');
  // Every proposal left out: an empty queue would claim nothing awaits review.
  const unreadableNote = items.length === 0 ? skippedNote : null;
  const pending = items.filter((item) => !decisions[item.ruleId]);
  const resolved = items.filter((item) => decisions[item.ruleId]);
  const row = (item: ReviewItem) => (
    <ReviewRow
      key={item.ruleId}
      item={item}
      decision={decisions[item.ruleId]}
      busy={writes.isBusy(item.ruleId)}
      onApprove={() => void approve(item.ruleId)}
      onReject={() => {
        setActionError(null);
        setRejectError(null);
        setRejecting(item.ruleId);
      }}
    />
  );
  return (
    <div className="flex h-full flex-col gap-4 overflow-auto p-desktop-md">
      <ModuleHero
        eyebrow="Norv Console"
        title="Review Queue"
        description="Proposed remediation rules awaiting an operator decision. Approving applies the rule going forward; rejecting discards it. Every action is recorded against you — nothing remediates on its own."
        actions={
          <Link
            href="/healing"
            className="inline-flex items-center gap-1.5 text-desktop-sm text-accent-current hover:underline focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
          >
            <ShieldCheck aria-hidden size={14} />
            Remediation review
          </Link>
        }
      />
      {isSample && (
        <SampleDataNotice>
          These proposals come from the guided tour, not from your Bridge, and decisions on them are not sent.
          They go when the tour ends.
        </SampleDataNotice>
      )}
      {actionError && (
        <p role="alert" className="text-desktop-sm text-status-error">
          {actionError}
        </p>
      )}
      {loading && !data ? (
        <div className="flex flex-col gap-3" aria-label="Loading review queue">
          {[0, 1, 2].map((index) => (
            <Skeleton key={index} className="h-20 animate-pulse" />
          ))}
        </div>
      ) : (error && !data) || unreadableNote ? (
        <div role="alert" className="rounded-surface border border-status-error/40 p-4">
          <h2 className="cv-text-title">Review queue unavailable</h2>
          <p className="text-desktop-sm text-text-secondary">
            {displayText(unreadableNote ?? error?.message ?? '')}
          </p>
          <Button className="mt-2" size="sm" variant="secondary" onClick={() => void refetch()}>
            Retry
          </Button>
        </div>
      ) : items.length === 0 ? (
        <ToolEmptyState
          title="No rules awaiting review"
          description="The remediation engine has not proposed any rules. When a deviation produces a candidate fix, it lands here for your approval."
        />
      ) : (
        <>
          <h2 className="cv-text-title">Pending Review ({pending.length})</h2>
          <ul className="flex flex-col gap-2">{pending.map(row)}</ul>
          {resolved.length > 0 && (
            <>
              <h2 className="cv-text-title">Recently Resolved ({resolved.length})</h2>
              <ul className="flex flex-col gap-2 opacity-60">{resolved.map(row)}</ul>
            </>
          )}
          {skippedNote && <p className="text-desktop-sm text-status-warning">{skippedNote}</p>}
        </>
      )}
      <RejectDialog
        key={rejecting ?? 'closed'}
        ruleId={rejecting}
        busy={rejecting !== null && writes.isBusy(rejecting)}
        error={rejectError}
        onCancel={() => {
          setRejecting(null);
          setRejectError(null);
        }}
        onConfirm={(reason) => rejecting && void reject(rejecting, reason)}
      />
      <JourneyController
        persistKey={JOURNEY_PERSIST_KEY[JOURNEY]}
        steps={buildJourneySteps(JOURNEY)}
        run={!onboarding.onboardingActive && onboarding.activeJourneyId === JOURNEY}
        forceResume={onboarding.forceResumeId === JOURNEY}
        onComplete={() => onboarding.completeJourney(JOURNEY)}
        onSkip={() => onboarding.skipJourney(JOURNEY)}
      />
    </div>
  );
}
