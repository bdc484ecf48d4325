'use client';

import { useId, useState } from 'react';
import {
  findBrisaSetting,
  type AISettingsState,
  type EffectiveAiSettings,
  type OperationsValues,
  type SettingsResult,
} from '@/assistant';
import { Button, ManagedByOrgChip, Select, SelectItem, useWriteGuard } from '@/design-system';
import { SettingsSection, StatusLine } from '../common/settings-section';
import { useEscapeLayer } from './escape-layers';
import {
  HISTORY_OPERATIONS,
  OPERATIONS,
  operationChoices,
  operationValues,
  plural,
  RUN_OPERATIONS,
  type OperationSpec,
} from './operations-model';
import { providerState, activeProviderId } from './provider-model';

export interface HistoryActions {
  scopeName: string;
  threadCount: number;
  onClear: () => Promise<SettingsResult> | SettingsResult;
  onExport: () => Promise<SettingsResult> | SettingsResult;
}

export interface OperationsSettingsSectionProps {
  ai: Pick<AISettingsState, 'settings' | 'setOperations'>;
  history: HistoryActions;
  onStopAllRuns: () => Promise<SettingsResult>;
  onExportSupportBundle: () => Promise<SettingsResult>;
  onRefresh: () => void;
}

type Operation = 'save' | 'stop' | 'clear' | 'export' | 'support';

const OPERATION_FAILED = 'The operation could not be completed. Try again.';

function computeNote(settings: EffectiveAiSettings | null): string {
  const active = findBrisaSetting(settings, 'provider.active')?.value;
  if (typeof active !== 'string' || active === '') return 'No inference provider is active.';
  const id = activeProviderId(settings);
  if (id === 'local') return 'This device supplies inference compute.';
  if (providerState(settings, id)?.locus === 'in-network')
    return 'Your in-network endpoint supplies inference compute.';
  return 'Your provider account supplies inference compute and billing.';
}

