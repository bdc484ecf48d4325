import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeEnvelope } from '@/client-core';
import type { AISettingsClient } from './ai-settings-client';
import { approvalPolicyFromSettings } from './approval-policy';
import { admittedVerdict, effectiveSetting, effectiveSettings } from './fixtures/settings';
import type { TopologyVerdict, TopologyVerdictRequest } from './topology-verdict';
import { useBrisaInteraction } from './use-brisa-interaction';

const down: BridgeEnvelope<never> = {
  success: false,
  error: { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" },
};

function clientWith(verdict: (request: TopologyVerdictRequest) => Promise<BridgeEnvelope<TopologyVerdict>>) {
  const evaluateTopology = vi.fn(verdict);
  const getEffective = vi.fn(async () => ({ success: true, data: effectiveSettings('r1') }));
  return { client: { evaluateTopology, getEffective } as unknown as AISettingsClient, evaluateTopology };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** Lets pending promises settle without moving the clock. */
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

describe('useBrisaInteraction', () => {
  it('retries after 1, 2, 4, 8 and 8 seconds while neither verdict succeeds, and refresh starts over', async () => {
    const { client, evaluateTopology } = clientWith(async () => down);
    const { result } = renderHook(() => useBrisaInteraction(client, 'norv'));
    await settle();
    expect(evaluateTopology).toHaveBeenCalledTimes(2);
    expect(result.current).toMatchObject({ loading: false, error: "Can't reach the Bridge" });
    expect(result.current.policy?.maxAutonomy).toBe('advisory');

    const rounds = () => evaluateTopology.mock.calls.length / 2;
    for (const [wait, expected] of [
      [999, 1],
      [1, 2],
      [2000, 3],
      [4000, 4],
      [8000, 5],
      [7999, 5],
      [1, 6],
    ] as const) {
      await act(() => vi.advanceTimersByTimeAsync(wait));
      expect(rounds()).toBe(expected);
    }

    act(() => result.current.refresh());
    await settle();
    expect(rounds()).toBe(7);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(rounds()).toBe(8);
  });

  it('keeps the verdict that came back and does not retry when the other fails', async () => {
    const { client, evaluateTopology } = clientWith(async (request) =>
      request.capabilityId === 'shared.brisa-run'
        ? down
        : { success: true, data: admittedVerdict(request.capabilityId) },
    );
    const { result } = renderHook(() => useBrisaInteraction(client, 'norv'));
    await settle();
    expect(result.current.interpretation?.capabilityId).toBe('shared.brisa-interpretation');
    expect(result.current.run).toBeUndefined();
    expect(result.current.error).toBe("Can't reach the Bridge");
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(evaluateTopology).toHaveBeenCalledTimes(2);
    expect(evaluateTopology.mock.calls[0]?.[0]).toEqual({
      product: 'norv',
      dataClass: 'D0',
      requiredContextTokens: 0,
      reservedContextTokens: 2048,
      approvalGranted: false,
      backgroundRequested: false,
      capabilityId: 'shared.brisa-interpretation',
    });
  });

  it('reports a thrown wait in its own words, and unmounting cancels the retry and drops late answers', async () => {
    const { client, evaluateTopology } = clientWith(() => Promise.reject(new Error('boom')));
    const { result, unmount } = renderHook(() => useBrisaInteraction(client, 'norv'));
    await settle();
    expect(result.current).toMatchObject({
      loading: false,
      error: 'The execution host could not verify Brisa capability.',
    });
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(evaluateTopology).toHaveBeenCalledTimes(2);
  });
});

describe('the approval policy', () => {
  it.each([
    [undefined, {}, { maxAutonomy: 'advisory', label: 'Advisory', managedByOrg: false }],
    ['approve-all', {}, { maxAutonomy: 'advisory', label: 'Advisory' }],
    ['read-only', {}, { maxAutonomy: 'read-only', label: 'Read-only tools' }],
    [
      'approved-writes',
      {},
      {
        maxAutonomy: 'approved-writes',
        label: 'Approved changes',
        reason: 'This is the effective Bridge-enforced approval ceiling.',
      },
    ],
    [
      'read-only',
      { effectiveScope: 'organization' },
      { managedByOrg: true, reason: 'This approval ceiling is managed by your organization.' },
    ],
    [
      'read-only',
      {
        effectiveScope: 'organization',
        authority: {
          writable: false,
          writer: 'org',
          persistence: 'policy',
          lockReason: 'Locked by Riverside IT.',
        },
      },
      { managedByOrg: true, reason: 'Locked by Riverside IT.' },
    ],
  ])('"agent.maxAutonomy" %j with %j', (value, overrides, expected) => {
    const settings =
      value === undefined
        ? effectiveSettings('r1')
        : effectiveSettings('r1', [effectiveSetting('agent.maxAutonomy', value, overrides)]);
    expect(approvalPolicyFromSettings(settings)).toMatchObject(expected);
  });
});
