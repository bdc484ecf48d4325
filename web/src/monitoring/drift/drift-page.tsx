'use client';

import {
  getCommissionDrift,
  skippedRecordsNote,
  useBridgeCall,
  type CommissionDriftStatus,
  type DriftSweepRun,
} from '@/client-core';
import { Badge, BridgeTextBlock, Card, displayText, EmptyState, ErrorState } from '@/design-system';
import { formatDateTime, NO_VALUE, plural } from '../shared/format';
import { shellWord } from '../shared/shell-word';

import { PulsingCards } from '../shared/placeholders';
import { Code, DriftAlert, driftAlertKeys } from './drift-alert';

function SweptRun({ run }: { run: DriftSweepRun }) {
  const keys = driftAlertKeys(run.alerts);
  return (
    <div className="flex flex-col gap-2 text-desktop-sm">
      <p>
        Swept {formatDateTime(run.attemptedAtUtc)} — {run.breakingCount ?? NO_VALUE} breaking,{' '}
        {run.benignCount ?? NO_VALUE} benign, {plural(run.limits.length, 'coverage limit')}.
      </p>
      {run.baselineEstablished && (
        <p className="text-text-secondary">
          Baseline established: no prior observation existed, so this sweep compared nothing.
        </p>
      )}
      {!run.baselineEstablished && !run.baselineAdvanced && (
        <p className="text-text-secondary">
          Baseline held: a breaking change does not become the new normal. Re-baseline with{' '}
          <Code>corvane norv drift baseline reset</Code> once the change is approved.
        </p>
      )}
      {run.alerts.length > 0 && (
        <ul className="flex flex-col gap-2">
          {run.alerts.map((alert, index) => (
            <DriftAlert key={keys[index]} alert={alert} />
          ))}
        </ul>
      )}
      {run.limits.length > 0 && (
        <div className="flex flex-col gap-1">
          <p className="font-medium">Not compared:</p>
          {run.limits.map((limit, index) => (
            <p key={`${limit.code}:${index}`} className="text-text-secondary">
              <Code>{limit.code}</Code>
              {limit.family ? ` ${displayText(limit.family)}` : ''} — {displayText(limit.detail ?? '')}
            </p>
          ))}
        </div>
      )}
    </div>
  );
}

function UnsweptRun({ run }: { run: DriftSweepRun }) {
  const isBlocked = run.outcome === 'Blocked';
  return (
    <div className="flex flex-col gap-1 text-desktop-sm">
      <div className="flex items-center gap-2">
        <Badge variant={isBlocked ? 'danger' : 'warning'}>{isBlocked ? 'Blocked' : 'Waiting'}</Badge>
        <span className="font-mono text-text-secondary">{displayText(run.scheduleCode || 'no code')}</span>
      </div>
      <BridgeTextBlock text={`No sweep ran. ${run.scheduleDetail ?? ''}`} />
      <p className="text-text-secondary">
        {isBlocked
          ? 'No clock clears this: resume the commissioning, bind its credential, or accept that it has expired.'
          : `Next eligible ${formatDateTime(run.nextEligibleAtUtc)}.`}
      </p>
    </div>
  );
}

function EndpointCard({ status }: { status: CommissionDriftStatus }) {
  const run = status.lastRun;
  return (
    <Card className="flex flex-col gap-3 p-4">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="text-desktop-base font-semibold text-text-primary">
            {displayText(status.endpointLabel ?? NO_VALUE)} (
            {displayText(status.endpointEnvironment ?? NO_VALUE)})
          </h2>
          <p className="text-desktop-xs text-text-secondary">
            {displayText(status.commissionId)} · owner {displayText(status.owner ?? NO_VALUE)} &lt;
            {displayText(status.contact ?? NO_VALUE)}&gt; · every {status.checkIntervalMinutes ?? NO_VALUE}{' '}
            min
          </p>
        </div>
        <Badge variant={status.state === 'Active' ? 'success' : 'warning'}>
          {displayText(status.state ?? NO_VALUE)}
        </Badge>
      </div>
      {!run ? (
        <p className="text-desktop-sm">
          Never swept. Run <Code>corvane norv drift run {shellWord(status.commissionId)}</Code>.
        </p>
      ) : run.outcome === 'Swept' ? (
        <SweptRun run={run} />
      ) : (
        <UnsweptRun run={run} />
      )}
    </Card>
  );
}

export function DriftPage() {
  const drift = useBridgeCall(getCommissionDrift);
  const skippedNote = skippedRecordsNote(
    drift.data?.skipped ?? 0,
    'commissioned endpoint',
    'commissioned endpoints',
  );
  // Every endpoint left out: an empty list would claim nothing is commissioned.
  const unreadableNote = drift.data?.records.length === 0 ? skippedNote : null;
  let body;
  if (drift.loading) body = <PulsingCards lines={3} />;
  else if (drift.error || unreadableNote) {
    body = (
      <ErrorState
        title="Drift sweeps unavailable"
        description={drift.error?.message ?? unreadableNote ?? undefined}
        retryLabel="Retry"
        onRetry={() => void drift.refetch()}
      />
    );
  } else if (!drift.data || drift.data.records.length === 0) {
    body = (
      <EmptyState
        title="No commissioned endpoints"
        description={
          <>
            Nothing is commissioned yet. Import a commissioned-assertion artifact with{' '}
            <Code>corvane norv commission import</Code>, then sweep it with{' '}
            <Code>corvane norv drift run</Code>.
          </>
        }
      />
    );
  } else {
    const { records } = drift.data;
    const isThreatened = records.some((status) => (status.lastRun?.breakingCount ?? 0) > 0);
    body = (
      <div className="flex flex-col gap-4">
        {skippedNote && <p className="text-desktop-sm text-status-warning">{skippedNote}</p>}
        {isThreatened && (
          <div
            role="alert"
            className="rounded-data border border-status-error/40 bg-status-error/10 px-3 py-2 text-desktop-sm text-status-error"
          >
            A commissioned assertion is threatened by a change on its endpoint.
          </div>
        )}
        {records.map((status) => (
          <EndpointCard key={status.commissionId} status={status} />
        ))}
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-6 p-6">
      <header className="flex flex-col gap-1">
        <h1 className="text-desktop-xl font-semibold text-text-primary">Commissioned drift</h1>
        <p className="max-w-[100ch] text-desktop-sm text-text-secondary">
          What each commissioned endpoint&apos;s last metadata sweep found, and what it could not compare.
          Advisory: a sweep names a change and an owner, and never writes to the endpoint. Run one with{' '}
          <Code>corvane norv drift run</Code>.
        </p>
      </header>
      {body}
    </div>
  );
}
