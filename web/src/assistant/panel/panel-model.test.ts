import { describe, expect, it } from 'vitest';
import type { TopologyVerdict } from '../topology-verdict';
import {
  estimateLabel,
  formatAge,
  formatBytes,
  guideSupport,
  isPanelBlocked,
  isReadinessPending,
  localStatusFailure,
  residencyOf,
  resolvePostureOption,
  runEstimate,
  safeRemedyHref,
  type PostureInputs,
} from './panel-model';

const SETTINGS = '/settings?tab=ai';

function verdict(overrides: Partial<TopologyVerdict>): TopologyVerdict {
  return {
    schemaVersion: '1.0',
    capabilityId: 'shared.brisa-run',
    admitted: true,
    band: 'agent-interactive',
    topology: 'C1',
    reasons: [],
    evidence: {} as TopologyVerdict['evidence'],
    ...overrides,
  };
}

const engineOnly = verdict({
  admitted: false,
  band: 'engine-only',
  reasons: [
    {
      code: 'no-model-lane',
      message: 'No model lane is admitted on this host.',
      remedy: { code: 'open-settings', label: 'Open AI Health', target: 'https://evil.example/' },
    },
  ],
});

const inputs = (overrides: Partial<PostureInputs> = {}): PostureInputs => ({
  support: { guide: { supported: true, engineOnlyCapable: true } },
  verdicts: { loading: false, interpretation: verdict({}), run: verdict({}) },
  blocked: false,
  settingsHref: SETTINGS,
  ...overrides,
});

describe('posture rules', () => {
  it.each([
    [
      'guide without playbooks',
      'guide',
      inputs({ support: { guide: { supported: false, reason: 'none here' } } }),
      false,
      'none here',
    ],
    [
      'verdicts failed',
      'ask',
      inputs({ verdicts: { loading: false, error: "Can't reach the Bridge" } }),
      false,
      "Can't reach the Bridge",
    ],
    [
      'verdicts still loading follow the provider only',
      'ask',
      inputs({ verdicts: { loading: true } }),
      true,
      undefined,
    ],
    [
      'engine-only run verdict',
      'run',
      inputs({ verdicts: { loading: false, run: engineOnly, interpretation: verdict({}) } }),
      false,
      'No model lane is admitted on this host.',
    ],
    [
      'engine-only beside a C0 playbook',
      'guide',
      inputs({ verdicts: { loading: false, run: engineOnly, interpretation: engineOnly } }),
      true,
      undefined,
    ],
    [
      'blocked provider',
      'ask',
      inputs({ blocked: true }),
      false,
      'No usable model provider is ready. Corvane’s deterministic product tools remain available.',
    ],
    [
      'capability not proven',
      'run',
      inputs({ agentCapability: { capable: false, reason: 'Run the canary.', probeRequired: true } }),
      false,
      'Run the canary.',
    ],
    [
      'approval policy blocks agents',
      'run',
      inputs({ agentMode: { agentModeAvailable: false, reason: 'Advisory only.' } }),
      false,
      'Advisory only.',
    ],
  ] as const)('%s', (_label, mode, posture, available, reason) => {
    const option = resolvePostureOption(mode, posture);
    expect(option.available).toBe(available);
    expect(option.reason).toBe(reason);
  });

  it('links a remedy only inside the application', () => {
    const option = resolvePostureOption('run', inputs({ verdicts: { loading: false, run: engineOnly } }));
    expect(option.remedyHref).toBe(SETTINGS);
    expect.soft(safeRemedyHref('/settings?tab=ai', SETTINGS)).toBe('/settings?tab=ai');
    expect.soft(safeRemedyHref('/alerts?id=3', SETTINGS)).toBe('/alerts?id=3');
    expect.soft(safeRemedyHref('//evil.example/x', SETTINGS)).toBe(SETTINGS);
    expect.soft(safeRemedyHref('javascript:alert(1)', SETTINGS)).toBe(SETTINGS);
  });

  it('reports the playbook read in the guide support', () => {
    expect(guideSupport({ state: 'pending' }).reason).toBe(
      'Checking this build for installed first-party playbooks…',
    );
    expect(guideSupport({ state: 'failed', error: 'x' }).reason).toMatch(
      /did not return the Norv playbook catalog/,
    );
    expect(guideSupport({ state: 'ok', data: { playbooks: [] } }).reason).toBe(
      'No first-party Norv investigation playbook is installed in this build yet.',
    );
  });
});

