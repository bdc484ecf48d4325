'use client';

import { useState } from 'react';
import {
  describeEnrichmentBlock,
  NORV_AMBIENT_RULES,
  NORV_RULE_LABELS,
  NOISE_LEVELS,
  useNorvSuggestionStore,
  type NoiseLevel,
  type RuleRecord,
} from '@/assistant';
import { useKvHydrated } from '@/client-core';
import { Badge, Button, Radio, RadioGroup } from '@/design-system';
import { SettingsSection } from '../common/settings-section';

const LEVELS: readonly { value: NoiseLevel; label: string; description: string }[] = [
  {
    value: 'silent',
    label: 'Silent',
    description: 'Nothing is evaluated — no Noticed section, no card, no dot.',
  },
  {
    value: 'quiet',
    label: 'Quiet (default)',
    description: 'Suggestions wait in the Noticed section until you look — no dot, no interruption.',
  },
  {
    value: 'standard',
    label: 'Standard',
    description: 'Quiet, plus a single dot on the copilot toggle for time-sensitive suggestions.',
  },
];

const REASON_CHIPS: Readonly<Record<NonNullable<RuleRecord['reason']>, string>> = {
  user: 'you muted this',
  auto: 'auto-muted after repeated dismissals',
};

/** The ambient suggestions' noise level, why their wording stays the rules', and the muted rules. */
export function AmbientSuggestionsSettings() {
  const level = useNorvSuggestionStore((state) => state.level);
  const policy = useNorvSuggestionStore((state) => state.enrichmentPolicy);
  // The rule records are read on every render. A mute elsewhere hides that
  // rule's suggestions, loading the stored preferences may bring older records,
  // and re-enabling here bumps a counter: each of these renders the list again.
  useNorvSuggestionStore((state) => state.visibleSuggestions);
  useKvHydrated();
  const [, setRevision] = useState(0);
  const { ruleState } = useNorvSuggestionStore.getState();
  const muted = NORV_AMBIENT_RULES.map((rule) => ({ id: rule.id, record: ruleState(rule.id) })).filter(
    ({ record }) => record.state === 'suppressed',
  );

  const wording = policy.allowed
    ? 'Suggestions use their deterministic wording on this machine.'
    : describeEnrichmentBlock(policy.reason);

  const handleReEnable = (ruleId: string) => {
    useNorvSuggestionStore.getState().reEnableRule(ruleId);
    setRevision((value) => value + 1);
  };

  return (
    <div className="flex flex-col gap-4">
      <SettingsSection
        title="Suggestion noise"
        description="How much the copilot is allowed to notice on its own, without being asked."
      >
        <RadioGroup
          value={level}
          onValueChange={(value) => {
            const chosen = NOISE_LEVELS.find((known) => known === value);
            if (chosen) useNorvSuggestionStore.getState().setLevel(chosen);
          }}
          aria-label="Suggestion noise"
        >
          {LEVELS.map((option) => (
            <div key={option.value} className="flex flex-col gap-0.5">
              <Radio value={option.value} label={option.label} />
              <p className="pl-6 text-desktop-xs text-text-tertiary">{option.description}</p>
            </div>
          ))}
        </RadioGroup>
      </SettingsSection>
      <SettingsSection
        title="Suggestion wording"
        description="What the copilot notices is always determined by rules on this machine. A model may only reword what those rules already found — never what they found, or how much it matters."
      >
        <p className="text-desktop-sm text-text-primary">{wording}</p>
      </SettingsSection>
      <SettingsSection
        title="Muted suggestions"
        description="Every rule the copilot has stopped suggesting, and why. Re-enable any of them at any time."
      >
        {muted.length === 0 ? (
          <p className="text-desktop-sm text-text-secondary">No suggestions muted.</p>
        ) : (
          <ul aria-label="Muted suggestions" className="flex flex-col divide-y divide-border-subtle">
            {muted.map(({ id, record }) => (
              <li key={id} className="flex flex-wrap items-center gap-3 py-2">
                <span className="min-w-0 flex-1 text-desktop-sm text-text-primary">
                  {NORV_RULE_LABELS[id]}
                </span>
                {record.reason && (
                  <Badge variant="neutral" size="sm" className="normal-case">
                    {REASON_CHIPS[record.reason]}
                  </Badge>
                )}
                <Button
                  variant="secondary"
                  size="sm"
                  aria-label={`Re-enable ${NORV_RULE_LABELS[id]}`}
                  onClick={() => handleReEnable(id)}
                >
                  Re-enable
                </Button>
              </li>
            ))}
          </ul>
        )}
      </SettingsSection>
    </div>
  );
}
