'use client';

import { useRef } from 'react';
import { X } from 'lucide-react';
import { textBoundNote, type TextBound } from '@/client-core';
import { Button, Textarea } from '@/design-system';
import type { RunEstimate } from './panel-model';

export interface CopilotPlanPreviewProps {
  planning: boolean;
  planPreview: string;
  planningEstimate?: string;
  steps: string[];
  onStepsChange: (steps: string[]) => void;
  estimate: (stepCount: number) => RunEstimate;
  toolsAllowed: boolean;
  autonomyReason?: string;
  onRun: () => void;
  onRunBackground: () => void;
  onCancel: () => void;
}

// The approved steps travel in the run's JSON body.
const STEP_BOUND: TextBound = { carrier: 'body', what: 'Plan steps', to: 'run the plan' };

/** The proposed plan: edit or remove steps, then run it attached or in the background. */
export function CopilotPlanPreview(props: CopilotPlanPreviewProps) {
  const { planning, steps, onStepsChange, toolsAllowed } = props;
  const listRef = useRef<HTMLOListElement>(null);

  if (planning) {
    return (
      <div
        role="status"
        className="flex flex-col gap-2 rounded-data border border-border-subtle p-3 text-desktop-sm"
      >
        <p className="text-text-primary">
          {'Planning…'}
          {props.planningEstimate && (
            <span className="ml-1 text-text-tertiary">{props.planningEstimate}</span>
          )}
        </p>
        {props.planPreview && (
          <p className="whitespace-pre-wrap text-desktop-xs text-text-secondary">{props.planPreview}</p>
        )}
        <Button variant="ghost" size="sm" onClick={props.onCancel} className="self-start">
          Cancel
        </Button>
      </div>
    );
  }

  const removeStep = (index: number) => {
    onStepsChange(steps.filter((_, position) => position !== index));
    // The next step takes the removed one's place; focus follows it, or the last one.
    requestAnimationFrame(() => {
      const fields = listRef.current?.querySelectorAll<HTMLTextAreaElement>('textarea');
      if (!fields || fields.length === 0) return;
      fields[Math.min(index, fields.length - 1)]?.focus();
    });
  };

  const intro = !toolsAllowed
    ? 'Review or copy this proposal. Your current approval posture does not permit tool execution.'
    : steps.length > 0
      ? 'Review the plan. Edit or remove a step, then run — nothing executes until you do.'
      : 'No steps proposed. Run to let the assistant proceed, or cancel to refine your request.';
  const estimate = props.estimate(steps.length);
  const stepNotes = steps.map((step) => textBoundNote(step.trim(), STEP_BOUND));
  const isTooLong = stepNotes.some((note) => note !== null);

  return (
    <div
      data-testid="plan-preview"
      className="flex flex-col gap-2 rounded-data border border-border-subtle p-3 text-desktop-sm"
    >
      <p className="text-text-secondary">{intro}</p>
      {!toolsAllowed && props.autonomyReason && (
        <p className="text-desktop-xs text-text-tertiary">{props.autonomyReason}</p>
      )}
      <ol ref={listRef} className="flex flex-col gap-1">
        {steps.map((step, index) => (
          <li key={index} className="flex items-start gap-1">
            <span className="mt-1.5 w-4 text-desktop-xs text-text-tertiary">{index + 1}.</span>
            <Textarea
              aria-label={`Plan step ${index + 1}`}
              rows={2}
              value={step}
              error={stepNotes[index] ?? undefined}
              onChange={(event) =>
                onStepsChange(
                  steps.map((value, position) => (position === index ? event.target.value : value)),
                )
              }
            />
            <button
              type="button"
              aria-label={`Remove step ${index + 1}`}
              onClick={() => removeStep(index)}
              className="mt-1 rounded p-1 text-text-tertiary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
            >
              <X aria-hidden size={12} />
            </button>
          </li>
        ))}
      </ol>
      <p className="text-desktop-xs text-text-tertiary" data-testid="plan-estimate">
        {estimate.label}
      </p>
      <div className="flex flex-wrap gap-2">
        {toolsAllowed && (
          <>
            <Button size="sm" disabled={isTooLong} onClick={props.onRun}>
              Run plan
            </Button>
            {estimate.offersBackground && (
              <Button
                variant="secondary"
                size="sm"
                title="Run detached on the Bridge — keep working; the reply lands in this thread"
                disabled={isTooLong}
                onClick={props.onRunBackground}
              >
                Run in background
              </Button>
            )}
          </>
        )}
        <Button variant="ghost" size="sm" onClick={props.onCancel}>
          Cancel
        </Button>
      </div>
    </div>
  );
}
