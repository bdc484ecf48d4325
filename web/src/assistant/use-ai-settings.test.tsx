import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { BridgeEnvelope } from '@/client-core';
import type { AISettingsClient } from './ai-settings-client';
import type { EffectiveAiSettings } from './ai-settings-schemas';
import { effectiveSettings } from './fixtures/settings';
import { useAISettings } from './use-ai-settings';

const ok = <T,>(data?: T): Promise<BridgeEnvelope<T>> =>
  Promise.resolve(data === undefined ? { success: true } : { success: true, data });
const fail = (code: string, message = ''): Promise<BridgeEnvelope<never>> =>
  Promise.resolve({ success: false, error: { code, message } });

function fakeClient() {
  const client = {
    getEffective: vi.fn((): Promise<BridgeEnvelope<EffectiveAiSettings>> => ok(effectiveSettings('r1'))),
    configureProvider: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({})),
    removeCredential: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({})),
    testConnection: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({})),
    testCapability: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({})),
    revealTarget: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({ endpoint: 'https://10.0.0.4:8443/v1' })),
    setAutonomy: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({})),
    setCapabilityOverride: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({})),
    setOperations: vi.fn(() => ok(effectiveSettings('r2'))),
    configureHostedInference: vi.fn(() => ok(effectiveSettings('r2'))),
    stopAllRuns: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({ stoppedRuns: 1 })),
    exportSupportBundle: vi.fn((): Promise<BridgeEnvelope<unknown>> => ok({ bundleFormat: 'x' })),
  };
  return client;
}

const asClient = (client: ReturnType<typeof fakeClient>) => client as unknown as AISettingsClient;

describe('useAISettings', () => {
  it('sends no revision to a provider change before the first read, but an empty one to the others', async () => {
    const client = fakeClient();
    client.getEffective.mockImplementation(() => fail('NETWORK_ERROR', "Can't reach the Bridge"));
    const { result } = renderHook(() => useAISettings(asClient(client)));
    await waitFor(() => expect(result.current.error).toBe("Can't reach the Bridge"));
    await act(() => result.current.configureProvider({ provider: 'openai', model: 'gpt' }));
    await act(() => result.current.setAutonomy('read-only'));
    expect(client.configureProvider).toHaveBeenCalledWith({ provider: 'openai', model: 'gpt' });
    expect(client.setAutonomy).toHaveBeenCalledWith('read-only', '');
  });

  it('names the last read revision and re-reads exactly once after a conflict', async () => {
    const client = fakeClient();
    client.setAutonomy.mockImplementation(() =>
      fail('SETTINGS_REVISION_CONFLICT', 'The settings changed; review and try again.'),
    );
    client.getEffective.mockImplementationOnce(() => ok(effectiveSettings('r1')));
    client.getEffective.mockImplementation(() => ok(effectiveSettings('r2')));
    const { result } = renderHook(() => useAISettings(asClient(client)));
    await waitFor(() => expect(result.current.settings?.revision).toBe('r1'));

    let outcome: Awaited<ReturnType<typeof result.current.setAutonomy>> | undefined;
    await act(async () => {
      outcome = await result.current.setAutonomy('approved-writes');
    });
    expect(client.setAutonomy).toHaveBeenCalledWith('approved-writes', 'r1');
    expect(outcome).toEqual({ success: false, message: 'The settings changed; review and try again.' });
    expect(client.getEffective).toHaveBeenCalledTimes(2);
    expect(result.current.settings?.revision).toBe('r2');

    await act(() => result.current.configureProvider({ provider: 'local' }));
    expect(client.configureProvider).toHaveBeenCalledWith({ provider: 'local', expectedRevision: 'r2' });
  });

  it.each([
    [
      'configureProvider',
      (h: ReturnType<typeof useAISettings>) => h.configureProvider({ provider: 'local' }),
      'Provider updated.',
    ],
    [
      'removeCredential',
      (h: ReturnType<typeof useAISettings>) => h.removeCredential('openai'),
      'Credential removed.',
    ],
    [
      'testConnection',
      (h: ReturnType<typeof useAISettings>) => h.testConnection('local'),
      'Connection is ready.',
    ],
    [
      'testCapability',
      (h: ReturnType<typeof useAISettings>) => h.testCapability('local'),
      'Capability evidence updated.',
    ],
    [
      'setAutonomy',
      (h: ReturnType<typeof useAISettings>) => h.setAutonomy('advisory'),
      'Maximum autonomy updated.',
    ],
    [
      'setCapabilityOverride',
      (h: ReturnType<typeof useAISettings>) => h.setCapabilityOverride(true),
      'Capability override updated.',
    ],
    [
      'setOperations',
      (h: ReturnType<typeof useAISettings>) =>
        h.setOperations({
          maxSteps: 5,
          maxWallClockSeconds: 600,
          maxConcurrentBackground: 1,
          retentionDays: 30,
          maxThreads: 50,
        }),
      'Operations policy updated.',
    ],
    [
      'configureHostedInference',
      (h: ReturnType<typeof useAISettings>) =>
        h.configureHostedInference({ model: 'automatic', workspaceId: '', workspaceAdminAuthorized: false }),
      'Hosted inference settings updated.',
    ],
    ['stopAllRuns', (h: ReturnType<typeof useAISettings>) => h.stopAllRuns(), '1 background run stopped.'],
  ])('%s answers its success text', async (_name, call, message) => {
    const client = fakeClient();
    const { result } = renderHook(() => useAISettings(asClient(client)));
    await waitFor(() => expect(result.current.loading).toBe(false));
    await expect(act(() => call(result.current))).resolves.toEqual({ success: true, message });
  });

  it('words failures, counts stopped runs and hands on the revealed target and bundle', async () => {
    const client = fakeClient();
    client.removeCredential.mockImplementation(() => fail('FORBIDDEN'));
    client.revealTarget.mockImplementation(() => fail('FORBIDDEN'));
    client.stopAllRuns.mockImplementation(() => ok({}));
    const { result } = renderHook(() => useAISettings(asClient(client)));
    await waitFor(() => expect(result.current.loading).toBe(false));
    const hook = result.current;
    expect(await act(() => hook.removeCredential('openai'))).toEqual({
      success: false,
      message: 'The Bridge refused this settings change.',
    });
    expect(await act(() => hook.revealTarget('azure'))).toEqual({
      success: false,
      message: 'The Bridge refused to reveal this target.',
    });
    expect(await act(() => hook.stopAllRuns())).toEqual({
      success: true,
      message: '0 background runs stopped.',
    });
    expect(await act(() => hook.exportSupportBundle())).toEqual({
      result: { success: true, message: 'Redacted support bundle prepared.' },
      bundle: { bundleFormat: 'x' },
    });
    client.revealTarget.mockImplementation(() => ok({ endpoint: 'https://10.0.0.4:8443/v1' }));
    expect(await act(() => hook.revealTarget('azure'))).toEqual({
      success: true,
      message: 'Private target revealed for editing.',
      value: 'https://10.0.0.4:8443/v1',
    });
    client.exportSupportBundle.mockImplementation(() => ok());
    expect(await act(() => hook.exportSupportBundle())).toEqual({
      result: { success: false, message: 'The support bundle could not be prepared.' },
    });
  });
});
