import { describe, expect, it, vi } from 'vitest';
import type { AmbientBoundary, AmbientRule, AmbientRuleContext, AmbientSubmission } from './ambient-types';
import { createAmbientWatcher } from './ambient-watcher';
import { fingerprint } from './fingerprint';
import { NOW, alertItem, deviation, hoursAgo, reviewItem } from './fixtures/ambient-fixtures';
import {
  L01_REVIEW_QUEUE_AGING,
  L02_ALERTS_UNACKNOWLEDGED_AGING,
  L03_DEVIATION_REVIEW_PENDING_AGING,
  NORV_AMBIENT_RULES,
  NORV_RULE_LABELS,
  ageHours,
} from './norv-ambient-rules';

const L01 = L01_REVIEW_QUEUE_AGING.id;
const L02 = L02_ALERTS_UNACKNOWLEDGED_AGING.id;
const L03 = L03_DEVIATION_REVIEW_PENDING_AGING.id;

function context(overrides: Partial<AmbientRuleContext> = {}): AmbientRuleContext {
  return { nowMs: NOW, reviewQueue: [], alerts: [], deviations: [], ...overrides };
}

/** Evaluates the product's rules at a boundary and returns what they submitted. */
function evaluate(boundary: AmbientBoundary, ctx: AmbientRuleContext) {
  const submitted: AmbientSubmission[] = [];
  createAmbientWatcher({ rules: NORV_AMBIENT_RULES, submit: (s) => submitted.push(s) }).evaluateBoundary(
    boundary,
    ctx,
  );
  return submitted;
}

function only(submitted: AmbientSubmission[]): AmbientSubmission {
  expect(submitted).toHaveLength(1);
  return submitted[0]!;
}

describe('fingerprint', () => {
  // "a": (0x811c9dc5 ^ 0x61) = 0x811c9da4; 0x811c9da4 × 0x193 mod 2^32 = 0x400c292c,
  // plus 0x811c9da4 << 24 mod 2^32 = 0xa4000000, gives 0xe40c292c.
  it.each([
    ['', [], '811c9dc5'],
    ['a', [], 'e40c292c'],
    ['foobar', [], 'bf9cf968'],
    ['a', ['b'], '10f3abd2'],
    // One UTF-16 code unit (0xe9), not the two UTF-8 bytes.
    ['é', [], '6c0b6c44'],
    // A surrogate pair is hashed as its two code units.
    ['😀', [], 'cb31c4b8'],
    ['k120', [], '0493fd3b'],
  ])('hashes %j with keys %j to %s', (ruleId, keys, expected) => {
    expect(fingerprint(ruleId, keys)).toBe(expected);
  });

  it('separates the rule id and the keys, so moving a character across the boundary changes it', () => {
    expect(fingerprint('ab', ['c'])).not.toBe(fingerprint('a', ['bc']));
    expect(fingerprint('a', ['b', 'c'])).not.toBe(fingerprint('a', ['bc']));
  });
});

describe('ageHours', () => {
  it.each([
    [hoursAgo(30), 30],
    [hoursAgo(-2), 0],
    ['not a time', 0],
    ['', 0],
  ])('gives %s an age of %s hours', (timestamp, expected) => {
    expect(ageHours(timestamp, NOW)).toBe(expected);
  });
});

describe('the review queue rule', () => {
  it('counts three rules proposed 30 hours ago in the plural, with sorted ids and the day bucket', () => {
    const reviewQueue = [
      reviewItem('rule-c', hoursAgo(30)),
      reviewItem('rule-a', hoursAgo(30)),
      reviewItem('rule-b', hoursAgo(30)),
    ];
    const found = only(evaluate('route-change', context({ reviewQueue })));
    expect(found).toMatchObject({
      ruleId: L01,
      evidenceKeys: ['rule-a', 'rule-b', 'rule-c', 'bucket:1'],
      text: '3 proposed rules have waited over a day for review — open the review queue?',
      citation: { source: 'reviewQueue', detail: '3 rules aging in review' },
      cta: { kind: 'navigate', label: 'Open review queue', route: '/review' },
      tierCeiling: 0,
      severity: 'info',
      timeSensitive: false,
      artifacts: [],
    });
  });

  it('uses the singular for one rule and leaves out young or unreadable proposals', () => {
    const reviewQueue = [
      reviewItem('old', hoursAgo(24)),
      reviewItem('young', hoursAgo(23.9)),
      reviewItem('garbled', 'yesterday-ish'),
    ];
    const found = only(evaluate('focus-regain', context({ reviewQueue })));
    expect(found.text).toBe('1 proposed rule has waited over a day for review — open the review queue?');
    expect(found.citation.detail).toBe('1 rule aging in review');
    expect(found.evidenceKeys).toEqual(['old', 'bucket:1']);
  });

  it.each([
    [47.9, 'bucket:1'],
    [48, 'bucket:2'],
    [73, 'bucket:3'],
  ])('puts an oldest item of %s hours in %s', (hours, bucket) => {
    const reviewQueue = [reviewItem('r1', hoursAgo(25)), reviewItem('r2', hoursAgo(hours))];
    expect(only(evaluate('route-change', context({ reviewQueue }))).evidenceKeys.at(-1)).toBe(bucket);
  });
});

