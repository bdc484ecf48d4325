'use client';

import { useState } from 'react';
import { AlertTriangle, CheckCircle2, ChevronRight } from 'lucide-react';
import { Badge, BridgeTextBlock, cn, displayText } from '@/design-system';
import type { ProjectedArtifact, ProjectedStep, VerificationView } from '../agent-transcript';
import { formatBytes, formatTypeLabel, plural, shortenArtifactId } from './panel-model';

export type RunOutcome = 'completed' | 'max-steps' | 'failed';

const VERIFICATION_LABELS: Readonly<Record<VerificationView['status'], string>> = {
  passed: 'Verified',
  failed: 'Verification failed',
  missing: 'Verification missing',
  pending: 'Verification pending',
  'not-required': 'Verification not required',
};

export function VerificationCard({ verification }: { verification: VerificationView }) {
  const isWarning = verification.status === 'failed' || verification.status === 'missing';
  const parts = [VERIFICATION_LABELS[verification.status]];
  if (verification.summary) parts.push(verification.summary);
  if (verification.evidenceCount && verification.evidenceCount > 0) {
    parts.push(plural(verification.evidenceCount, ' evidence reference', ' evidence references'));
  }
  return (
    <p
      data-slot="verification-card"
      role={isWarning ? 'alert' : undefined}
      className={cn(
        'mt-1 flex items-center gap-1 rounded-data px-2 py-1 text-desktop-xs',
        isWarning ? 'bg-status-warning/10 text-status-warning' : 'bg-surface-raised text-text-secondary',
      )}
    >
      {isWarning ? <AlertTriangle aria-hidden size={12} /> : <CheckCircle2 aria-hidden size={12} />}
      {displayText(parts.join(' · '))}
    </p>
  );
}

const EXECUTION_BADGES = {
  succeeded: { variant: 'success', label: 'succeeded' },
  refused: { variant: 'warning', label: 'refused' },
  failed: { variant: 'danger', label: 'failed' },
} as const;

const OUTCOME_TEXTS: Readonly<Record<RunOutcome, string>> = {
  completed: 'Run complete',
  'max-steps': 'Reached the step limit — ask to continue.',
  failed: 'The run stopped early. Showing partial results.',
};

function StepRow({ step }: { step: ProjectedStep }) {
  const [isOpen, setIsOpen] = useState(false);
  const badge = step.executionStatus ? EXECUTION_BADGES[step.executionStatus] : undefined;
  return (
    <li className="py-1">
      <div className="flex items-start gap-2">
        {step.detail ? (
          <button
            type="button"
            aria-expanded={isOpen}
            aria-label={`${isOpen ? 'Hide' : 'Show'} details of ${displayText(step.tool)}`}
            onClick={() => setIsOpen((open) => !open)}
            className="mt-0.5 rounded text-text-tertiary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
          >
            <ChevronRight
              aria-hidden
              size={12}
              className={cn('transition-transform', isOpen && 'rotate-90')}
            />
          </button>
        ) : (
          <span className="w-3" />
        )}
        <div className="min-w-0 flex-1">
          <p className="font-mono text-desktop-xs text-text-primary">{displayText(step.tool)}</p>
          <p className="text-desktop-xs break-words text-text-secondary">
            {displayText(step.argsSummary)} → {displayText(step.resultSummary)}
          </p>
        </div>
        {badge && (
          <Badge variant={badge.variant} size="sm">
            {badge.label}
          </Badge>
        )}
      </div>
      {isOpen && (
        <div className="mt-1 ml-5 rounded-data bg-surface-raised p-2 font-mono text-[11px] text-text-secondary">
          <BridgeTextBlock text={step.detail} />
        </div>
      )}
      {step.verification && (
        <div className="ml-5">
          <VerificationCard verification={step.verification} />
        </div>
      )}
    </li>
  );
}

export function CopilotStepTimeline({ steps, outcome }: { steps: ProjectedStep[]; outcome?: RunOutcome }) {
  return (
    <div data-slot="step-timeline" className="my-1 rounded-data border border-border-subtle px-2 py-1">
      <ol className="divide-y divide-border-subtle">
        {steps.map((step) => (
          <StepRow key={step.id} step={step} />
        ))}
      </ol>
      {outcome && <p className="pt-1 text-desktop-xs text-text-tertiary">{OUTCOME_TEXTS[outcome]}</p>}
    </div>
  );
}

export interface CopilotResultCardsProps {
  artifacts: ProjectedArtifact[];
  evidence: Array<{ artifactId: string; relationship: string }>;
  verification?: VerificationView;
}

export function CopilotResultCards({ artifacts, evidence, verification }: CopilotResultCardsProps) {
  if (artifacts.length === 0 && evidence.length === 0 && !verification) return null;
  return (
    <div data-slot="result-cards" className="my-1 flex flex-col gap-1 text-desktop-xs">
      {artifacts.length > 0 && (
        <div className="rounded-data border border-border-subtle p-2">
          <p className="mb-1 font-medium text-text-primary">
            {plural(artifacts.length, ' artifact', ' artifacts')}
          </p>
          <ul className="flex flex-col gap-0.5">
            {artifacts.map((artifact, index) => (
              <li
                // A run may return the same artifact twice; the position keeps the rows apart.
                key={`${artifact.artifactId}-${index}`}
                title={displayText(
                  `Data class ${artifact.dataClass} · ${artifact.capabilityId} · ${artifact.artifactId}`,
                )}
                className="flex items-center gap-2 text-text-secondary"
              >
                <span className="flex-1 text-text-primary">
                  {displayText(formatTypeLabel(artifact.artifactType))}
                </span>
                <span className="tabular-nums">{formatBytes(artifact.byteLength)}</span>
                <Badge variant="neutral" size="sm">
                  {displayText(artifact.dataClass)}
                </Badge>
              </li>
            ))}
          </ul>
        </div>
      )}
      {evidence.length > 0 && (
        <div className="rounded-data border border-border-subtle p-2">
          <p className="mb-1 font-medium text-text-primary">Evidence</p>
          <ul className="flex flex-col gap-0.5">
            {evidence.map((entry, index) => (
              <li key={`${entry.artifactId}-${index}`} className="flex gap-2 text-text-secondary">
                <span>{displayText(formatTypeLabel(entry.relationship))}</span>
                <span className="font-mono">{displayText(shortenArtifactId(entry.artifactId))}</span>
              </li>
            ))}
          </ul>
        </div>
      )}
      {verification && <VerificationCard verification={verification} />}
    </div>
  );
}
