import { describe, expect, it } from 'vitest';
import {
  historyPolicyFromSettings,
  newThread,
  normalizeBrisaPosture,
  pruneThreads,
  titleFromText,
  withUserMessage,
} from './ai-threads';
import { storedThread } from './fixtures/ai-store';
import { effectiveSetting, effectiveSettings } from './fixtures/settings';

const NOW = Date.parse('2026-03-10T12:00:00Z');
const daysAgo = (days: number) => new Date(NOW - days * 86_400_000).toISOString();

describe('threads', () => {
  it.each([
    ['  why   is\tADT\n  slow  ', 'why is ADT slow'],
    ['x'.repeat(48), 'x'.repeat(48)],
    ['x'.repeat(49), 'x'.repeat(47) + '…'],
    ['🙂'.repeat(49), '🙂'.repeat(47) + '…'],
  ])('the first message %j names the thread %j', (text, title) => {
    expect(titleFromText(text)).toBe(title);
    expect(withUserMessage(newThread(NOW), text, NOW).title).toBe(title);
  });

  it('keeps the title once named and gives ids of the documented form', () => {
    const named = withUserMessage(newThread(NOW), 'first question', NOW);
    const later = withUserMessage(named, 'second question', NOW + 1000);
    expect(later.title).toBe('first question');
    expect(later.messages.map((m) => m.content)).toEqual(['first question', 'second question']);
    expect(later.updatedAt).toBe(new Date(NOW + 1000).toISOString());
    expect(named.id).toMatch(new RegExp(`^t-${NOW}-[0-9a-z]{6}$`));
    expect(named.messages[0]?.id).toMatch(new RegExp(`^m-${NOW}-[0-9a-z]{6}$`));
  });

  it.each([
    ['ask', 'ask'],
    ['explain', 'explain'],
    ['guide', 'guide'],
    ['run', 'run'],
    ['triage', 'explain'],
    ['agent', 'run'],
    ['chat', 'ask'],
    [undefined, 'ask'],
    [3, 'ask'],
  ])('the posture %j becomes %j', (mode, expected) => {
    expect(normalizeBrisaPosture(mode)).toBe(expected);
  });

  it('prunes by age (unparsable dates too) and then by count, newest first', () => {
    const threads = Object.fromEntries(
      [
        storedThread('fresh', daysAgo(1)),
        storedThread('old', daysAgo(8)),
        storedThread('broken', 'yesterday'),
        storedThread('archived', daysAgo(2), { archived: true }),
        storedThread('edge', daysAgo(7)),
      ].map((t) => [t.id, t]),
    );
    expect(Object.keys(pruneThreads(threads, { retentionDays: 7, maxThreads: 50 }, NOW))).toEqual([
      'fresh',
      'archived',
      'edge',
    ]);
    expect(Object.keys(pruneThreads(threads, { retentionDays: 7, maxThreads: 2 }, NOW))).toEqual([
      'fresh',
      'archived',
    ]);
    expect(pruneThreads(threads, { retentionDays: 0, maxThreads: 50 }, NOW)).toBe(threads);
  });

  it.each([
    [30, 50, { retentionDays: 30, maxThreads: 50 }],
    [0, 0, { retentionDays: 0, maxThreads: 0 }],
    [90, 200, { retentionDays: 90, maxThreads: 200 }],
    [14, 50, null],
    [30, 250, null],
    ['30', 50, null],
    [undefined, 50, null],
  ])('settings with %j days and %j threads give %j', (days, max, expected) => {
    const settings = effectiveSettings('r1', [
      ...(days === undefined ? [] : [effectiveSetting('history.retentionDays', days)]),
      effectiveSetting('history.maxThreads', max),
    ]);
    expect(historyPolicyFromSettings(settings)).toEqual(expected);
  });

  it('gives no policy without settings', () => {
    expect(historyPolicyFromSettings(null)).toBeNull();
  });
});