describe('the unacknowledged alerts rule', () => {
  it('reports one alert 5.5 hours old with 5 whole hours, at focus only', () => {
    const alerts = [alertItem('a1', hoursAgo(5.5)), alertItem('a0', hoursAgo(8), { acknowledged: true })];
    const found = only(evaluate('focus-regain', context({ alerts })));
    expect(found).toMatchObject({
      ruleId: L02,
      evidenceKeys: ['a1', 'bucket:1'],
      text: '1 alert has sat unacknowledged for 5h — sweep them?',
      citation: { source: 'norvStore.alerts', detail: '1 alert unacknowledged > 4h' },
      cta: { kind: 'navigate', label: 'Open alerts', route: '/alerts' },
    });
    expect(evaluate('route-change', context({ alerts }))).toEqual([]);
  });

  it('counts several alerts in the plural and takes the hours and bucket from the oldest', () => {
    const alerts = [
      alertItem('b', hoursAgo(4)),
      alertItem('a', hoursAgo(9.9)),
      alertItem('c', hoursAgo(3.9)),
    ];
    const found = only(evaluate('focus-regain', context({ alerts })));
    expect(found.text).toBe('2 alerts have sat unacknowledged for 9h — sweep them?');
    expect(found.citation.detail).toBe('2 alerts unacknowledged > 4h');
    expect(found.evidenceKeys).toEqual(['a', 'b', 'bucket:2']);
  });
});

describe('the deviation review rule', () => {
  it('names the oldest pending deviation and its local detection time, and counts all pending ones', () => {
    const oldestAt = hoursAgo(50);
    const deviations = [
      deviation('d1', hoursAgo(30)),
      deviation('d2', oldestAt, { sourceInterfaceName: 'Lab results' }),
      deviation('d3', hoursAgo(100), { status: 'Detected' }),
      deviation('d4', hoursAgo(10)),
    ];
    const found = only(evaluate('route-change', context({ deviations })));
    expect(found).toMatchObject({
      ruleId: L03,
      evidenceKeys: ['d2', 'bucket:2'],
      text: `A deviation on Lab results has been pending review since ${new Date(oldestAt).toLocaleString()} — review it?`,
      citation: { source: 'norvStore.deviations', detail: '2 deviations pending review' },
      cta: { kind: 'navigate', label: 'Review deviation', route: '/deviations' },
    });
  });

  it('uses the singular for one deviation', () => {
    const found = only(evaluate('focus-regain', context({ deviations: [deviation('d1', hoursAgo(24))] })));
    expect(found.citation.detail).toBe('1 deviation pending review');
    expect(found.evidenceKeys).toEqual(['d1', 'bucket:1']);
  });

  it('says the time is unknown when the rule is rendered for a time it cannot read', () => {
    const rendered = L03_DEVIATION_REVIEW_PENDING_AGING.render({
      evidenceKeys: [],
      count: 1,
      oldest: deviation('d1', 'garbled', { sourceInterfaceName: 'ADT' }),
    });
    expect(rendered.text).toBe(
      'A deviation on ADT has been pending review since an unknown time — review it?',
    );
  });
});

describe('the ambient watcher', () => {
  const everything = context({
    reviewQueue: [reviewItem('r1', hoursAgo(30))],
    alerts: [alertItem('a1', hoursAgo(5))],
    deviations: [deviation('d1', hoursAgo(30))],
  });

  it.each([
    ['focus-regain', [L01, L02, L03]],
    ['route-change', [L01, L03]],
    ['app-start', []],
  ] as const)('runs at %s the rules %j, in order', (boundary, expected) => {
    expect(evaluate(boundary, everything).map((found) => found.ruleId)).toEqual(expected);
  });

  it('submits nothing when no debt has aged enough', () => {
    expect(evaluate('focus-regain', context())).toEqual([]);
  });

  it('appends artifact ids to the evidence keys and fills in the rule defaults', () => {
    const artifact = { artifactId: 'art-9', expiresAtUtc: '2030-01-01T00:00:00Z', dataClass: 'D1' };
    const rule: AmbientRule = {
      id: 'test.with-artifacts',
      boundaries: ['app-start'],
      tierCeiling: 1,
      trigger: () => ({ evidenceKeys: ['k1'], artifacts: [artifact] }),
      render: () => ({
        text: 't',
        citation: { source: 's', detail: 'd' },
        cta: { kind: 'navigate', label: 'Go', route: '/' },
      }),
    };
    const submit = vi.fn();
    createAmbientWatcher({ rules: [rule], submit }).evaluateBoundary('app-start', context());
    expect(submit).toHaveBeenCalledExactlyOnceWith(
      expect.objectContaining({
        ruleId: 'test.with-artifacts',
        tierCeiling: 1,
        severity: 'info',
        timeSensitive: false,
        evidenceKeys: ['k1', 'art-9'],
        artifacts: [artifact],
      }),
    );
  });

  it('names and labels every rule of the product, in order', () => {
    expect(NORV_AMBIENT_RULES.map((rule) => rule.id)).toEqual([
      'norv.L01.review-queue-aging',
      'norv.L02.alerts-unacknowledged-aging',
      'norv.L03.deviation-review-pending-aging',
    ]);
    expect(NORV_AMBIENT_RULES.map((rule) => NORV_RULE_LABELS[rule.id])).toEqual([
      'Review queue aging over a day',
      'Alerts unacknowledged over 4 hours',
      'Deviation pending review over a day',
    ]);
  });
});
