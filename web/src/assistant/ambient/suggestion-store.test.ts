import { describe, expect, it } from 'vitest';
import { K_BUDGET, K_LEVEL, K_SEEN, ruleRecordKey } from './ambient-persistence';
import {
  AUTO_MUTE_DURATION_MS,
  DISMISSAL_MEMORY_MS,
  suggestionText,
  type AmbientSeverity,
  type NoiseLevel,
  type ZeroInterruptionReason,
} from './ambient-types';
import type { AmbientTopologyEvidence } from './enrichment-policy';
import { fingerprint } from './fingerprint';
import { DAY, NOW, memoryPersistence, submission } from './fixtures/ambient-fixtures';
import { createSuggestionStore, type SuggestionStoreOptions } from './suggestion-store';

const MINUTE = 60_000;
const TODAY = '2026-03-01';

/** A store over a map, with a clock the test moves by hand. */
function setup(
  initial: Record<string, unknown> = {},
  options: Partial<Omit<SuggestionStoreOptions, 'persistence' | 'now'>> = {},
) {
  const memory = memoryPersistence(initial);
  const clock = { now: NOW };
  const store = createSuggestionStore({ persistence: memory.persistence, now: () => clock.now, ...options });
  const visible = () => store.getState().visibleSuggestions;
  return { ...memory, clock, store, visible };
}

describe('submitting', () => {
  it('shows a finding once, identified by its fingerprint, however often it is submitted', () => {
    const { store, visible } = setup();
    store.getState().submit(submission());
    store.getState().submit(submission());
    const id = fingerprint('test.rule-one', ['item-1']);
    expect(visible()).toEqual([
      {
        id,
        fingerprint: id,
        ruleId: 'test.rule-one',
        tier: 0,
        timeSensitive: false,
        severity: 'info',
        artifacts: [],
        text: 'Something waits',
        citation: { source: 'test', detail: '1 thing waiting' },
        cta: { kind: 'navigate', label: 'Open it', route: '/review' },
      },
    ]);
  });

  it.each<[NoiseLevel, 0 | 1, number | null]>([
    ['silent', 0, null],
    ['silent', 1, null],
    ['quiet', 0, 0],
    ['quiet', 1, 0],
    ['standard', 0, 0],
    ['standard', 1, 1],
  ])('at level %s a rule with ceiling %s gets tier %s', (level, tierCeiling, expected) => {
    const { store, visible } = setup({ [K_LEVEL]: level });
    store.getState().submit(submission({ tierCeiling }));
    expect(visible().map((suggestion) => suggestion.tier)).toEqual(expected === null ? [] : [expected]);
  });

  it.each([
    ['has expired', new Date(NOW - 1).toISOString(), false],
    ['expires at this very moment', new Date(NOW).toISOString(), false],
    ['cannot be read', 'next Tuesday', false],
    ['is still ahead', new Date(NOW + MINUTE).toISOString(), true],
  ])('drops a finding whose artifact %s', (_label, expiresAtUtc, isShown) => {
    const { store, visible } = setup();
    const artifacts = [
      { artifactId: 'fresh', expiresAtUtc: '2030-01-01T00:00:00Z', dataClass: 'D0' },
      { artifactId: 'tested', expiresAtUtc, dataClass: 'D0' },
    ];
    store.getState().submit(submission({ artifacts }));
    expect(visible()).toHaveLength(isShown ? 1 : 0);
  });

  it('keeps the highest severity first and, among equals, the newest first', () => {
    const { store, visible } = setup();
    const order: [string, AmbientSeverity][] = [
      ['first-info', 'info'],
      ['urgent', 'urgent'],
      ['second-info', 'info'],
      ['attention', 'attention'],
    ];
    for (const [key, severity] of order)
      store.getState().submit(submission({ evidenceKeys: [key], severity }));
    expect(visible().map((suggestion) => suggestion.id)).toEqual(
      ['urgent', 'attention', 'second-info', 'first-info'].map((key) => fingerprint('test.rule-one', [key])),
    );
  });

  it('empties the list on clearVisible', () => {
    const { store, visible } = setup();
    store.getState().submit(submission());
    store.getState().clearVisible();
    expect(visible()).toEqual([]);
  });
});

describe('the zero-interruption check', () => {
  it.each<[ZeroInterruptionReason | null, number | null]>([
    [null, 1],
    ['pre-first-op', null],
    ['bridge-offline', 0],
    ['demo', 0],
    ['onboarding', 0],
    ['streaming', 0],
  ])('answered %s gives tier %s to a tier-1 finding', (reason, expected) => {
    const { store, visible, stored } = setup({ [K_LEVEL]: 'standard' }, { isZeroInterruption: () => reason });
    store.getState().submit(submission({ tierCeiling: 1 }));
    expect(visible().map((suggestion) => suggestion.tier)).toEqual(expected === null ? [] : [expected]);
    // Only a granted tier 1 spends the budget.
    expect(stored(K_BUDGET)).toMatchObject({ tier1RemainingSession: expected === 1 ? 2 : 3 });
  });
});

