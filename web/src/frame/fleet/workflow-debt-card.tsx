'use client';

import { useMemo } from 'react';
import { useRouter } from 'next/navigation';
import { X } from 'lucide-react';
import { suggestionText, useNorvSuggestionStore, type AmbientSuggestion } from '@/assistant';
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/design-system';

const TITLE_ID = 'workflow-debt-title';

function byRuleId(a: AmbientSuggestion, b: AmbientSuggestion): number {
  return a.ruleId.localeCompare(b.ruleId);
}

/** The workflow debt the assistant noticed on its own, each with the screen that settles it. */
export function WorkflowDebtCard() {
  const router = useRouter();
  const visible = useNorvSuggestionStore((state) => state.visibleSuggestions);
  const suggestions = useMemo(() => [...visible].sort(byRuleId), [visible]);
  if (suggestions.length === 0) return null;

  const summary = suggestions
    .map((suggestion) => suggestion.citation.detail)
    .filter((detail) => detail !== '')
    .join(' · ');

  const handleAccept = (id: string) => {
    const action = useNorvSuggestionStore.getState().accept(id);
    if (action?.kind === 'navigate') router.push(action.route);
  };

  return (
    <Card role="region" aria-labelledby={TITLE_ID} data-testid="workflow-debt-card">
      <CardHeader>
        <CardTitle id={TITLE_ID}>Workflow debt</CardTitle>
        {summary && <CardDescription>{summary}</CardDescription>}
      </CardHeader>
      <CardContent>
        <ul className="flex flex-col divide-y divide-border-subtle">
          {suggestions.map((suggestion) => (
            <li key={suggestion.id} className="flex flex-wrap items-center gap-3 py-2">
              <div className="min-w-0 flex-1">
                <p className="text-desktop-sm text-text-primary">{suggestionText(suggestion)}</p>
                <p className="flex items-center gap-2 text-desktop-xs text-text-tertiary">
                  <span className="font-mono">{suggestion.citation.source}</span>
                  {suggestion.enrichedText !== undefined && (
                    <Badge
                      variant="neutral"
                      size="sm"
                      title="A model reworded this row; the finding itself is the rule's."
                    >
                      reworded
                    </Badge>
                  )}
                </p>
              </div>
              <button
                type="button"
                onClick={() => useNorvSuggestionStore.getState().suppressRule(suggestion.ruleId)}
                className="text-desktop-xs text-text-secondary underline-offset-2 hover:text-text-primary hover:underline focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
              >
                Don&apos;t suggest this
              </button>
              <Button variant="secondary" size="sm" onClick={() => handleAccept(suggestion.id)}>
                {suggestion.cta.label}
              </Button>
              <button
                type="button"
                aria-label="Dismiss"
                title="Dismiss"
                onClick={() => useNorvSuggestionStore.getState().dismiss(suggestion.id)}
                className="rounded p-1 text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
              >
                <X aria-hidden size={14} />
              </button>
            </li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}
