'use client';

import { useState } from 'react';
import { findBrisaSetting, type AISettingsState, type SettingsResult } from '@/assistant';
import { Button, cn, ManagedByOrgChip, useWriteGuard, displayText } from '@/design-system';
import { SettingsSection, StatusLine } from '../common/settings-section';
import { useEscapeLayer } from './escape-layers';
import { ProviderFields } from './provider-fields';
import {
  activeProviderId,
  allowedProviders,
  CAPABILITY_TEST_PROVIDERS,
  canSaveProvider,
  EMPTY_PROVIDER_FORM,
  hasStoredCredential,
  initialLocus,
  LANES,
  laneOf,
  mainButtonLabel,
  PROVIDERS,
  providerConfigInput,
  providerLabel,
  providerState,
  providerWriteAccess,
  type ProviderForm,
  type ProviderId,
} from './provider-model';

type ProviderWrite = Pick<
  AISettingsState,
  'settings' | 'configureProvider' | 'removeCredential' | 'testConnection' | 'testCapability' | 'revealTarget'
>;

export interface ProviderSettingsSectionProps {
  ai: ProviderWrite;
  onRefresh: () => void;
}

type Busy = 'save' | 'test' | 'capability' | 'reveal' | 'remove';

/** Where inference runs: a custody lane, then the provider and its configuration inside it. */
export function ProviderSettingsSection({ ai, onRefresh }: ProviderSettingsSectionProps) {
  const { settings } = ai;
  const active = activeProviderId(settings);
  const revision = settings?.revision ?? '';
  const [selected, setSelected] = useState<ProviderId>(active);
  const [form, setForm] = useState<ProviderForm>(() => ({
    ...EMPTY_PROVIDER_FORM,
    locus: initialLocus(providerState(settings, active)),
  }));
  // One provider action at a time: a press while one runs starts nothing.
  const writes = useWriteGuard<Busy>();
  const busy = writes.busyAs();
  const [isConfirmingRemove, setIsConfirmingRemove] = useState(false);
  const [result, setResult] = useState<SettingsResult | null>(null);

  // The selection follows the provider in force when it changes, and a new
  // revision drops what was typed for the credential and the endpoint.
  const [seen, setSeen] = useState({ active, revision });
  if (seen.active !== active) {
    setSeen({ active, revision });
    setSelected(active);
    setForm({ ...EMPTY_PROVIDER_FORM, locus: initialLocus(providerState(settings, active)) });
    setIsConfirmingRemove(false);
  } else if (seen.revision !== revision) {
    setSeen({ active, revision });
    setForm((current) => ({ ...current, credential: '', endpoint: '' }));
  }

  useEscapeLayer(isConfirmingRemove, () => setIsConfirmingRemove(false));

  const allowed = allowedProviders(settings);
  const state = providerState(settings, selected);
  const access = providerWriteAccess(settings, selected);
  const storedKey = hasStoredCredential(settings, selected);
  const isConfigured = state?.configured === true;
  const isManaged = findBrisaSetting(settings, 'provider.active')?.effectiveScope === 'organization';

  const select = (id: ProviderId) => {
    setSelected(id);
    setForm({ ...EMPTY_PROVIDER_FORM, locus: initialLocus(providerState(settings, id)) });
    setResult(null);
    setIsConfirmingRemove(false);
  };

  /** Runs one action and shows its outcome; undefined for a press while another runs. */
  const run = (kind: Busy, action: () => Promise<SettingsResult>) =>
    writes.run(
      async () => {
        const outcome = await action();
        setResult(outcome);
        return outcome;
      },
      undefined,
      kind,
    );

  const handleSave = async () => {
    if (!canSaveProvider(settings, selected, form)) return;
    const outcome = await run('save', () => ai.configureProvider(providerConfigInput(selected, form)));
    if (outcome?.success) {
      setForm((current) => ({ ...current, credential: '', endpoint: '' }));
      onRefresh();
    }
  };

  const handleReveal = async () => {
    const outcome = await run('reveal', () => ai.revealTarget(selected));
    if (outcome?.success && outcome.value !== undefined)
      setForm((current) => ({ ...current, endpoint: outcome.value ?? '' }));
  };

  const handleRemove = async () => {
    setIsConfirmingRemove(false);
    const outcome = await run('remove', () => ai.removeCredential(selected));
    if (outcome?.success) onRefresh();
  };

  const handleCapability = async () => {
    const outcome = await run('capability', () => ai.testCapability(selected));
    if (outcome?.success) onRefresh();
  };

  const stateLine = [
    selected === active ? 'Active now' : 'Configure selection',
    state?.model ?? state?.deployment,
    state?.endpointSummary,
    state?.locus,
  ].filter((part): part is string => typeof part === 'string' && part !== '');

  const laneButton = (lane: (typeof LANES)[number]) => {
    const isCurrent = laneOf(selected) === lane.id;
    const isDisabled = !PROVIDERS.some((provider) => provider.lane === lane.id && allowed.has(provider.id));
    return (
      <button
        key={lane.id}
        type="button"
        aria-pressed={isCurrent}
        disabled={isDisabled}
        onClick={() => select(isCurrent ? selected : lane.defaultProvider)}
        className={cn(
          'flex flex-col items-start gap-0.5 rounded-data border p-3 text-left disabled:cursor-not-allowed disabled:opacity-50',
          'focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
          isCurrent
            ? 'border-accent-current bg-accent-current/10'
            : 'border-border-default hover:bg-surface-overlay',
        )}
      >
        <span className="text-desktop-sm font-medium text-text-primary">{lane.label}</span>
        <span className="text-desktop-xs text-text-secondary">{displayText(lane.note)}</span>
      </button>
    );
  };

  return (
    <SettingsSection
      id="brisa-provider"
      title="AI deployment"
      description="Start with where inference runs; provider-specific configuration appears only after that choice."
      aside={isManaged ? <ManagedByOrgChip /> : undefined}
    >
      <p className="mb-2 text-desktop-sm text-text-secondary">
        Choose where inference runs first. Then choose the provider or deployment inside that custody lane.
      </p>
      <div role="group" aria-label="Custody lane" className="mb-3 grid gap-2 md:grid-cols-4">
        {LANES.map(laneButton)}
      </div>
      {laneOf(selected) === 'api' && (
        <ApiProviderChips selected={selected} allowed={allowed} onSelect={select} />
      )}
      <p className="mb-3 text-desktop-xs text-text-secondary" data-testid="provider-state-line">
        <span className="font-medium text-text-primary">{providerLabel(selected)}</span> ·{' '}
        {stateLine.join(' · ')}
      </p>
      <form
        aria-label={`${providerLabel(selected)} configuration`}
        onSubmit={(event) => {
          event.preventDefault();
          void handleSave();
        }}
        className="flex flex-col gap-3"
      >
        <ProviderFields
          settings={settings}
          providerId={selected}
          state={state}
          form={form}
          onChange={(change) => setForm((current) => ({ ...current, ...change }))}
          isRevealing={busy === 'reveal'}
          onReveal={() => void handleReveal()}
        />
        {!access.isWritable && access.lockReason && (
          <StatusLine tone="neutral">{access.lockReason}</StatusLine>
        )}
        <div className="flex flex-wrap items-center gap-2">
          <Button
            type="submit"
            size="sm"
            loading={busy === 'save'}
            disabled={!canSaveProvider(settings, selected, form) || busy !== null}
          >
            {mainButtonLabel(selected, state)}
          </Button>
          <Button
            variant="secondary"
            size="sm"
            disabled={!(selected === 'local' || isConfigured) || busy !== null}
            onClick={() => void run('test', () => ai.testConnection(selected))}
          >
            Test connection
          </Button>
          {CAPABILITY_TEST_PROVIDERS.includes(selected) && (
            <Button
              variant="secondary"
              size="sm"
              disabled={!isConfigured || busy !== null}
              onClick={() => void handleCapability()}
            >
              Test capability
            </Button>
          )}
          {storedKey && access.isWritable && !isConfirmingRemove && (
            <Button
              variant="danger"
              size="sm"
              disabled={busy !== null}
              onClick={() => setIsConfirmingRemove(true)}
            >
              Remove credential
            </Button>
          )}
        </div>
        {isConfirmingRemove && (
          <div
            role="alertdialog"
            aria-label="Remove credential"
            className="flex flex-wrap items-center gap-2 rounded-data border border-status-error/40 p-3"
          >
            <p className="flex-1 text-desktop-sm text-text-primary">
              Remove the key from this device? The provider, model, endpoint, and declared location stay
              configured.
            </p>
            <Button variant="ghost" size="sm" onClick={() => setIsConfirmingRemove(false)}>
              Cancel
            </Button>
            <Button variant="danger" size="sm" onClick={() => void handleRemove()}>
              Remove key
            </Button>
          </div>
        )}
      </form>
      <div className="mt-3 flex flex-col gap-1 text-desktop-xs text-text-tertiary">
        <p>Saving never runs a model test or spends a token.</p>
        <p>
          Connection tests are explicit synthetic requests. Your provider may meter or bill them; no message
          or patient content is sent.
        </p>
      </div>
      {result && (
        <div className="mt-2">
          <StatusLine tone={result.success ? 'success' : 'error'}>
            {result.message || (result.success ? 'Provider updated.' : 'Provider could not be updated.')}
          </StatusLine>
        </div>
      )}
    </SettingsSection>
  );
}

function ApiProviderChips({
  selected,
  allowed,
  onSelect,
}: {
  selected: ProviderId;
  allowed: ReadonlySet<ProviderId>;
  onSelect: (id: ProviderId) => void;
}) {
  return (
    <div role="group" aria-label="Provider" className="mb-3 flex flex-wrap gap-2">
      {PROVIDERS.filter((provider) => provider.lane === 'api').map((provider) => (
        <button
          key={provider.id}
          type="button"
          aria-pressed={selected === provider.id}
          disabled={!allowed.has(provider.id)}
          onClick={() => onSelect(provider.id)}
          className={cn(
            'rounded-full border px-3 py-1 text-desktop-xs disabled:cursor-not-allowed disabled:opacity-50',
            'focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
            selected === provider.id
              ? 'border-accent-current bg-accent-current/15 text-text-primary'
              : 'border-border-default text-text-secondary hover:text-text-primary',
          )}
        >
          {provider.label}
        </button>
      ))}
    </div>
  );
}
