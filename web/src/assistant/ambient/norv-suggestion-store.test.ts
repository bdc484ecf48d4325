import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { kvStore, setOnboardingSample, useNorvStore, type MonitoredInterface } from '@/client-core';
import { AMBIENT_KEY_PREFIX, K_LEVEL, norvAmbientPersistence } from './ambient-persistence';
import {
  describeEnrichmentBlock,
  resolveAmbientEnrichmentPolicy,
  type AmbientTopologyEvidence,
} from './enrichment-policy';
import { useAiStore } from '../use-ai-store';
import { alertItem, hoursAgo, reviewItem } from './fixtures/ambient-fixtures';
import {
  createNorvZeroInterruptionCheck,
  norvAmbientWatcher,
  setNorvAmbientOnboardingActive,
  useNorvSuggestionStore,
} from './norv-suggestion-store';

const INTERFACE = { id: 'adt', name: 'ADT feed', status: 'healthy' } as MonitoredInterface;

beforeEach(() => {
  useNorvStore.getState().reset();
  useNorvSuggestionStore.setState({ visibleSuggestions: [], level: 'quiet' });
  setOnboardingSample(false);
  setNorvAmbientOnboardingActive(false);
});

afterEach(() => {
  setOnboardingSample(false);
  setNorvAmbientOnboardingActive(false);
});

describe('the zero-interruption check of this product', () => {
  it.each([
    [
      'no monitored interfaces beats everything else',
      { interfaces: false, connected: false, demo: true, onboarding: true, streaming: true },
      'pre-first-op',
    ],
    [
      'a disconnected hub beats demo data',
      { interfaces: true, connected: false, demo: true, onboarding: true, streaming: true },
      'bridge-offline',
    ],
    [
      'demo data beats onboarding',
      { interfaces: true, connected: true, demo: true, onboarding: true, streaming: true },
      'demo',
    ],
    [
      'onboarding beats streaming',
      { interfaces: true, connected: true, demo: false, onboarding: true, streaming: true },
      'onboarding',
    ],
    [
      'streaming',
      { interfaces: true, connected: true, demo: false, onboarding: false, streaming: true },
      'streaming',
    ],
    [
      'nothing in the way',
      { interfaces: true, connected: true, demo: false, onboarding: false, streaming: false },
      null,
    ],
  ])('answers for %s', (_label, state, expected) => {
    useNorvStore.setState({ interfaces: state.interfaces ? [INTERFACE] : [], connected: state.connected });
    setOnboardingSample(state.demo);
    setNorvAmbientOnboardingActive(state.onboarding);
    expect(createNorvZeroInterruptionCheck(() => state.streaming)()).toBe(expected);
  });

  it('reads the assistant store’s streaming flag when no source is given', () => {
    useNorvStore.setState({ interfaces: [INTERFACE], connected: true });
    useAiStore.setState({ streaming: true });
    expect(createNorvZeroInterruptionCheck()()).toBe('streaming');
    useAiStore.setState({ streaming: false });
    expect(createNorvZeroInterruptionCheck()()).toBeNull();
  });
});

describe('the product’s watcher and store', () => {
  const debt = () => ({
    nowMs: Date.now(),
    reviewQueue: [reviewItem('r1', hoursAgo(30, Date.now()))],
    alerts: [alertItem('a1', hoursAgo(5, Date.now()))],
    deviations: [],
  });

  it('shows nothing before the first interface is monitored, whatever the stores hold', () => {
    norvAmbientWatcher.evaluateBoundary('focus-regain', debt());
    expect(useNorvSuggestionStore.getState().visibleSuggestions).toEqual([]);
  });

  it('still shows suggestions, at tier 0, while the realtime connection is down', () => {
    useNorvStore.setState({ interfaces: [INTERFACE], connected: false });
    useNorvSuggestionStore.setState({ level: 'standard' });
    norvAmbientWatcher.evaluateBoundary('focus-regain', debt());
    const visible = useNorvSuggestionStore.getState().visibleSuggestions;
    expect(visible.map((suggestion) => [suggestion.ruleId, suggestion.tier])).toEqual([
      ['norv.L02.alerts-unacknowledged-aging', 0],
      ['norv.L01.review-queue-aging', 0],
    ]);
  });
});

describe('the key-value persistence', () => {
  it('writes JSON text under the ambient prefix and reads it back', () => {
    norvAmbientPersistence.write(K_LEVEL, 'standard');
    expect(kvStore.getString(`${AMBIENT_KEY_PREFIX}level`)).toBe('"standard"');
    expect(norvAmbientPersistence.read(K_LEVEL)).toBe('standard');
    kvStore.set(`${AMBIENT_KEY_PREFIX}level`, 'not json');
    expect(norvAmbientPersistence.read(K_LEVEL)).toBeNull();
    kvStore.remove(`${AMBIENT_KEY_PREFIX}level`);
  });
});

