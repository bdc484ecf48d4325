'use client';

import { useCallback } from 'react';
import { useBridgeCall, type BridgeEnvelope } from '@/client-core';
import type {
  AISettingsClient,
  HostedInferenceValues,
  OperationsValues,
  ProviderConfigInput,
} from './ai-settings-client';
import type { EffectiveAiSettings, SettingsResult } from './ai-settings-schemas';

export const SETTINGS_REFUSED = 'The Bridge refused this settings change.';

export interface AISettingsState {
  settings: EffectiveAiSettings | null;
  loading: boolean;
  error: string | null;
  refresh: () => Promise<void>;
  configureProvider: (input: ProviderConfigInput) => Promise<SettingsResult>;
  removeCredential: (provider: string) => Promise<SettingsResult>;
  testConnection: (provider: string) => Promise<SettingsResult>;
  testCapability: (provider: string) => Promise<SettingsResult>;
  revealTarget: (provider: string) => Promise<SettingsResult>;
  setAutonomy: (value: string) => Promise<SettingsResult>;
  setCapabilityOverride: (enabled: boolean) => Promise<SettingsResult>;
  setOperations: (values: OperationsValues) => Promise<SettingsResult>;
  configureHostedInference: (values: HostedInferenceValues) => Promise<SettingsResult>;
  stopAllRuns: () => Promise<SettingsResult>;
  exportSupportBundle: () => Promise<{ result: SettingsResult; bundle?: unknown }>;
}

function failureText(envelope: BridgeEnvelope<unknown>, fallback: string): string {
  const message = envelope.error?.message;
  return typeof message === 'string' && message.trim() !== '' ? message : fallback;
}

function payloadMember(data: unknown, key: string): unknown {
  return typeof data === 'object' && data !== null ? (data as Record<string, unknown>)[key] : undefined;
}

export function stoppedRunsText(count: number): string {
  return count === 1 ? '1 background run stopped.' : `${count} background runs stopped.`;
}

/**
 * Reads the effective assistant settings and wraps every write with the
 * revision rule: each write names the revision last read, and a revision
 * conflict reads the settings once more before the result is returned.
 */
export function useAISettings(client: AISettingsClient): AISettingsState {
  const read = useCallback(() => client.getEffective(), [client]);
  const { data, loading, error, refetch } = useBridgeCall(read);
  const revision = data?.revision ?? '';

  const write = useCallback(
    async (
      send: (revision: string) => Promise<BridgeEnvelope<unknown>>,
      success: (data: unknown) => SettingsResult,
      fallback: string,
    ): Promise<{ result: SettingsResult; data?: unknown }> => {
      let envelope: BridgeEnvelope<unknown>;
      try {
        envelope = await send(revision);
      } catch {
        envelope = { success: false };
      }
      if (envelope.success) return { result: success(envelope.data), data: envelope.data };
      if (envelope.error?.code === 'SETTINGS_REVISION_CONFLICT') await refetch();
      return { result: { success: false, message: failureText(envelope, fallback) } };
    },
    [refetch, revision],
  );

  const simple = useCallback(
    async (send: (revision: string) => Promise<BridgeEnvelope<unknown>>, message: string) =>
      (await write(send, () => ({ success: true, message }), SETTINGS_REFUSED)).result,
    [write],
  );

  return {
    settings: data,
    loading,
    error: error?.message ?? null,
    refresh: refetch,
    configureProvider: (input) =>
      simple(
        (current) =>
          client.configureProvider(current === '' ? input : { ...input, expectedRevision: current }),
        'Provider updated.',
      ),
    removeCredential: (provider) =>
      simple((current) => client.removeCredential(provider, current), 'Credential removed.'),
    testConnection: (provider) => simple(() => client.testConnection(provider), 'Connection is ready.'),
    testCapability: (provider) =>
      simple((current) => client.testCapability(provider, current), 'Capability evidence updated.'),
    revealTarget: async (provider) =>
      (
        await write(
          () => client.revealTarget(provider),
          (payload) => {
            const endpoint = payloadMember(payload, 'endpoint');
            return typeof endpoint === 'string'
              ? { success: true, message: 'Private target revealed for editing.', value: endpoint }
              : { success: true, message: 'Private target revealed for editing.' };
          },
          'The Bridge refused to reveal this target.',
        )
      ).result,
    setAutonomy: (value) =>
      simple((current) => client.setAutonomy(value, current), 'Maximum autonomy updated.'),
    setCapabilityOverride: (enabled) =>
      simple((current) => client.setCapabilityOverride(enabled, current), 'Capability override updated.'),
    setOperations: (values) =>
      simple((current) => client.setOperations(values, current), 'Operations policy updated.'),
    configureHostedInference: (values) =>
      simple(
        (current) => client.configureHostedInference(values, current),
        'Hosted inference settings updated.',
      ),
    stopAllRuns: async () =>
      (
        await write(
          () => client.stopAllRuns(),
          (payload) => {
            const stopped = payloadMember(payload, 'stoppedRuns');
            const count = typeof stopped === 'number' && Number.isFinite(stopped) ? stopped : 0;
            return { success: true, message: stoppedRunsText(count) };
          },
          'Background runs could not be stopped.',
        )
      ).result,
    exportSupportBundle: async () => {
      const fallback = 'The support bundle could not be prepared.';
      const outcome = await write(
        () => client.exportSupportBundle(),
        (payload) =>
          payload === undefined
            ? { success: false, message: fallback }
            : { success: true, message: 'Redacted support bundle prepared.' },
        fallback,
      );
      return outcome.result.success
        ? { result: outcome.result, bundle: outcome.data }
        : { result: outcome.result };
    },
  };
}
