'use client';

import { useMemo, useState } from 'react';
import { Badge, BridgeText, Button, displayText, ErrorState, EvidenceViewerShell } from '@/design-system';
import type { AlertFinding, AlertOccurrence, OccurrenceEvidence } from './alert-case-records';
import type { SelectedField } from './assistant-context';
import { Hl7RawView } from './hl7-raw-view';
import { isHl7Content, isTooLongToReindent, prettyContent } from './hl7-evidence';
import { DecodedView, OtherRawView } from './other-evidence-views';
import { CopyOutcomeLine, useCopyOutcome } from './use-copy-outcome';

const NOT_RETAINED = 'Evidence was not retained for this historical occurrence.';

function classificationChip(evidence: OccurrenceEvidence): string {
  if (evidence.dataClassification === 'Synthetic') return 'Synthetic';
  if (evidence.dataClassification === 'Deidentified') return 'De-identified';
  if (evidence.isMasked) return 'Masked';
  return evidence.dataClassification || 'Unknown';
}

function Cell({ label, value, detail }: { label: string; value: string; detail?: string }) {
  return (
    <div className="min-w-0 rounded-data border border-border-subtle bg-surface-panel px-3 py-2">
      <p className="text-[11px] text-text-tertiary">{label}</p>
      <p className="truncate text-desktop-sm">
        <BridgeText text={value} />
      </p>
      {detail && (
        <p className="truncate text-desktop-xs text-text-secondary">
          <BridgeText text={detail} />
        </p>
      )}
    </div>
  );
}

export function subjectText(finding: AlertFinding | undefined): string {
  const subject = finding?.subject;
  if (!subject) return 'Not reported';
  return subject.code
    ? `${subject.label} · ${[subject.codingSystem, subject.code].filter(Boolean).join(' ')}`
    : subject.label;
}

export function locatorText(finding: AlertFinding | undefined): string {
  if (!finding) return 'Not reported';
  const { path, displayLabel } = finding.locator;
  if (displayLabel && displayLabel !== path) return `${displayLabel} · ${path}`;
  return path || 'Not reported';
}

export interface EvidenceTabProps {
  finding: AlertFinding | undefined;
  occurrence: AlertOccurrence | null;
  evidence: OccurrenceEvidence | null;
  /** True while the evidence is being read. */
  isEvidenceLoading?: boolean;
  /** Why the evidence could not be read, or null. */
  evidenceError?: string | null;
  onRetryEvidence?: () => void;
  isBusy: boolean;
  revealError: string | null;
  selectedField: SelectedField | null;
  onSelectField: (field: SelectedField) => void;
  onReveal: () => void;
}

export function EvidenceTab(props: EvidenceTabProps) {
  const { finding, occurrence, evidence } = props;
  const [view, setView] = useState<'raw' | 'decoded'>('raw');
  const [isWrapped, setIsWrapped] = useState(false);
  const copied = useCopyOutcome('Evidence copied.', 'The evidence could not be copied');
  const code = occurrence?.acknowledgementCode ? ` (${occurrence.acknowledgementCode})` : '';
  const title = `${evidence?.format === 'hl7-v2' ? 'HL7 v2 message' : evidence?.format || 'Message evidence'} · ${
    occurrence?.messageControlId || occurrence?.id || 'Occurrence'
  }`;
  const content = evidence?.content ?? '';
  const locatorPath = finding?.locator.path;
  const isHl7 = isHl7Content(content, occurrence?.standard);
  // "Copy" takes the text the raw view shows: a JSON document without highlights is
  // shown re-indented, and that is what the operator means to paste elsewhere.
  // Re-indented once per content, not on every render.
  const isReindented = evidence !== null && !isHl7 && evidence.highlights.length === 0;
  const shownText = useMemo(() => (isReindented ? prettyContent(content) : content), [isReindented, content]);

  return (
    <div className="flex flex-col gap-3">
      <div className="grid grid-cols-2 gap-2 lg:grid-cols-4">
        <Cell label="Subject" value={subjectText(finding)} />
        <Cell label="Observed" value={finding?.observed || 'Not reported'} />
        <Cell label="Expected" value={finding?.expected || 'No baseline established'} />
        <Cell
          label="Field / authority"
          value={locatorText(finding)}
          detail={finding ? `${finding.rule.id} · ${finding.rule.authorityLabel}` : undefined}
        />
      </div>
      <p className="text-desktop-xs text-text-secondary">
        {`Traffic: ${displayText(occurrence?.deliveryState || 'Not observed')} · acknowledgment ${displayText(
          occurrence?.acknowledgementState || 'Unknown',
        )}${displayText(code)} · Norv did not alter the message.`}
      </p>
      <EvidenceViewerShell
        title={title}
        classification={evidence && <Badge variant="neutral">{classificationChip(evidence)}</Badge>}
        toolbar={
          <>
            <div role="group" aria-label="Evidence view" className="flex">
              <Button
                size="sm"
                variant={view === 'raw' ? 'primary' : 'ghost'}
                aria-pressed={view === 'raw'}
                onClick={() => setView('raw')}
              >
                Raw
              </Button>
              <Button
                size="sm"
                variant={view === 'decoded' ? 'primary' : 'ghost'}
                aria-pressed={view === 'decoded'}
                onClick={() => setView('decoded')}
              >
                Decoded
              </Button>
            </div>
            <Button
              size="sm"
              variant="ghost"
              aria-pressed={isWrapped}
              onClick={() => setIsWrapped(!isWrapped)}
            >
              Wrap
            </Button>
            {evidence?.isMasked && (
              <Button size="sm" variant="secondary" disabled={props.isBusy} onClick={props.onReveal}>
                Reveal
              </Button>
            )}
            {evidence && (
              <Button size="sm" variant="ghost" onClick={() => void copied.copy(shownText)}>
                Copy
              </Button>
            )}
          </>
        }
        footer={
          (props.revealError || copied.outcome) && (
            <span className="flex flex-col gap-0.5">
              {props.revealError && (
                <span role="alert" className="text-status-error">
                  {props.revealError}
                </span>
              )}
              <CopyOutcomeLine outcome={copied.outcome} />
            </span>
          )
        }
      >
        {!evidence && props.isEvidenceLoading ? (
          <p role="status" className="p-3 text-desktop-sm text-text-secondary">
            Loading evidence…
          </p>
        ) : !evidence && props.evidenceError ? (
          <ErrorState
            title="Evidence unavailable"
            description={props.evidenceError}
            retryLabel="Retry"
            onRetry={props.onRetryEvidence}
          />
        ) : !evidence ? (
          <p className="p-3 text-desktop-sm text-text-secondary">{NOT_RETAINED}</p>
        ) : view === 'decoded' ? (
          <DecodedView content={content} locatorPath={locatorPath} isWrapped={isWrapped} />
        ) : isHl7 ? (
          <Hl7RawView
            content={content}
            locatorPath={locatorPath}
            isWrapped={isWrapped}
            selectedField={props.selectedField}
            onSelectField={props.onSelectField}
          />
        ) : (
          <OtherRawView
            text={shownText}
            isTooLongToReindent={isReindented && isTooLongToReindent(content)}
            highlights={evidence.highlights}
            observed={finding?.observed}
            isWrapped={isWrapped}
          />
        )}
      </EvidenceViewerShell>
    </div>
  );
}
