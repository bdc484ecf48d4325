'use client';

import { Loader2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { getDeviationDrift, type DeviationDrift, type EnvelopeError } from '@/client-core';
import { HL7DiffView } from '../hl7/hl7-diff-view';
import { displayText } from '@/design-system';

export interface DriftComparison {
  expected: string;
  observed: string;
  composed: boolean;
}

/** The two sides of the field comparison, or null when there is nothing to compare. */
export function composeDriftComparison(
  drift: DeviationDrift,
  expectedSample?: string,
  observedSample?: string,
): DriftComparison | null {
  if (expectedSample && observedSample)
    return { expected: expectedSample, observed: observedSample, composed: false };
  let tokens = drift.learnedShapes.filter((shape) => shape.lane === 'value').map((shape) => shape.token);
  if (tokens.length === 0) tokens = (drift.expectedPattern ?? '').split('|').filter((part) => part !== '');
  const expected = tokens.map((token) => `${drift.fieldPath}|${token}`).join('\r');
  const observed = drift.observedPattern === '' ? '' : `${drift.fieldPath}|${drift.observedPattern}`;
  if (expected === '' || observed === '') return null;
  return { expected, observed, composed: true };
}

export function barHeights(counts: readonly number[]): number[] {
  const largest = Math.max(1, ...counts);
  return counts.map((count) => Math.max(8, (count / largest) * 100));
}

const plural = (count: number, one: string) => `${count} ${one}${count === 1 ? '' : 's'}`;
const localTime = (iso: string) => {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time).toLocaleString() : '—';
};
const bucketLabel = (iso: string) => {
  const time = Date.parse(iso);
  return Number.isFinite(time)
    ? new Date(time).toLocaleString(undefined, { month: 'short', day: 'numeric', hour: 'numeric' })
    : '—';
};

function DriftView({
  drift,
  expectedSample,
  observedSample,
}: {
  drift: DeviationDrift;
  expectedSample?: string;
  observedSample?: string;
}) {
  const [wrap, setWrap] = useState(false);
  const comparison = composeDriftComparison(drift, expectedSample, observedSample);
  const heights = barHeights(drift.trend.map((bucket) => bucket.count));
  const total = drift.trend.reduce((sum, bucket) => sum + bucket.count, 0);
  return (
    <div className="flex flex-col gap-4">
      <section>
        <h4 className="mb-1 text-desktop-sm font-semibold">{drift.fieldPath} — expected vs observed</h4>
        {comparison ? (
          <>
            <div className="overflow-hidden rounded-surface border border-shell-border">
              <HL7DiffView
                left={comparison.expected}
                right={comparison.observed}
                wordWrap={wrap}
                setWrap={() => setWrap((on) => !on)}
              />
            </div>
            {comparison.composed && (
              <p className="mt-1 text-desktop-xs text-text-tertiary">
                Composed from the learned field shape — Norv retains the field&apos;s tokens, not the messages
                that carried them.
              </p>
            )}
          </>
        ) : (
          <p className="text-desktop-sm text-text-secondary">
            No comparable field values were retained for this deviation.
          </p>
        )}
      </section>
      <section>
        <h4 className="mb-1 text-desktop-sm font-semibold">
          Affected messages — last {drift.trendWindowHours}h
        </h4>
        {drift.trend.length === 0 ? (
          <p className="text-desktop-sm text-text-secondary">No occurrences recorded in this window.</p>
        ) : (
          <>
            <div className="flex h-20 items-end gap-0.5" aria-label="Affected messages by hour">
              {drift.trend.map((bucket, index) => (
                <div
                  key={bucket.hourStartUtc}
                  title={`${bucketLabel(bucket.hourStartUtc)} — ${plural(bucket.count, 'message')}`}
                  style={{ height: `${heights[index]}%` }}
                  className="min-w-1 flex-1 rounded-t-sm bg-status-warning/70"
                />
              ))}
            </div>
            <p className="mt-1 text-desktop-xs text-text-secondary">
              {plural(total, 'message')} across {plural(drift.trend.length, 'hour')}, first at{' '}
              {localTime(drift.trend[0]!.hourStartUtc)}
            </p>
          </>
        )}
      </section>
      <section>
        <h4 className="mb-1 text-desktop-sm font-semibold">Learned from this interface</h4>
        {drift.learnedShapes.length === 0 ? (
          <p className="text-desktop-sm text-text-secondary">
            No learned field shapes retained for {drift.fieldPath} on this interface.
          </p>
        ) : (
          <ul className="flex flex-col gap-1 text-desktop-xs text-text-secondary">
            {drift.learnedShapes.map((shape, index) => (
              <li key={index}>
                <span className="font-mono text-text-primary">{displayText(shape.token)}</span>
                {` · ${shape.messageType} · ${shape.lane} · ${plural(shape.occurrenceCount, 'message')} · ${localTime(shape.firstSeen)}`}
                {shape.lastSeen !== shape.firstSeen ? ` → ${localTime(shape.lastSeen)}` : ''}
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

type EvidenceState =
  | { kind: 'loading' }
  | { kind: 'failed'; error: EnvelopeError | null }
  | { kind: 'loaded'; drift: DeviationDrift };

export function DriftEvidence({
  fingerprint,
  expectedSample,
  observedSample,
}: {
  fingerprint: string;
  expectedSample?: string;
  observedSample?: string;
}) {
  const [state, setState] = useState<EvidenceState>({ kind: 'loading' });
  useEffect(() => {
    let live = true;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setState({ kind: 'loading' });
    getDeviationDrift(fingerprint)
      .then((envelope) => {
        if (!live) return;
        if (envelope.success && envelope.data) setState({ kind: 'loaded', drift: envelope.data });
        else setState({ kind: 'failed', error: envelope.error ?? null });
      })
      .catch(() => live && setState({ kind: 'failed', error: null }));
    return () => {
      live = false;
    };
  }, [fingerprint]);

  if (state.kind === 'loading') {
    return (
      <p className="flex items-center gap-2 text-desktop-sm text-text-secondary">
        <Loader2 aria-hidden size={14} className="animate-spin" />
        Loading field evidence…
      </p>
    );
  }
  if (state.kind === 'failed') {
    return (
      <p role="alert" className="text-desktop-sm text-status-error">
        {state.error?.message || 'Could not load the field evidence for this deviation.'}
      </p>
    );
  }
  return <DriftView drift={state.drift} expectedSample={expectedSample} observedSample={observedSample} />;
}
