import type { ReactNode } from 'react';
import type { DriftSweepAlert } from '@/client-core';
import { Badge, BridgeTextBlock, boundedWords, displayText } from '@/design-system';
import { formatDateTime, NO_VALUE } from '../shared/format';

export function Code({ children }: { children: ReactNode }) {
  return (
    <code className="rounded-sm bg-surface-overlay px-1 font-mono text-[0.95em] [overflow-wrap:anywhere]">
      {boundedWords(children)}
    </code>
  );
}

/** A key per alert: family, signal and subject, with the position added so two alike never collide. */
export function driftAlertKeys(alerts: readonly DriftSweepAlert[]): string[] {
  const seen = new Map<string, number>();
  return alerts.map((alert) => {
    const base = `${alert.family}|${alert.signal}|${alert.subject ?? ''}`;
    const count = (seen.get(base) ?? 0) + 1;
    seen.set(base, count);
    return count === 1 ? base : `${base}#${count}`;
  });
}

export function DriftAlert({ alert }: { alert: DriftSweepAlert }) {
  const isBreaking = alert.classification.toLowerCase() === 'breaking';
  const hasValues = Boolean(alert.priorValue) || Boolean(alert.currentValue);
  const repeats = alert.suppressedRepeats ?? 0;
  return (
    <li className="flex flex-col gap-1 rounded-data border border-border-subtle p-3 text-desktop-sm">
      <div className="flex flex-wrap items-center gap-2">
        <Badge variant={isBreaking ? 'danger' : 'neutral'}>{alert.classification}</Badge>
        <span>{displayText(alert.severity ?? NO_VALUE)}</span>
        <span>{displayText(alert.family)}</span>
        <Code>{alert.signal}</Code>
      </div>
      <BridgeTextBlock className="text-text-primary" text={alert.summary ?? ''} />
      {hasValues && (
        <p className="text-text-secondary">
          was <Code>{alert.priorValue || NO_VALUE}</Code> · now <Code>{alert.currentValue || NO_VALUE}</Code>
        </p>
      )}
      {alert.assertions.map((assertion) => (
        <p key={assertion.assertionId} className="text-text-secondary">
          threatens {displayText(assertion.assertionId)} [{displayText(assertion.kind ?? NO_VALUE)}/
          {displayText(assertion.severity ?? NO_VALUE)}] commissioned{' '}
          {displayText(assertion.commissionedStatus ?? NO_VALUE)} — {displayText(assertion.description ?? '')}
        </p>
      ))}
      <p className="text-text-secondary">
        Owner {displayText(alert.owner ?? NO_VALUE)} &lt;{displayText(alert.contact ?? NO_VALUE)}&gt;
        {alert.escalationContact ? ` · escalates to ${displayText(alert.escalationContact)}` : ''}
      </p>
      <p className="text-desktop-xs text-text-tertiary">
        Evidence envelope {displayText(alert.evidenceEnvelopeId ?? NO_VALUE)} captured{' '}
        {formatDateTime(alert.evidenceCapturedAtUtc)} · baseline observed{' '}
        {formatDateTime(alert.baselineObservedAtUtc)}
      </p>
      {repeats > 0 && (
        <p className="text-desktop-xs text-text-tertiary">
          Seen {repeats} more time{repeats === 1 ? '' : 's'} while suppressed since the last report.
        </p>
      )}
    </li>
  );
}
