'use client';

import { useId, useState } from 'react';
import {
  findBrisaSetting,
  settingBoolean,
  settingNumber,
  settingString,
  type AISettingsState,
  type EffectiveAiSettings,
  type SettingsResult,
} from '@/assistant';
import { Badge, Button, Checkbox, Input, useWriteGuard } from '@/design-system';
import { Field, SettingsSection, StatusLine } from '../common/settings-section';

export const HOSTED_MODEL_PATTERN = /^[a-z0-9][a-z0-9._:-]{0,127}$/;
export const WORKSPACE_SCOPE_PATTERN = /^[A-Za-z0-9][A-Za-z0-9._:-]{0,127}$/;

const FORM_KEYS = [
  'hostedInference.provider',
  'hostedInference.model',
  'hostedInference.workspaceId',
  'hostedInference.workspaceAdminAuthorized',
];

interface HostedForm {
  model: string;
  workspaceId: string;
  workspaceAdminAuthorized: boolean;
}

function storedForm(settings: EffectiveAiSettings | null): HostedForm {
  const text = (key: string, fallback: string) => settingString(findBrisaSetting(settings, key)) ?? fallback;
  return {
    model: text('hostedInference.model', 'automatic'),
    workspaceId: text('hostedInference.workspaceId', ''),
    workspaceAdminAuthorized: settingBoolean(
      findBrisaSetting(settings, 'hostedInference.workspaceAdminAuthorized'),
    ),
  };
}

export interface HostedInferenceSettingsSectionProps {
  ai: Pick<AISettingsState, 'settings' | 'configureHostedInference'>;
  onRefresh: () => void;
}

/** The Corvane-hosted lane: its state, and its form where the environment lets the user change it. */
export function HostedInferenceSettingsSection({ ai, onRefresh }: HostedInferenceSettingsSectionProps) {
  const { settings } = ai;
  const ids = useId();
  const setting = (key: string) => findBrisaSetting(settings, key);
  const revision = settings?.revision ?? '';
  const [form, setForm] = useState(() => storedForm(settings));
  const [seenRevision, setSeenRevision] = useState(revision);
  const writes = useWriteGuard();
  const isSaving = writes.isBusy();
  const [result, setResult] = useState<SettingsResult | null>(null);
  if (seenRevision !== revision) {
    setSeenRevision(revision);
    setForm(storedForm(settings));
  }

  const environment = settingString(setting('hostedInference.environment')) ?? 'Unknown';
  const activation = (settingString(setting('hostedInference.activationState')) ?? 'disabled').replaceAll(
    '-',
    ' ',
  );
  const isEnabled = settingBoolean(setting('hostedInference.enabled'));
  const isCallReady = settingBoolean(setting('hostedInference.callReady'));
  const reason =
    settingString(setting('hostedInference.reason')) ??
    'Hosted inference is unavailable in this environment.';
  const hasForm = FORM_KEYS.every((key) => setting(key) !== undefined);
  const isEditable =
    isEnabled &&
    [
      'hostedInference.model',
      'hostedInference.workspaceId',
      'hostedInference.workspaceAdminAuthorized',
    ].every((key) => setting(key)?.authority.writable === true);
  const modelError =
    form.model === '' || HOSTED_MODEL_PATTERN.test(form.model)
      ? undefined
      : 'Use a lower-case letter or digit, then lower-case letters, digits, ".", "_", ":" or "-" (128 at most).';
  const workspaceError =
    form.workspaceId === '' || WORKSPACE_SCOPE_PATTERN.test(form.workspaceId)
      ? undefined
      : 'Use a letter or digit, then letters, digits, ".", "_", ":" or "-" (128 at most).';
  const canSave =
    isEditable &&
    !isSaving &&
    HOSTED_MODEL_PATTERN.test(form.model) &&
    WORKSPACE_SCOPE_PATTERN.test(form.workspaceId);

  const handleSave = async () => {
    if (!canSave) return;
    await writes.run(async () => {
      const outcome = await ai.configureHostedInference(form);
      setResult(outcome);
      if (outcome.success) onRefresh();
    });
  };

  return (
    <SettingsSection
      id="brisa-hosted"
      title="Corvane-hosted inference"
      description="A managed route for Corvane-verified projections. Raw D3 content remains blocked even when this lane is enabled."
    >
      <div className="mb-2 flex flex-wrap gap-2">
        <Badge variant="neutral" className="normal-case">
          {environment}
        </Badge>
        <Badge variant={isEnabled ? 'info' : 'neutral'} className="normal-case">
          {activation}
        </Badge>
      </div>
      <StatusLine tone={isCallReady ? 'success' : 'neutral'}>{reason}</StatusLine>
      {hasForm && (
        <form
          aria-label="Hosted inference settings"
          className="mt-3 grid gap-3 md:grid-cols-2"
          onSubmit={(event) => {
            event.preventDefault();
            void handleSave();
          }}
        >
          <Field label="Managed provider" htmlFor={`${ids}-provider`}>
            <Input
              id={`${ids}-provider`}
              readOnly
              value={settingString(setting('hostedInference.provider')) ?? 'corvane-hosted'}
            />
          </Field>
          <Field label="Monthly Agentic allowance" htmlFor={`${ids}-allowance`}>
            <Input
              id={`${ids}-allowance`}
              readOnly
              value={`${settingNumber(setting('hostedInference.monthlyAllowanceCredits'), 300)} credits`}
            />
          </Field>
          <Field label="Hosted model key" htmlFor={`${ids}-model`}>
            <Input
              id={`${ids}-model`}
              required
              value={form.model}
              disabled={!isEditable}
              error={modelError}
              autoComplete="off"
              spellCheck={false}
              onChange={(event) => setForm((current) => ({ ...current, model: event.target.value }))}
            />
          </Field>
          <Field label="Opaque workspace scope" htmlFor={`${ids}-workspace`}>
            <Input
              id={`${ids}-workspace`}
              required
              value={form.workspaceId}
              placeholder="workspace:qualification-01"
              disabled={!isEditable}
              error={workspaceError}
              autoComplete="off"
              spellCheck={false}
              onChange={(event) => setForm((current) => ({ ...current, workspaceId: event.target.value }))}
            />
          </Field>
          <Checkbox
            className="md:col-span-2"
            label="I am a workspace administrator and authorize off-device use of Corvane-verified D1/D2 projections. This does not authorize raw D3 content."
            checked={form.workspaceAdminAuthorized}
            disabled={!isEditable}
            onCheckedChange={(checked) =>
              setForm((current) => ({ ...current, workspaceAdminAuthorized: checked === true }))
            }
          />
          <div className="flex items-center gap-3 md:col-span-2">
            {isEditable ? (
              <Button type="submit" size="sm" disabled={!canSave}>
                {isSaving ? 'Saving…' : 'Save hosted settings'}
              </Button>
            ) : (
              <p className="text-desktop-sm text-text-secondary">Read-only in this environment.</p>
            )}
            {result && <StatusLine tone={result.success ? 'success' : 'error'}>{result.message}</StatusLine>}
          </div>
        </form>
      )}
    </SettingsSection>
  );
}
