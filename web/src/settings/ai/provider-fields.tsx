'use client';

import { useId, useLayoutEffect, useRef } from 'react';
import { findBrisaSetting, settingString, type EffectiveAiSettings, type ProviderState } from '@/assistant';
import { Button, Input, Radio, RadioGroup } from '@/design-system';
import { Field } from '../common/settings-section';
import {
  hasStoredCredential,
  isFieldWritable,
  needsEndpoint,
  providerFieldNote,
  type ProviderForm,
  type ProviderId,
} from './provider-model';

export interface ProviderFieldsProps {
  settings: EffectiveAiSettings | null;
  providerId: ProviderId;
  state: ProviderState | undefined;
  form: ProviderForm;
  onChange: (change: Partial<ProviderForm>) => void;
  isRevealing: boolean;
  onReveal: () => void;
}

/**
 * A password field whose typed secret stays in the field's live value only. A controlled
 * input would have React mirror every keystroke into the element's `value` attribute,
 * where anything reading the DOM's markup could see the key; this one is left
 * uncontrolled and only emptied from outside, when the form clears the credential.
 */
function SecretInput({
  value,
  onValueChange,
  ...rest
}: {
  id: string;
  value: string;
  placeholder: string;
  disabled: boolean;
  error: string | undefined;
  onValueChange: (value: string) => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    if (ref.current && ref.current.value !== value) ref.current.value = value;
  }, [value]);
  return (
    <Input
      {...rest}
      ref={ref}
      type="password"
      autoComplete="off"
      spellCheck={false}
      onChange={(event) => onValueChange(event.target.value)}
    />
  );
}

function endpointPlaceholder(settings: EffectiveAiSettings | null, id: ProviderId): string {
  const stored = settingString(findBrisaSetting(settings, `provider.${id}.endpoint`));
  if (stored) return stored;
  return id === 'azure'
    ? 'https://your-resource.openai.azure.com'
    : 'https://llm.your-network.internal:8443/v1';
}

/**
 * The inputs of the selected provider. None carries a form name, so even an
 * unscripted submission could not put a typed value into the address.
 */
export function ProviderFields({
  settings,
  providerId,
  state,
  form,
  onChange,
  isRevealing,
  onReveal,
}: ProviderFieldsProps) {
  const ids = useId();
  const writable = (name: string) => isFieldWritable(settings, providerId, name);
  const endpointSetting = findBrisaSetting(settings, `provider.${providerId}.endpoint`);

  if (providerId === 'local') {
    return (
      <Field
        label="On-device model"
        htmlFor={`${ids}-model`}
        hint="Content stays on this device and never crosses a network interface."
      >
        <Input
          id={`${ids}-model`}
          value={form.model}
          error={providerFieldNote(form, 'model') ?? undefined}
          placeholder={state?.model ?? 'Bundled model'}
          disabled={!writable('model')}
          autoComplete="off"
          onChange={(event) => onChange({ model: event.target.value })}
        />
      </Field>
    );
  }

  const storedKey = hasStoredCredential(settings, providerId);
  return (
    <div className="grid gap-3 md:grid-cols-2">
      {needsEndpoint(providerId) && (
        <Field label="Endpoint" htmlFor={`${ids}-endpoint`} className="md:col-span-2">
          <div className="flex items-center gap-2">
            <Input
              id={`${ids}-endpoint`}
              type="url"
              value={form.endpoint}
              error={providerFieldNote(form, 'endpoint') ?? undefined}
              placeholder={endpointPlaceholder(settings, providerId)}
              disabled={!writable('endpoint')}
              autoComplete="off"
              spellCheck={false}
              onChange={(event) => onChange({ endpoint: event.target.value })}
            />
            {state?.endpointSummary && endpointSetting?.redaction.revealAllowed && (
              <Button variant="secondary" size="sm" disabled={isRevealing} onClick={onReveal}>
                {isRevealing ? 'Revealing…' : 'Reveal for editing'}
              </Button>
            )}
          </div>
        </Field>
      )}
      {providerId === 'azure' ? (
        <Field label="Deployment" htmlFor={`${ids}-deployment`}>
          <Input
            id={`${ids}-deployment`}
            value={form.deployment}
            error={providerFieldNote(form, 'deployment') ?? undefined}
            placeholder={state?.deployment ?? 'Azure deployment name'}
            disabled={!writable('deployment')}
            autoComplete="off"
            onChange={(event) => onChange({ deployment: event.target.value })}
          />
        </Field>
      ) : (
        <Field label="Model" htmlFor={`${ids}-model`}>
          <Input
            id={`${ids}-model`}
            value={form.model}
            error={providerFieldNote(form, 'model') ?? undefined}
            placeholder={state?.model ?? 'Provider default'}
            disabled={!writable('model')}
            autoComplete="off"
            onChange={(event) => onChange({ model: event.target.value })}
          />
        </Field>
      )}
      <Field label={storedKey ? 'Replace credential' : 'Credential'} htmlFor={`${ids}-credential`}>
        <SecretInput
          id={`${ids}-credential`}
          value={form.credential}
          error={providerFieldNote(form, 'credential') ?? undefined}
          placeholder={storedKey ? 'Stored securely · enter only to replace' : 'Paste key or bearer token'}
          disabled={!writable('credential')}
          onValueChange={(credential) => onChange({ credential })}
        />
      </Field>
      {needsEndpoint(providerId) && (
        <div className="flex flex-col gap-1 md:col-span-2">
          <span id={`${ids}-locus`} className="text-desktop-xs font-medium text-text-secondary">
            Declared location
          </span>
          <RadioGroup
            aria-labelledby={`${ids}-locus`}
            orientation="horizontal"
            value={form.locus}
            onValueChange={(value) => onChange({ locus: value === 'cloud' ? 'cloud' : 'in-network' })}
          >
            <Radio value="in-network" label="Inside your network" disabled={!writable('endpoint')} />
            <Radio value="cloud" label="Cloud-hosted" disabled={!writable('endpoint')} />
          </RadioGroup>
        </div>
      )}
    </div>
  );
}