/** Run bounds, local conversation history, and the operations that act on runs and history. */
export function OperationsSettingsSection({
  ai,
  history,
  onStopAllRuns,
  onExportSupportBundle,
  onRefresh,
}: OperationsSettingsSectionProps) {
  const { settings } = ai;
  const ids = useId();
  const [values, setValues] = useState<OperationsValues>(() => operationValues(settings));
  const [seenSettings, setSeenSettings] = useState(settings);
  // One operation at a time: a press while one runs starts nothing.
  const writes = useWriteGuard<Operation>();
  const busy = writes.busyAs();
  const [confirming, setConfirming] = useState<'clear' | 'export' | null>(null);
  const [message, setMessage] = useState<{ text: string; tone: 'success' | 'error' } | null>(null);
  if (seenSettings !== settings) {
    setSeenSettings(settings);
    setValues(operationValues(settings));
  }

  useEscapeLayer(confirming !== null, () => setConfirming(null));

  const isManaged = OPERATIONS.some(
    (spec) => findBrisaSetting(settings, spec.key)?.effectiveScope === 'organization',
  );
  const managedInference = settings?.actions.find((action) => action.id === 'managed-inference');

  const perform = (operation: Operation, action: () => Promise<{ text: string; ok: boolean }>) =>
    writes.run(
      async () => {
        setConfirming(null);
        try {
          const outcome = await action();
          setMessage({ text: outcome.text, tone: outcome.ok ? 'success' : 'error' });
        } catch {
          setMessage({ text: OPERATION_FAILED, tone: 'error' });
        }
      },
      undefined,
      operation,
    );

  const fromResult = (result: SettingsResult) => ({ text: result.message, ok: result.success });

  const choice = (spec: OperationSpec) => {
    const setting = findBrisaSetting(settings, spec.key);
    const id = `${ids}-${spec.name}`;
    return (
      <div key={spec.name} className="flex flex-col gap-1">
        <label htmlFor={id} className="text-desktop-xs font-medium text-text-secondary">
          {spec.label}
        </label>
        <Select
          id={id}
          size="sm"
          value={String(values[spec.name])}
          disabled={setting?.authority.writable === false || busy !== null}
          onValueChange={(value) => setValues((current) => ({ ...current, [spec.name]: Number(value) }))}
        >
          {operationChoices(spec, setting).map((option) => (
            <SelectItem key={option} value={String(option)}>
              {spec.format(option)}
            </SelectItem>
          ))}
        </Select>
      </div>
    );
  };

  const scope = history.scopeName;
  return (
    <SettingsSection
      id="brisa-operations"
      title="Operations & local history"
      description="Bound long-running work and decide how much product-scoped conversation history this device keeps."
      aside={isManaged ? <ManagedByOrgChip /> : undefined}
    >
      <h3 className="mb-2 text-desktop-sm font-semibold text-text-primary">Run boundaries</h3>
      <div className="mb-3 grid gap-3 md:grid-cols-3">{RUN_OPERATIONS.map(choice)}</div>
      <div className="mb-4 flex flex-wrap gap-2">
        <Button
          size="sm"
          disabled={busy !== null}
          loading={busy === 'save'}
          onClick={() =>
            void perform('save', async () => {
              const result = await ai.setOperations(values);
              if (result.success) onRefresh();
              return fromResult(result);
            })
          }
        >
          Save operations
        </Button>
        <Button
          variant="danger"
          size="sm"
          disabled={busy !== null}
          loading={busy === 'stop'}
          onClick={() => void perform('stop', async () => fromResult(await onStopAllRuns()))}
        >
          Stop all runs
        </Button>
      </div>
      <h3 className="mb-2 text-desktop-sm font-semibold text-text-primary">Conversation history</h3>
      <div className="mb-2 grid gap-3 md:grid-cols-2">{HISTORY_OPERATIONS.map(choice)}</div>
      <p className="mb-3 text-desktop-xs text-text-tertiary">
        History is local to each product on this device. Clearing it does not stop active work or erase
        deterministic engine evidence.
      </p>
      {confirming === null ? (
        <div className="mb-4 flex flex-wrap gap-2">
          <Button
            variant="secondary"
            size="sm"
            disabled={busy !== null}
            onClick={() => setConfirming('clear')}
          >
            {`Clear ${scope} history`}
          </Button>
          <Button
            variant="secondary"
            size="sm"
            disabled={busy !== null}
            onClick={() => setConfirming('export')}
          >
            {`Export ${scope} history`}
          </Button>
        </div>
      ) : (
        <HistoryConfirmation
          kind={confirming}
          scope={scope}
          threadCount={history.threadCount}
          onCancel={() => setConfirming(null)}
          onConfirm={() =>
            void perform(confirming, async () =>
              fromResult(await (confirming === 'clear' ? history.onClear() : history.onExport())),
            )
          }
        />
      )}
      <h3 className="mb-2 text-desktop-sm font-semibold text-text-primary">Compute &amp; diagnostics</h3>
      <p className="text-desktop-sm text-text-secondary">{computeNote(settings)}</p>
      <p className="mb-3 text-desktop-sm text-text-secondary">
        {managedInference?.reason ??
          'Corvane-managed inference is unavailable until hard quota and cost ceilings are enforced.'}
      </p>
      <Button
        variant="secondary"
        size="sm"
        disabled={busy !== null}
        loading={busy === 'support'}
        onClick={() => void perform('support', async () => fromResult(await onExportSupportBundle()))}
      >
        Export redacted support bundle
      </Button>
      {message && (
        <div className="mt-2">
          <StatusLine tone={message.tone}>{message.text}</StatusLine>
        </div>
      )}
    </SettingsSection>
  );
}

function HistoryConfirmation({
  kind,
  scope,
  threadCount,
  onCancel,
  onConfirm,
}: {
  kind: 'clear' | 'export';
  scope: string;
  threadCount: number;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const title =
    kind === 'clear'
      ? `Clear ${plural(threadCount, `${scope} conversation`, `${scope} conversations`)}?`
      : `Export ${scope} conversation history?`;
  const body =
    kind === 'clear'
      ? 'This removes stored conversations for this product on this device. It cannot be undone.'
      : 'The JSON export can contain PHI and message content. Store and share it according to your organization policy.';
  return (
    <div
      role="alertdialog"
      aria-label={title}
      data-confirmation={kind}
      className="mb-4 flex flex-col gap-2 rounded-data border border-status-warning/40 bg-status-warning/5 p-3"
    >
      <p className="text-desktop-sm font-semibold text-text-primary">{title}</p>
      <p className="text-desktop-sm text-text-secondary">{body}</p>
      <div className="flex gap-2">
        <Button variant={kind === 'clear' ? 'danger' : 'primary'} size="sm" onClick={onConfirm}>
          {kind === 'clear' ? 'Clear local history' : 'Export with PHI'}
        </Button>
        <Button variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </div>
  );
}