describe('provider state', () => {
  const cloud = {
    activeProvider: 'openai',
    activeIsLocal: false,
    providers: { openai: { hasApiKey: true } },
  };
  const keyless = { ...cloud, providers: { openai: { hasApiKey: false } } };
  const ownEndpoint = {
    activeProvider: 'openai-compatible',
    providers: { 'openai-compatible': { declaredLocus: 'in-network' } },
  };
  it.each([
    {
      name: 'before the read',
      config: { state: 'pending' },
      local: false,
      residency: undefined,
      blocked: true,
    },
    {
      name: 'a failed read',
      config: { state: 'failed', error: 'x' },
      local: true,
      residency: undefined,
      blocked: false,
    },
    {
      name: 'a keyed cloud provider',
      config: { state: 'ok', data: cloud },
      local: false,
      residency: 'cloud',
      blocked: false,
    },
    {
      name: 'a cloud provider without key',
      config: { state: 'ok', data: keyless },
      local: false,
      residency: 'cloud',
      blocked: true,
    },
    {
      name: 'your own endpoint',
      config: { state: 'ok', data: ownEndpoint },
      local: false,
      residency: 'in-network',
      blocked: false,
    },
    {
      name: 'your own endpoint declared cloud-hosted, without key',
      config: {
        state: 'ok',
        data: { ...ownEndpoint, providers: { 'openai-compatible': { declaredLocus: 'cloud' } } },
      },
      local: false,
      residency: 'cloud',
      blocked: true,
    },
    {
      name: 'your own endpoint declared cloud-hosted, with a key',
      config: {
        state: 'ok',
        data: {
          ...ownEndpoint,
          providers: { 'openai-compatible': { declaredLocus: 'cloud', hasApiKey: true } },
        },
      },
      local: false,
      residency: 'cloud',
      blocked: false,
    },
  ] as const)('$name', ({ config, local, residency, blocked }) => {
    // No residency is claimed until the configuration has been read.
    expect(residencyOf(config)).toBe(residency);
    expect(isPanelBlocked(config, local)).toBe(blocked);
  });
});

describe('on-device model status', () => {
  const local = { activeProvider: 'ollama', activeIsLocal: true };
  const keylessCloud = { activeProvider: 'openai', providers: { openai: { hasApiKey: false } } };
  const unread = { state: 'failed', error: 'The Bridge answered 500.' } as const;
  const noModel = { state: 'ok', data: { ollamaAvailable: true, pulledTags: [] } } as const;
  const NO_PROVIDER =
    'No usable model provider is ready. Corvane’s deterministic product tools remain available.';
  const UNREAD = 'The on-device model status could not be read. The Bridge answered 500.';
  const pending = { state: 'pending' } as const;
  const CHECKING = 'Brisa is still reading which model provider is set up and whether it is ready.';
  it.each([
    {
      name: 'unread, with an on-device provider',
      config: { state: 'ok', data: local },
      status: unread,
      reason: UNREAD,
    },
    { name: 'unread, with the configuration unread too', config: unread, status: unread, reason: UNREAD },
    {
      name: 'read, with no model pulled',
      config: { state: 'ok', data: local },
      status: noModel,
      reason: NO_PROVIDER,
    },
    {
      name: 'unread, with a keyless cloud provider',
      config: { state: 'ok', data: keylessCloud },
      status: unread,
      reason: NO_PROVIDER,
    },
    // A read that has not answered says nothing yet about a provider.
    {
      name: 'still reading, with an on-device provider',
      config: { state: 'ok', data: local },
      status: pending,
      reason: CHECKING,
    },
    { name: 'still reading the configuration', config: pending, status: noModel, reason: CHECKING },
    {
      name: 'still reading the configuration, status unread',
      config: pending,
      status: unread,
      reason: CHECKING,
    },
    {
      name: 'still reading the status, with a keyless cloud provider',
      config: { state: 'ok', data: keylessCloud },
      status: pending,
      reason: NO_PROVIDER,
    },
  ] as const)('$name', ({ config, status, reason }) => {
    const retry = () => undefined;
    const failure = localStatusFailure(config, status);
    const option = resolvePostureOption(
      'ask',
      inputs({
        blocked: isPanelBlocked(config, false),
        isReadinessPending: isReadinessPending(config, status),
        localStatusFailure: failure === undefined ? undefined : { reason: failure, onRetry: retry },
      }),
    );
    expect(option.available).toBe(false);
    expect(option.reason).toBe(reason);
    // Only the unread status offers to read it again; the missing provider sends the user to settings.
    expect(option.onRetry).toBe(reason === UNREAD ? retry : undefined);
  });
});

describe('estimates and formats', () => {
  it.each([
    [2, 'qwen3:4b', '~2 min on-device', true],
    [1, 'qwen3:4b', '~45s on-device', false],
    [1, 'mystery:7b', '~35s on-device', false],
  ])('%i steps of %s take %s', (steps, tag, label, background) => {
    expect(runEstimate(steps, true, tag)).toEqual({ label, offersBackground: background });
  });

  it('rounds cloud runs and labels near a minute in minutes', () => {
    expect(runEstimate(3, false, undefined)).toEqual({ label: '~10s', offersBackground: false });
    expect(estimateLabel(58)).toBe('~1 min');
    expect(estimateLabel(2)).toBe('~5s');
  });

  it.each([
    [512, '512 B'],
    [1536, '1.5 KB'],
    [20_480, '20 KB'],
    [3_145_728, '3.0 MB'],
  ])('%i bytes read %s', (bytes, text) => expect(formatBytes(bytes)).toBe(text));

  it.each([
    [30_000, 'just now'],
    [5 * 60_000, '5m ago'],
    [3 * 3_600_000, '3h ago'],
    [2 * 86_400_000, '2d ago'],
  ])('an age of %i ms reads %s', (age, text) => {
    const now = Date.parse('2026-03-10T12:00:00Z');
    expect(formatAge(new Date(now - age).toISOString(), now)).toBe(text);
  });
});