describe('the enrichment policy', () => {
  const allowed: AmbientTopologyEvidence = {
    effectiveTopology: 'C2',
    aiEnabled: true,
    provider: { isStale: false, completionHealthy: true, chatCompletion: true },
    resources: { memoryPressure: 'nominal', thermalPressure: 'elevated', batteryPolicy: 'battery' },
  };
  const withProvider = (provider: Partial<AmbientTopologyEvidence['provider']>) => ({
    ...allowed,
    provider: { ...allowed.provider, ...provider },
  });
  const withResources = (resources: Partial<AmbientTopologyEvidence['resources']>) => ({
    ...allowed,
    resources: { ...allowed.resources, ...resources },
  });
  const artifact = (dataClass: string) => ({
    artifactId: dataClass,
    expiresAtUtc: '2030-01-01T00:00:00Z',
    dataClass,
  });

  it.each([
    ['no evidence', null, [], 'topology-unknown'],
    [
      'AI off, even on an engine-only host',
      { ...allowed, aiEnabled: false, effectiveTopology: 'C0' },
      [],
      'ai-disabled',
    ],
    [
      'an engine-only host with a stale probe',
      { ...withProvider({ isStale: true }), effectiveTopology: 'C0' },
      [],
      'topology-engine-only',
    ],
    [
      'a stale probe of an unhealthy provider',
      withProvider({ isStale: true, completionHealthy: false }),
      [],
      'provider-stale',
    ],
    [
      'an unhealthy provider',
      withProvider({ completionHealthy: false, chatCompletion: false }),
      [],
      'provider-unavailable',
    ],
    ['unproven chat completion', withProvider({ chatCompletion: false }), [], 'capability-not-proven'],
    [
      'critical memory pressure',
      withResources({ memoryPressure: 'critical' }),
      [artifact('D3')],
      'resource-pressure',
    ],
    ['critical thermal pressure', withResources({ thermalPressure: 'critical' }), [], 'resource-pressure'],
    ['battery saver', withResources({ batteryPolicy: 'battery-saver' }), [], 'resource-pressure'],
    [
      'D2 evidence among D0 evidence',
      allowed,
      [artifact('D0'), artifact('D2')],
      'data-classification-blocked',
    ],
    ['D3 evidence', allowed, [artifact('D3')], 'data-classification-blocked'],
    ['D1 evidence', allowed, [artifact('D0'), artifact('D1')], null],
    ['no artifacts', allowed, [], null],
  ])('gives %s the reason %s', (_label, evidence, artifacts, reason) => {
    expect(resolveAmbientEnrichmentPolicy(evidence, artifacts)).toEqual(
      reason === null ? { allowed: true } : { allowed: false, reason },
    );
  });

  it('explains each block in the user’s words', () => {
    expect(describeEnrichmentBlock('topology-unknown')).toBe(
      'No measured AI host evidence yet — suggestions use their deterministic wording.',
    );
    expect(describeEnrichmentBlock('resource-pressure')).toBe(
      'The machine is under memory, thermal, or battery pressure — suggestions use their deterministic wording.',
    );
  });

  it('is topology-unknown for the product’s store', () => {
    expect(useNorvSuggestionStore.getState().enrichmentPolicy).toEqual({
      allowed: false,
      reason: 'topology-unknown',
    });
  });
});

describe('once the stored preferences are loaded', () => {
  it('takes the level and the day’s budget from them and keeps what this load has spent', async () => {
    // The budget holds for the UTC day it was stored on. The clock is held a moment before
    // midnight, so the day written here is the day the store reads, however slow the load.
    vi.useFakeTimers({ now: Date.parse('2026-03-14T23:59:59.990Z'), toFake: ['Date'] });
    onTestFinished(() => {
      vi.useRealTimers();
    });
    const dayKey = new Date().toISOString().slice(0, 10);
    const { budget } = useNorvSuggestionStore.getState();
    useNorvSuggestionStore.setState({ budget: { ...budget, tier1RemainingSession: 1 } });
    const stored = { dayKey, tier1RemainingSession: 3, tier1RemainingDay: 2, tier1LastRaisedAt: 5 };
    window.localStorage.setItem(`${AMBIENT_KEY_PREFIX}level`, '"standard"');
    window.localStorage.setItem(`${AMBIENT_KEY_PREFIX}budget`, JSON.stringify(stored));

    await kvStore.hydrate();

    const expected = { ...stored, tier1RemainingSession: 1 };
    expect(useNorvSuggestionStore.getState()).toMatchObject({ level: 'standard', budget: expected });
    expect(kvStore.getJSON(`${AMBIENT_KEY_PREFIX}budget`)).toEqual(expected);
  });
});
