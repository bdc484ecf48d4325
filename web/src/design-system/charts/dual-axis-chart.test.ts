import { describe, expect, it } from 'vitest';
import { downsample } from './downsample';
import { plotDualSeries, type DualAxisPoint } from './dual-axis-chart';

const MINUTE = 60_000;
const start = Date.UTC(2026, 0, 1);

// A month at one minute: a busy volume line with one tall spike and a deep dip, and an
// error rate with its own spike elsewhere.
const month: DualAxisPoint[] = Array.from({ length: 43_200 }, (_, i) => ({
  timestamp: start + i * MINUTE,
  left: i === 20_011 ? 900 : i === 30_001 ? -40 : 40 + ((i * 7919) % 13),
  right: i === 5_003 ? 75 : (i * 31) % 7,
}));

describe('plotDualSeries', () => {
  it('gives the chart at most one point per pixel of its plot, with both series', () => {
    for (const plotWidth of [1132, 700, 333]) {
      expect(plotDualSeries(month, plotWidth).length).toBeLessThanOrEqual(plotWidth);
    }
  });

  it("keeps each line's spikes, its first and last point, in time order", () => {
    const plotted = plotDualSeries(month, 1132);
    expect(plotted.map((p) => p.left)).toEqual(expect.arrayContaining([900, -40]));
    expect(plotted.map((p) => p.right)).toContain(75);
    expect(plotted[0]).toEqual({ time: start, left: month[0]!.left, right: month[0]!.right });
    expect(plotted.at(-1)!.time).toBe(start + 43_199 * MINUTE);
    const times = plotted.map((p) => p.time);
    expect(times).toEqual([...times].sort((a, b) => a - b));
  });

  it('draws each line through the points it would keep on its own', () => {
    const plotted = plotDualSeries(month, 1132);
    const times = new Set(plotted.map((p) => p.time));
    for (const key of ['left', 'right'] as const) {
      const alone = downsample(
        month.map((p) => ({ time: Number(p.timestamp), value: p[key] })),
        1132 / 8,
      );
      expect(alone.every((p) => times.has(p.time))).toBe(true);
    }
  });

  it('reads text timestamps and leaves out points whose time cannot be read', () => {
    const day: DualAxisPoint[] = [
      { timestamp: '2026-01-01T00:00:00Z', left: 1, right: null },
      { timestamp: 'not a time', left: 2, right: 2 },
      { timestamp: '2026-01-01T00:01:00Z', left: 3, right: 0.5 },
    ];
    expect(plotDualSeries(day, 800)).toEqual([
      { time: Date.parse('2026-01-01T00:00:00Z'), left: 1, right: null },
      { time: Date.parse('2026-01-01T00:01:00Z'), left: 3, right: 0.5 },
    ]);
  });
});
