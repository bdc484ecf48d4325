import { describe, expect, it } from 'vitest';
import { PIXELS_PER_TIME_TICK, timeTicks } from './metrics-chart';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const start = Date.UTC(2026, 0, 1, 10, 7, 13);

describe('timeTicks', () => {
  it.each([
    ['an hour at one minute', HOUR, 1132, 5 * MINUTE],
    ['six hours', 6 * HOUR, 1132, 30 * MINUTE],
    ['a day', DAY, 1132, 2 * HOUR],
    ['a week', 7 * DAY, 1132, 12 * HOUR],
    ['two years of minutes', 694 * DAY, 1132, 56 * DAY],
    ['an hour in a narrow plot', HOUR, 200, 30 * MINUTE],
  ])('labels %s on whole steps, never more than the plot has room for', (_, span, plotWidth, step) => {
    const ticks = timeTicks(start, start + span, plotWidth);
    expect(ticks.length).toBeGreaterThanOrEqual(2);
    expect(ticks.length).toBeLessThanOrEqual(Math.max(2, Math.floor(plotWidth / PIXELS_PER_TIME_TICK)) + 1);
    expect(ticks[0]).toBeGreaterThanOrEqual(start);
    expect(ticks[0]! - start).toBeLessThan(step);
    expect(ticks[ticks.length - 1]).toBeLessThanOrEqual(start + span);
    for (let i = 1; i < ticks.length; i++) expect(ticks[i]! - ticks[i - 1]!).toBe(step);
    // Whole minutes always; whole local hours for steps of an hour and more.
    const local = -new Date(start).getTimezoneOffset() * MINUTE;
    for (const tick of ticks) expect((tick + (step >= HOUR ? local : 0)) % Math.min(step, DAY)).toBe(0);
  });

  it('gives one label to a single moment and none to a series without times', () => {
    expect(timeTicks(start, start, 800)).toEqual([start]);
    expect(timeTicks(Number.NaN, start, 800)).toEqual([]);
  });
});
