'use client';

import { useState } from 'react';
import {
  findBrisaSetting,
  settingBoolean,
  settingString,
  type AISettingsState,
  type SettingsResult,
} from '@/assistant';
import { ManagedByOrgChip, Radio, RadioGroup, Toggle, useWriteGuard } from '@/design-system';
import { SettingsSection, StatusLine } from '../common/settings-section';

export const APPROVAL_OPTIONS = [
  { value: 'advisory', label: 'Advisory', hint: 'Answers and proposes plans without using tools' },
  {
    value: 'read-only',
    label: 'Read-only tools',
    hint: 'May inspect and derive, never change local or external state',
  },
  {
    value: 'approved-writes',
    label: 'Approved changes',
    hint: 'Writes still require your approval of the exact plan',
  },
] as const;

export interface AutonomySettingsSectionProps {
  ai: Pick<AISettingsState, 'settings' | 'setAutonomy' | 'setCapabilityOverride'>;
  onRefresh: () => void;
}

/** The approval ceiling and the capability override. */
export function AutonomySettingsSection({ ai, onRefresh }: AutonomySettingsSectionProps) {
  const { settings } = ai;
  const autonomy = findBrisaSetting(settings, 'agent.maxAutonomy');
  const override = findBrisaSetting(settings, 'agent.capabilityOverride');
  // The ceiling being written shows as chosen until the Bridge answers.
  const [writing, setWriting] = useState<{ ceiling?: string } | null>(null);
  const [result, setResult] = useState<SettingsResult | null>(null);
  // One write of the approval settings at a time: a change while one runs is not sent.
  const writes = useWriteGuard();
  const current = writing?.ceiling ?? settingString(autonomy) ?? 'approved-writes';
  const allowed = autonomy?.authority.allowedValues ?? [];
  const isAutonomyWritable = autonomy?.authority.writable === true;
  const isOverrideWritable = override?.authority.writable === true;

  const write = (pending: { ceiling?: string }, send: () => Promise<SettingsResult>) =>
    writes.run(async () => {
      setWriting(pending);
      const outcome = await send();
      setWriting(null);
      setResult(outcome);
      if (outcome.success) onRefresh();
    });

  return (
    <SettingsSection
      id="brisa-approval"
      title="Approval & autonomy"
      description="This is a ceiling. A task, product boundary, or live policy can always make Brisa stricter."
      aside={autonomy?.effectiveScope === 'organization' ? <ManagedByOrgChip /> : undefined}
    >
      <RadioGroup
        aria-label="Maximum Brisa autonomy"
        value={current}
        onValueChange={(value) => void write({ ceiling: value }, () => ai.setAutonomy(value))}
      >
        {APPROVAL_OPTIONS.map((option) => (
          <div key={option.value} className="flex flex-col gap-0.5">
            <Radio
              value={option.value}
              label={option.label}
              disabled={!isAutonomyWritable || !allowed.includes(option.value) || writes.isBusy()}
            />
            <p className="pl-6 text-desktop-xs text-text-tertiary">{option.hint}</p>
          </div>
        ))}
      </RadioGroup>
      <div className="mt-4 flex flex-col gap-1 border-t border-border-subtle pt-3">
        <h3 className="text-desktop-sm font-semibold text-text-primary">Capability override</h3>
        <p className="text-desktop-sm text-text-secondary">
          Allow agent tools on a model below the recommended capability. Brisa will show a degraded-state
          warning.
        </p>
        {override?.authority.lockReason && (
          <p role="note" className="text-desktop-sm text-status-warning">
            {override.authority.lockReason}
          </p>
        )}
        <Toggle
          label="Allow override"
          checked={settingBoolean(override)}
          disabled={!isOverrideWritable || writes.isBusy()}
          onCheckedChange={(enabled) => void write({}, () => ai.setCapabilityOverride(enabled))}
        />
      </div>
      {result && (
        <div className="mt-2">
          <StatusLine tone={result.success ? 'success' : 'error'}>
            {result.message ||
              (result.success ? 'Approval settings updated.' : 'Approval settings could not be updated.')}
          </StatusLine>
        </div>
      )}
    </SettingsSection>
  );
}