describe('dismissing', () => {
  it('remembers the fingerprint for 90 days, then lets the finding return', () => {
    const { store, visible, clock, stored } = setup();
    store.getState().submit(submission());
    store.getState().dismiss(visible()[0]!.id);
    expect(visible()).toEqual([]);
    expect(stored(K_SEEN)).toEqual({ [fingerprint('test.rule-one', ['item-1'])]: NOW });

    clock.now = NOW + DISMISSAL_MEMORY_MS;
    store.getState().submit(submission());
    expect(visible()).toEqual([]);

    clock.now = NOW + DISMISSAL_MEMORY_MS + 1;
    store.getState().submit(submission());
    expect(visible()).toHaveLength(1);
  });

  it('forgets dismissals older than 90 days when it records a new one', () => {
    const old = NOW - DISMISSAL_MEMORY_MS - 1;
    const recent = NOW - DAY;
    const { store, visible, stored } = setup({
      [K_SEEN]: { aaaaaaaa: old, bbbbbbbb: recent, cccccccc: 'x' },
    });
    store.getState().submit(submission());
    store.getState().dismiss(visible()[0]!.id);
    expect(stored(K_SEEN)).toEqual({ bbbbbbbb: recent, [fingerprint('test.rule-one', ['item-1'])]: NOW });
  });

  it('mutes a rule for 30 days after two dismissals within a week, and leaves other rules alone', () => {
    const { store, visible, clock } = setup();
    store.getState().submit(submission({ evidenceKeys: ['one'] }));
    store.getState().dismiss(visible()[0]!.id);
    expect(store.getState().ruleState('test.rule-one')).toEqual({ state: 'active', recentDismissals: [NOW] });

    clock.now = NOW + 6 * DAY;
    store.getState().submit(submission({ evidenceKeys: ['two'] }));
    store.getState().dismiss(visible()[0]!.id);
    expect(store.getState().ruleState('test.rule-one')).toEqual({
      state: 'suppressed',
      recentDismissals: [NOW, NOW + 6 * DAY],
      until: NOW + 6 * DAY + AUTO_MUTE_DURATION_MS,
      reason: 'auto',
    });

    store.getState().submit(submission({ evidenceKeys: ['three'] }));
    store.getState().submit(submission({ ruleId: 'test.rule-two', evidenceKeys: ['three'] }));
    expect(visible().map((suggestion) => suggestion.ruleId)).toEqual(['test.rule-two']);
  });

  it('does not mute after two dismissals more than a week apart', () => {
    const { store, visible, clock } = setup();
    store.getState().submit(submission({ evidenceKeys: ['one'] }));
    store.getState().dismiss(visible()[0]!.id);
    clock.now = NOW + 7 * DAY + 1;
    store.getState().submit(submission({ evidenceKeys: ['two'] }));
    store.getState().dismiss(visible()[0]!.id);
    expect(store.getState().ruleState('test.rule-one')).toEqual({
      state: 'active',
      recentDismissals: [NOW + 7 * DAY + 1],
    });
  });

  it('lets a rule suggest again when its automatic mute runs out, without muting it again', () => {
    const until = NOW - 1;
    const { store, visible } = setup({
      [ruleRecordKey('test.rule-one')]: { state: 'suppressed', recentDismissals: [], until, reason: 'auto' },
    });
    store.getState().submit(submission({ evidenceKeys: ['one'] }));
    store.getState().dismiss(visible()[0]!.id);
    store.getState().submit(submission({ evidenceKeys: ['two'] }));
    store.getState().dismiss(visible()[0]!.id);
    expect(store.getState().ruleState('test.rule-one')).toEqual({
      state: 'suppressed',
      recentDismissals: [NOW, NOW],
      until,
      reason: 'auto',
    });
    store.getState().submit(submission({ evidenceKeys: ['three'] }));
    expect(visible()).toHaveLength(1);
  });

  it('keeps the rule muted until the very moment its mute ends', () => {
    const until = NOW + 1;
    const { store, visible, clock } = setup({
      [ruleRecordKey('test.rule-one')]: { state: 'suppressed', recentDismissals: [], until, reason: 'auto' },
    });
    store.getState().submit(submission());
    expect(visible()).toEqual([]);
    clock.now = until;
    store.getState().submit(submission());
    expect(visible()).toHaveLength(1);
  });
});

