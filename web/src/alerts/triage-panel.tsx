'use client';

import { useState } from 'react';
import {
  recordInvestigationReduction,
  recordNorvCatch,
  triageAlert,
  withPayloadSchema,
  type AlertItem,
} from '@/client-core';
import { Button, HelpTip, displayText, useWriteGuard } from '@/design-system';
import {
  canTriage,
  claimCatch,
  CONFIDENCE_HELP,
  confidencePercent,
  TIME_SAVED_BUCKETS,
  triageRequest,
  triageResultSchema,
  type TriageResult,
} from './triage';

type TriageState =
  | { kind: 'idle' }
  | { kind: 'loading' }
  | { kind: 'done'; result: TriageResult }
  | { kind: 'error'; message: string };

export function TriagePanel({ alert }: { alert: AlertItem }) {
  const [state, setState] = useState<TriageState>({ kind: 'idle' });
  const [isTimeRecorded, setIsTimeRecorded] = useState(false);

  const writes = useWriteGuard();

  const handleRun = () =>
    writes.run(async () => {
      setState({ kind: 'loading' });
      setIsTimeRecorded(false);
      const answer = withPayloadSchema(await triageAlert(triageRequest(alert)), triageResultSchema);
      if (answer.success && answer.data) {
        setState({ kind: 'done', result: answer.data });
        if (claimCatch(alert.id)) recordNorvCatch(alert.alertKind);
      } else {
        setState({ kind: 'error', message: answer.error?.message || 'Triage request failed.' });
      }
    });

  const handleBucket = (bucket: string) => {
    if (recordInvestigationReduction(bucket).ok) setIsTimeRecorded(true);
  };

  return (
    <section
      aria-label="AI Remediation"
      className="rounded-surface border border-border-subtle bg-surface-panel p-4"
      data-testid="triage-panel"
    >
      <p className="cv-text-eyebrow text-accent-current">AI Remediation</p>
      {!canTriage(alert) ? (
        <p className="mt-2 text-desktop-sm text-text-secondary">
          Triage needs the failing message and its validation errors. This alert arrived without them, so
          there is nothing to analyze yet.
        </p>
      ) : state.kind === 'done' ? (
        <TriageResultView result={state.result} isTimeRecorded={isTimeRecorded} onBucket={handleBucket} />
      ) : (
        <div className="mt-2 flex flex-col items-start gap-2">
          <Button
            loading={state.kind === 'loading'}
            disabled={state.kind === 'loading'}
            onClick={() => void handleRun()}
          >
            {state.kind === 'loading' ? 'Triaging…' : 'Triage this alert'}
          </Button>
          {state.kind === 'error' && (
            <p role="alert" className="text-desktop-sm text-status-error">
              {displayText(state.message)}
            </p>
          )}
        </div>
      )}
    </section>
  );
}

function TriageResultView({
  result,
  isTimeRecorded,
  onBucket,
}: {
  result: TriageResult;
  isTimeRecorded: boolean;
  onBucket: (bucket: string) => void;
}) {
  const suggestions = result.transformationSuggestions;
  return (
    <div className="mt-2 flex flex-col gap-3 text-desktop-sm">
      <div>
        <h3 className="font-semibold">Root cause</h3>
        <p className="text-text-secondary">{result.rootCause}</p>
      </div>
      <div>
        <h3 className="font-semibold">Suggested fix</h3>
        <p className="text-text-secondary">{result.suggestedFix}</p>
      </div>
      {suggestions.length > 0 && (
        <div>
          <h3 className="font-semibold">{`Field transformations (${suggestions.length})`}</h3>
          <ul className="mt-1 flex flex-col gap-1">
            {suggestions.map((suggestion, index) => (
              <li key={index} className="rounded-data bg-surface-raised px-2 py-1">
                <span className="font-mono">{suggestion.sourceField}</span>{' '}
                <span className="text-text-tertiary">{`${suggestion.sourceFormat} → ${suggestion.targetFormat}`}</span>
                <p className="text-text-secondary">{suggestion.explanation}</p>
              </li>
            ))}
          </ul>
        </div>
      )}
      <div className="flex items-center gap-2 border-t border-border-subtle pt-2 text-desktop-xs text-text-secondary">
        <span>{`Confidence: ${confidencePercent(result.confidence)}`}</span>
        <HelpTip
          label="the confidence score"
          content={result.aiEnriched ? CONFIDENCE_HELP.enriched : CONFIDENCE_HELP.procedural}
        />
        <span>{result.aiEnriched ? 'AI-enriched' : 'Procedural'}</span>
      </div>
      {isTimeRecorded ? (
        <p role="status" className="text-desktop-xs text-status-success">
          Time saved recorded in your local value history.
        </p>
      ) : (
        <div>
          <p className="text-desktop-xs text-text-secondary">
            Compared with your usual investigation, how much time did this save?
          </p>
          <div className="mt-1 flex flex-wrap gap-2">
            {TIME_SAVED_BUCKETS.map(({ bucket, label }) => (
              <Button key={bucket} size="sm" variant="secondary" onClick={() => onBucket(bucket)}>
                {label}
              </Button>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
