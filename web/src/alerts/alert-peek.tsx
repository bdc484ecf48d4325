'use client';

import { useState } from 'react';
import { AskAiAction } from '@/assistant';
import { Button, cn, displayText, foldedString, InlinePeek, useWriteGuard } from '@/design-system';
import { plural, queueClassLabel, relativeTime } from './alert-catalog';
import { acknowledgeAlertCase, getAlertCase } from './alert-case-client';
import type { AlertCase } from './alert-case-records';
import { peekPayload } from './assistant-context';
import { excerptLines } from './hl7-evidence';
import { usePeekReads } from './use-peek-reads';

export interface AlertPeekProps {
  alertCase: AlertCase;
  layout: 'wrap' | 'scroll';
  now: number;
  onCaseChanged: (alertCase: AlertCase) => void;
  onOpen: (alertCase: AlertCase) => void;
}

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0">
      <dt className="text-[11px] text-text-tertiary">{label}</dt>
      <dd className="truncate text-desktop-sm text-text-primary">{value}</dd>
    </div>
  );
}

/** In place of what a peek read would show: why it failed, with a Retry that reads it again. */
function PeekFailure({ title, reason, onRetry }: { title: string; reason: string; onRetry: () => void }) {
  return (
    <div role="alert" className="flex flex-col items-start gap-1">
      <p className="text-desktop-sm font-medium text-status-error">{title}</p>
      <p className="text-desktop-xs text-text-secondary">{reason}</p>
      <Button size="sm" variant="secondary" onClick={onRetry}>
        Retry
      </Button>
    </div>
  );
}

function PeekLoading({ text }: { text: string }) {
  return (
    <p role="status" className="mt-1 text-desktop-xs text-text-secondary">
      {text}
    </p>
  );
}

/** The inline view of one case: its first finding, a raw excerpt and the quick actions. */
export function AlertPeek({ alertCase, layout, now, onCaseChanged, onOpen }: AlertPeekProps) {
  const reads = usePeekReads(alertCase.id);
  const [writeError, setWriteError] = useState<string | null>(null);
  const writes = useWriteGuard();

  const acknowledge = async () => {
    const answer = await acknowledgeAlertCase(alertCase.id, alertCase.version);
    if (answer.success && answer.data) {
      setWriteError(null);
      onCaseChanged(answer.data);
      return;
    }
    // A refused write says why and reads the case again, so the next press carries its version.
    setWriteError(answer.error?.message || 'The Alert could not be acknowledged.');
    const fresh = await getAlertCase(alertCase.id);
    if (fresh.success && fresh.data) {
      reads.showDetail(fresh.data);
      onCaseChanged(fresh.data.alert);
    }
  };

  const handleAcknowledge = () => writes.run(acknowledge);

  const detail = reads.detail.state === 'read' ? reads.detail.value : null;
  const finding = detail?.findings[0];
  const occurrence = detail?.latestOccurrence;
  const disposition = occurrence?.deliveryState || alertCase.latestDeliveryState;
  const evidence = reads.evidence.state === 'read' ? reads.evidence.value : null;
  const lines = evidence ? excerptLines(evidence.content, finding?.locator.path) : [];

  return (
    <InlinePeek
      header={
        <div className="min-w-0">
          <p className="truncate">{displayText(alertCase.title)}</p>
          <p className="text-desktop-xs font-normal text-text-secondary">
            {queueClassLabel(alertCase.alertClass)} · {plural(alertCase.occurrenceCount, 'occurrence')} · Last
            seen {relativeTime(alertCase.lastSeenAt, now)}
          </p>
        </div>
      }
      actions={
        <div className="group flex items-center gap-2">
          {writeError && (
            <span role="alert" className="max-w-[28ch] text-desktop-xs text-status-error">
              {writeError}
            </span>
          )}
          {!alertCase.acknowledgedAt && (
            <Button
              size="sm"
              variant="secondary"
              loading={writes.isBusy()}
              onClick={() => void handleAcknowledge()}
            >
              Acknowledge
            </Button>
          )}
          <AskAiAction
            variant="chip"
            id={`alert:${alertCase.id}`}
            kind="alert"
            summary={alertCase.title}
            fullPayload={peekPayload(alertCase, detail)}
            className="opacity-100"
          />
          <Button size="sm" onClick={() => onOpen(alertCase)}>
            Open Alert
          </Button>
        </div>
      }
    >
      {reads.detail.state === 'loading' && <PeekLoading text="Loading the Alert…" />}
      {reads.detail.state === 'failed' && (
        <PeekFailure title="Alert details unavailable" reason={reads.detail.reason} onRetry={reads.retry} />
      )}
      {detail && (
        <>
          <dl className="grid grid-cols-2 gap-3 lg:grid-cols-4">
            <Fact label="Observed" value={finding?.observed || 'Not reported'} />
            <Fact label="Expected" value={finding?.expected || 'Not established'} />
            <Fact
              label="Facility / interface"
              value={`${alertCase.facilityName || 'Not reported'} / ${alertCase.interfaceName ?? ''}`}
            />
            <Fact
              label="Traffic disposition"
              value={
                disposition
                  ? `${disposition} · ACK ${occurrence?.acknowledgementState ?? 'Unknown'}`
                  : 'Unknown'
              }
            />
          </dl>
          <div className="mt-3">
            <p className="text-[11px] text-text-tertiary">Raw HL7 excerpt</p>
            {reads.evidence.state === 'loading' ? (
              <PeekLoading text="Loading evidence…" />
            ) : reads.evidence.state === 'failed' ? (
              <PeekFailure
                title="Evidence unavailable"
                reason={reads.evidence.reason}
                onRetry={reads.retry}
              />
            ) : lines.length > 0 ? (
              <pre
                data-peek-layout={layout}
                className={cn(
                  'mt-1 rounded-data bg-surface-input p-2 font-mono text-[11px] leading-4 text-text-primary',
                  layout === 'wrap' ? 'break-all whitespace-pre-wrap' : 'overflow-x-auto whitespace-pre',
                )}
              >
                {lines.map((line, index) => (
                  <div key={index} data-excerpt-line>
                    {foldedString(line)}
                  </div>
                ))}
              </pre>
            ) : (
              <p className="mt-1 text-desktop-xs text-text-secondary">
                Evidence is not available for this occurrence.
              </p>
            )}
          </div>
        </>
      )}
    </InlinePeek>
  );
}