describe('muting by hand', () => {
  it('removes the rule’s suggestions and keeps it muted until it is re-enabled', () => {
    const { store, visible, clock } = setup();
    store.getState().submit(submission({ evidenceKeys: ['one'] }));
    store.getState().submit(submission({ ruleId: 'test.rule-two' }));
    store.getState().suppressRule('test.rule-one');
    expect(visible().map((suggestion) => suggestion.ruleId)).toEqual(['test.rule-two']);
    expect(store.getState().ruleState('test.rule-one')).toEqual({
      state: 'suppressed',
      recentDismissals: [],
      reason: 'user',
    });

    clock.now = NOW + 365 * DAY;
    store.getState().submit(submission({ evidenceKeys: ['two'] }));
    expect(visible().map((suggestion) => suggestion.ruleId)).toEqual(['test.rule-two']);

    store.getState().reEnableRule('test.rule-one');
    expect(store.getState().ruleState('test.rule-one')).toEqual({ state: 'active', recentDismissals: [] });
    store.getState().submit(submission({ evidenceKeys: ['two'] }));
    expect(visible().map((suggestion) => suggestion.ruleId)).toEqual(['test.rule-one', 'test.rule-two']);
  });

  it('reads a missing or unreadable rule record as active', () => {
    const { store } = setup({ [ruleRecordKey('test.rule-two')]: { state: 'sleeping' } });
    expect(store.getState().ruleState('test.rule-one')).toEqual({ state: 'active', recentDismissals: [] });
    expect(store.getState().ruleState('test.rule-two')).toEqual({ state: 'active', recentDismissals: [] });
  });
});

describe('the budget', () => {
  it.each([
    ['nothing stored', undefined, { tier1RemainingDay: 6, tier1LastRaisedAt: null }],
    [
      'a budget from today',
      { dayKey: TODAY, tier1RemainingSession: 0, tier1RemainingDay: 2, tier1LastRaisedAt: NOW - MINUTE },
      { tier1RemainingDay: 2, tier1LastRaisedAt: NOW - MINUTE },
    ],
    [
      'a budget from an earlier UTC day',
      { dayKey: '2026-02-28', tier1RemainingSession: 0, tier1RemainingDay: 0, tier1LastRaisedAt: NOW - DAY },
      { tier1RemainingDay: 6, tier1LastRaisedAt: null },
    ],
    [
      'an unreadable budget',
      { dayKey: TODAY, tier1RemainingDay: 'two' },
      { tier1RemainingDay: 6, tier1LastRaisedAt: null },
    ],
  ])('starts from %s with 3 per load and writes it at once', (_label, storedBudget, expected) => {
    const { store, stored } = setup(storedBudget === undefined ? {} : { [K_BUDGET]: storedBudget });
    const budget = { dayKey: TODAY, tier1RemainingSession: 3, ...expected };
    expect(store.getState().budget).toEqual(budget);
    expect(stored(K_BUDGET)).toEqual(budget);
  });

  it('takes the day from UTC, not the local clock', () => {
    const lateEvening = Date.parse('2026-03-01T23:59:59Z');
    const { persistence } = memoryPersistence();
    const store = createSuggestionStore({ persistence, now: () => lateEvening });
    expect(store.getState().budget.dayKey).toBe('2026-03-01');
    const nextDay = createSuggestionStore({ persistence, now: () => lateEvening + 1000 });
    expect(nextDay.getState().budget).toMatchObject({ dayKey: '2026-03-02', tier1RemainingDay: 6 });
  });

  it('grants tier 1 at most every 15 minutes and spends both allowances', () => {
    const { store, visible, clock, stored } = setup({ [K_LEVEL]: 'standard' });
    const raise = (key: string) => {
      store.getState().submit(submission({ tierCeiling: 1, evidenceKeys: [key] }));
      return visible().find((suggestion) => suggestion.fingerprint === fingerprint('test.rule-one', [key]))!
        .tier;
    };
    expect(raise('first')).toBe(1);
    expect(stored(K_BUDGET)).toEqual({
      dayKey: TODAY,
      tier1RemainingSession: 2,
      tier1RemainingDay: 5,
      tier1LastRaisedAt: NOW,
    });
    clock.now = NOW + 15 * MINUTE - 1;
    expect(raise('too-soon')).toBe(0);
    clock.now = NOW + 15 * MINUTE;
    expect(raise('spaced')).toBe(1);
    clock.now = NOW + 30 * MINUTE;
    expect(raise('third')).toBe(1);
    clock.now = NOW + 45 * MINUTE;
    expect(raise('over-the-load-cap')).toBe(0);
    expect(store.getState().budget).toMatchObject({ tier1RemainingSession: 0, tier1RemainingDay: 3 });
  });

  it('stops granting tier 1 when the day’s allowance is spent, even with load allowance left', () => {
    const { store, visible } = setup({
      [K_LEVEL]: 'standard',
      [K_BUDGET]: { dayKey: TODAY, tier1RemainingSession: 3, tier1RemainingDay: 0, tier1LastRaisedAt: null },
    });
    store.getState().submit(submission({ tierCeiling: 1 }));
    expect(visible()[0]!.tier).toBe(0);
  });

  it('takes one from the load allowance per dismissal, never below 0, and gives one back per acceptance up to 3', () => {
    const { store, visible, stored } = setup();
    for (const key of ['a', 'b', 'c', 'd']) store.getState().submit(submission({ evidenceKeys: [key] }));
    for (let index = 0; index < 4; index += 1) store.getState().dismiss(visible()[0]!.id);
    expect(stored(K_BUDGET)).toMatchObject({ tier1RemainingSession: 0 });

    for (const key of ['e', 'f', 'g', 'h'])
      store.getState().submit(submission({ ruleId: 'test.other', evidenceKeys: [key] }));
    const cta = store.getState().accept(visible()[0]!.id);
    expect(cta).toEqual({ kind: 'navigate', label: 'Open it', route: '/review' });
    expect(visible()).toHaveLength(3);
    expect(stored(K_BUDGET)).toMatchObject({ tier1RemainingSession: 1 });
    for (let index = 0; index < 3; index += 1) store.getState().accept(visible()[0]!.id);
    expect(stored(K_BUDGET)).toMatchObject({ tier1RemainingSession: 3 });
  });

  it('ignores dismissing or accepting a suggestion that is not visible', () => {
    const { store, stored } = setup();
    const before = stored(K_BUDGET);
    expect(store.getState().accept('ffffffff')).toBeNull();
    store.getState().dismiss('ffffffff');
    expect(stored(K_BUDGET)).toEqual(before);
    expect(stored(K_SEEN)).toBeNull();
  });
});

