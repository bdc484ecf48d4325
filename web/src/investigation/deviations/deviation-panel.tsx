'use client';

import { AlertTriangle } from 'lucide-react';
import Link from 'next/link';
import { useState } from 'react';
import { reopenDeviation, suppressDeviation, useNorvStore, type Deviation } from '@/client-core';
import {
  Badge,
  Button,
  useWriteGuard,
  type BadgeVariant,
  displayText,
  BridgeTextBlock,
} from '@/design-system';
import { DriftEvidence } from './drift-evidence';

export interface DeviationGuidance {
  whatChanged: string;
  whyItMatters: string;
  howToFix: string[];
  confidenceScore: number;
  affectedFields: string[];
}

export function severityVariant(severity: string): BadgeVariant {
  const lower = severity.toLowerCase();
  if (lower === 'critical' || lower === 'high') return 'danger';
  if (lower === 'medium') return 'warning';
  return 'info';
}

const STATUS_BADGES: Record<string, { variant: BadgeVariant; label?: string }> = {
  Detected: { variant: 'warning' },
  Healing: { variant: 'info', label: 'Remediating' },
  Healed: { variant: 'info', label: 'Remediated' },
  ReviewPending: { variant: 'warning' },
  Approved: { variant: 'info' },
  Rejected: { variant: 'danger' },
  Expired: { variant: 'danger' },
};

export function statusBadge(status: string): { variant: BadgeVariant; label: string } {
  const entry = STATUS_BADGES[status];
  return { variant: entry?.variant ?? 'info', label: entry?.label ?? status };
}

export function localDateTime(iso: string): string {
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time).toLocaleString() : '—';
}

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** A successful suppress or reopen is kept in the app store, so it outlives the screen. */
function storeStatus(fingerprint: string, status: Deviation['status']) {
  const { deviations, setDeviations } = useNorvStore.getState();
  setDeviations(
    deviations.map((entry) => (entry.deviationFingerprint === fingerprint ? { ...entry, status } : entry)),
  );
}

export interface DeviationAnalysisPanelProps {
  deviation: Deviation;
  guidance?: DeviationGuidance;
  onStatusChange?: (status: 'suppressed' | 'open') => void;
}

export function DeviationAnalysisPanel({ deviation, guidance, onStatusChange }: DeviationAnalysisPanelProps) {
  const [suppressed, setSuppressed] = useState(deviation.status === 'Suppressed');
  const writes = useWriteGuard<'suppress' | 'reopen'>();
  const busy = writes.busyAs();
  const [error, setError] = useState<string | null>(null);
  const [evidenceOpen, setEvidenceOpen] = useState(false);
  const fingerprint = deviation.deviationFingerprint.trim() === '' ? null : deviation.deviationFingerprint;

  const act = (kind: 'suppress' | 'reopen') => {
    if (!fingerprint) return;
    return writes.run(() => send(kind, fingerprint), undefined, kind);
  };

  const send = async (kind: 'suppress' | 'reopen', target: string) => {
    setError(null);
    const envelope = await (kind === 'suppress' ? suppressDeviation : reopenDeviation)(target).catch(() => ({
      success: false as const,
      error: undefined,
    }));
    if (envelope.success) {
      setSuppressed(kind === 'suppress');
      storeStatus(target, kind === 'suppress' ? 'Suppressed' : 'Detected');
      onStatusChange?.(kind === 'suppress' ? 'suppressed' : 'open');
    } else {
      setError(
        envelope.error?.message ||
          (kind === 'suppress' ? 'Could not suppress this deviation.' : 'Could not reopen this deviation.'),
      );
    }
  };

  return (
    <article
      aria-label={`Deviation on ${displayText(deviation.sourceInterfaceName)}`}
      className="rounded-surface border border-shell-border bg-surface-panel p-desktop-md"
    >
      <header className="flex flex-wrap items-center gap-2">
        <AlertTriangle aria-hidden size={16} className="text-status-warning" />
        <h3 className="cv-text-title">Deviation Analysis</h3>
        <Badge variant={severityVariant(deviation.severity)}>{capitalise(deviation.severity)}</Badge>
        {suppressed && <Badge variant="neutral">Suppressed</Badge>}
        <div className="ml-auto flex items-center gap-2">
          {!fingerprint ? (
            <span className="text-desktop-xs text-text-tertiary">No fingerprint to suppress</span>
          ) : suppressed ? (
            <Button
              size="sm"
              variant="secondary"
              loading={busy === 'reopen'}
              disabled={busy !== null}
              onClick={() => void act('reopen')}
            >
              Reopen
            </Button>
          ) : (
            <>
              {busy !== null ? (
                // A link cannot be disabled; while a suppress runs it is plain text, so the
                // user cannot leave with the outcome unknown.
                <span
                  aria-disabled="true"
                  className="inline-flex h-9 cursor-not-allowed items-center rounded-data px-3 text-desktop-sm text-text-tertiary"
                >
                  Send to review
                </span>
              ) : (
                <Link
                  href="/review"
                  className="inline-flex h-9 items-center rounded-data px-3 text-desktop-sm text-text-secondary hover:bg-surface-elevated"
                >
                  Send to review
                </Link>
              )}
              <Button
                size="sm"
                variant="secondary"
                loading={busy === 'suppress'}
                disabled={busy !== null}
                onClick={() => void act('suppress')}
              >
                Suppress
              </Button>
            </>
          )}
        </div>
      </header>
      {error && (
        <p role="alert" className="mt-2 text-desktop-sm text-status-error">
          {error}
        </p>
      )}
      <div className="mt-3 rounded-surface bg-surface-app p-3 text-desktop-sm">
        <p className="font-medium">
          {deviation.deviationType} on {deviation.sourceInterfaceName}
        </p>
        <BridgeTextBlock className="text-text-secondary" text={deviation.description} />
        <p className="mt-1 text-desktop-xs text-text-tertiary">
          {deviation.affectedMessageCount} messages affected since {localDateTime(deviation.detectedAt)}
        </p>
      </div>
      {fingerprint && (
        <div className="mt-3">
          <Button
            size="sm"
            variant="ghost"
            aria-expanded={evidenceOpen}
            onClick={() => setEvidenceOpen((on) => !on)}
          >
            {evidenceOpen ? 'Hide field evidence' : 'Show field evidence'}
          </Button>
          {evidenceOpen && (
            <div className="mt-2">
              <DriftEvidence
                fingerprint={fingerprint}
                expectedSample={deviation.sampleExpectedFormat}
                observedSample={deviation.sampleOriginalMessage}
              />
            </div>
          )}
        </div>
      )}
      {guidance && (
        <div className="mt-3 grid gap-3 text-desktop-sm md:grid-cols-3">
          <div>
            <h4 className="font-semibold">What Changed</h4>
            <p className="text-text-secondary">{displayText(guidance.whatChanged)}</p>
          </div>
          <div>
            <h4 className="font-semibold">Why It Matters</h4>
            <p className="text-text-secondary">{displayText(guidance.whyItMatters)}</p>
          </div>
          <div>
            <h4 className="font-semibold">How to Fix</h4>
            <ol className="list-decimal pl-4 text-text-secondary">
              {guidance.howToFix.map((step, index) => (
                <li key={index}>{step}</li>
              ))}
            </ol>
          </div>
          <p className="text-desktop-xs text-text-tertiary md:col-span-3">
            Confidence: {Math.round(guidance.confidenceScore * 100)}% · Fields:{' '}
            {guidance.affectedFields.join(', ')}
          </p>
        </div>
      )}
    </article>
  );
}
