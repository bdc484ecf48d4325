'use client';

import { useState } from 'react';
import { ArrowLeft } from 'lucide-react';
import { Badge, Button, Checkbox, displayText } from '@/design-system';
import type { GuidePlaybook } from './panel-reads';
import { plural } from './panel-model';

export type StepStatus = 'Pending' | 'In progress' | 'Done' | 'Failed' | 'Skipped';

/** What a guided run has reported so far: its tool calls in order, and whether it still runs. */
export interface GuideRunProgress {
  steps: readonly { tool: string; executionStatus?: string }[];
  isRunning: boolean;
}

/**
 * Each playbook step's status as the run reports it. The included steps are matched in
 * order to the run's tool calls of the same tool: a call that succeeded is "Done", one
 * refused or failed is "Failed"; while the run goes on, the first step not yet reported
 * is "In progress". Excluded steps are "Skipped", and without a run every included step
 * is "Pending".
 */
export function guideStepStatuses(
  steps: readonly { tool: string }[],
  included: readonly boolean[],
  run: GuideRunProgress | null,
): StepStatus[] {
  let nextCall = 0;
  let isCurrentGiven = false;
  return steps.map((step, index) => {
    if (!included[index]) return 'Skipped';
    if (!run) return 'Pending';
    const found = run.steps.findIndex((call, position) => position >= nextCall && call.tool === step.tool);
    if (found >= 0) {
      nextCall = found + 1;
      const status = run.steps[found]!.executionStatus;
      if (status === 'failed' || status === 'refused') return 'Failed';
      if (status === 'succeeded') return 'Done';
      if (run.isRunning && !isCurrentGiven) {
        isCurrentGiven = true;
        return 'In progress';
      }
      return 'Done';
    }
    if (run.isRunning && !isCurrentGiven) {
      isCurrentGiven = true;
      return 'In progress';
    }
    return 'Pending';
  });
}

export function CopilotPlaybookSteps({
  playbook,
  included,
  onIncludedChange,
  isGuided,
  run = null,
}: {
  playbook: GuidePlaybook;
  included: boolean[];
  onIncludedChange: (index: number, include: boolean) => void;
  isGuided: boolean;
  run?: GuideRunProgress | null;
}) {
  const statuses = guideStepStatuses(playbook.steps, included, run);
  return (
    <ol className="flex flex-col gap-1">
      {playbook.steps.map((step, index) => {
        const status = statuses[index]!;
        return (
          <li key={step.id} className="rounded-data border border-border-subtle p-2 text-desktop-xs">
            <div className="flex flex-wrap items-center gap-1">
              <span className="text-text-tertiary">{index + 1}.</span>
              <span className="font-medium text-text-primary">{displayText(step.title)}</span>
              <span className="font-mono text-text-tertiary">{displayText(step.tool)}</span>
              <Badge variant="neutral" size="sm">
                {step.effect}
              </Badge>
              {step.requiresApproval && <Badge size="sm">approval</Badge>}
              {step.requiresVerification && <Badge size="sm">verified</Badge>}
              {step.checkpoint && <Badge size="sm">checkpoint</Badge>}
              {step.optional && <Badge size="sm">optional</Badge>}
              <span className="ml-auto text-text-secondary">{status}</span>
            </div>
            {step.optional && isGuided && (
              <Checkbox
                label={`Include step: ${displayText(step.title)}`}
                checked={included[index] ?? false}
                onCheckedChange={(checked) => onIncludedChange(index, checked === true)}
              />
            )}
            {!isGuided && step.engineOnlyDegradation && (
              <p className="mt-1 text-text-secondary">{step.engineOnlyDegradation}</p>
            )}
          </li>
        );
      })}
    </ol>
  );
}

export interface CopilotGuidePickerProps {
  playbooks: GuidePlaybook[];
  isGuided: boolean;
  streaming: boolean;
  onRun: (playbook: GuidePlaybook, approvedPlan: string[]) => void;
  /** The progress of the run this picker started, for the playbook it ran. */
  run?: (GuideRunProgress & { playbookId: string }) | null;
}

/** First-party playbooks to follow with checkpoints, or read when no model lane may run them. */
export function CopilotGuidePicker({
  playbooks,
  isGuided,
  streaming,
  onRun,
  run = null,
}: CopilotGuidePickerProps) {
  const [chosen, setChosen] = useState<GuidePlaybook | null>(null);
  const [included, setIncluded] = useState<boolean[]>([]);

  if (!chosen) {
    return (
      <div data-testid="guide-picker" className="flex flex-col gap-2 text-desktop-sm">
        <p className="text-desktop-xs text-text-secondary">
          First-party playbooks — bounded investigations that advise; disposition stays a human product
          action.
        </p>
        {playbooks.map((book) => (
          <button
            key={book.id}
            type="button"
            onClick={() => {
              setChosen(book);
              setIncluded(book.steps.map((step) => !step.optional));
            }}
            className="flex flex-col rounded-data border border-border-subtle p-2 text-left hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
          >
            <span className="font-medium text-text-primary">{displayText(book.title)}</span>
            <span className="text-desktop-xs text-text-secondary">{displayText(book.summary)}</span>
            <span className="text-desktop-xs text-text-tertiary">
              {`bands ${displayText(book.supportedExecutionBands.join(' · '))} · ${book.steps.length} steps`}
            </span>
          </button>
        ))}
      </div>
    );
  }

  // A step without an editable text is named by its tool and title.
  const approvedPlan = chosen.steps.flatMap((step, index) =>
    included[index] ? [chosen.editablePlan?.[index] ?? `[${step.tool}] ${step.title}`] : [],
  );
  return (
    <div data-testid="guide-picker" className="flex flex-col gap-2 text-desktop-sm">
      <button
        type="button"
        onClick={() => setChosen(null)}
        className="inline-flex items-center gap-1 self-start text-desktop-xs text-text-secondary hover:text-text-primary"
      >
        <ArrowLeft aria-hidden size={12} />
        Back to playbooks
      </button>
      <p className="font-medium text-text-primary">{displayText(chosen.title)}</p>
      <CopilotPlaybookSteps
        playbook={chosen}
        included={included}
        isGuided={isGuided}
        run={run && run.playbookId === chosen.id ? run : null}
        onIncludedChange={(index, include) =>
          setIncluded((current) => current.map((value, position) => (position === index ? include : value)))
        }
      />
      {isGuided ? (
        <div className="flex items-center gap-2">
          <Button
            size="sm"
            disabled={streaming}
            title={streaming ? 'A run is already in progress.' : undefined}
            onClick={() => onRun(chosen, approvedPlan)}
          >
            Run playbook
          </Button>
          <span className="text-desktop-xs text-text-secondary">
            {streaming
              ? 'A run is already in progress.'
              : plural(approvedPlan.length, ' approved step', ' approved steps')}
          </span>
        </div>
      ) : (
        <p className="text-desktop-xs text-text-secondary">
          This playbook needs an admitted model lane to run guided. Deterministic monitoring, alerting, and
          the evidence views stay available in the product panels.
        </p>
      )}
    </div>
  );
}