describe('the noise level', () => {
  it('is quiet unless a known level is stored', () => {
    expect(setup().store.getState().level).toBe('quiet');
    expect(setup({ [K_LEVEL]: 'loud' }).store.getState().level).toBe('quiet');
    expect(setup({ [K_LEVEL]: 'standard' }).store.getState().level).toBe('standard');
  });

  it('is stored when set, and silent takes the visible suggestions away at once', () => {
    const { store, visible, stored } = setup();
    store.getState().submit(submission());
    store.getState().setLevel('standard');
    expect(stored(K_LEVEL)).toBe('standard');
    expect(visible()).toHaveLength(1);
    store.getState().setLevel('silent');
    expect(stored(K_LEVEL)).toBe('silent');
    expect(visible()).toEqual([]);
  });
});

describe('rewording', () => {
  const evidence: AmbientTopologyEvidence = {
    effectiveTopology: 'C2',
    aiEnabled: true,
    provider: { isStale: false, completionHealthy: true, chatCompletion: true },
    resources: { memoryPressure: 'nominal', thermalPressure: 'nominal', batteryPolicy: 'ac-power' },
  };

  it('keeps the rule’s wording without host evidence and strips any earlier rewording', async () => {
    const { store, visible } = setup({}, { enrich: async () => 'Reworded' });
    expect(store.getState().enrichmentPolicy).toEqual({ allowed: false, reason: 'topology-unknown' });
    store.getState().submit(submission());
    store.setState({ visibleSuggestions: visible().map((s) => ({ ...s, enrichedText: 'Stale rewording' })) });
    expect(suggestionText(visible()[0]!)).toBe('Stale rewording');
    await store.getState().enrichVisible();
    expect(visible()[0]).not.toHaveProperty('enrichedText');
    expect(suggestionText(visible()[0]!)).toBe('Something waits');
  });

  it('rewords only suggestions whose evidence is not classified, when the host allows it', async () => {
    const { store, visible } = setup(
      {},
      { getTopologyEvidence: () => evidence, enrich: async (s) => `New: ${s.text}` },
    );
    const expiresAtUtc = '2030-01-01T00:00:00Z';
    store.getState().submit(
      submission({
        evidenceKeys: ['open'],
        artifacts: [{ artifactId: 'x', expiresAtUtc, dataClass: 'D1' }],
      }),
    );
    store.getState().submit(
      submission({
        evidenceKeys: ['secret'],
        artifacts: [{ artifactId: 'y', expiresAtUtc, dataClass: 'D2' }],
      }),
    );
    await store.getState().enrichVisible();
    expect(store.getState().enrichmentPolicy).toEqual({ allowed: true });
    expect(visible().map(suggestionText)).toEqual(['Something waits', 'New: Something waits']);
  });
});
