import { describe, expect, it, vi } from 'vitest';
import { downsample, PIXELS_PER_COLUMN, thinnedOnce, type ChartPoint } from './downsample';
import { formatChartClock } from './metrics-chart';

const series = (values: (number | null)[]): ChartPoint[] => values.map((value, time) => ({ time, value }));

describe('downsample', () => {
  it('keeps a short series whole', () => {
    const points = series([1, 2, 3]);
    expect(downsample(points, 10)).toEqual(points);
  });

  it("keeps each column's first, lowest, highest and last real point, in order", () => {
    const values = Array.from({ length: 1000 }, (_, i) => (i === 537 ? 900 : i === 538 ? -5 : 10 + (i % 3)));
    const kept = downsample(series(values), 10);
    expect(kept.length).toBeLessThanOrEqual(40);
    expect(kept.map((p) => p.value)).toContain(900);
    expect(kept.map((p) => p.value)).toContain(-5);
    expect(kept[0]).toEqual({ time: 0, value: 10 });
    expect(kept.at(-1)).toEqual({ time: 999, value: 10 + (999 % 3) });
    const times = kept.map((p) => p.time);
    expect(times).toEqual([...times].sort((a, b) => a - b));
  });

  it('keeps a gap inside a column so the line still breaks', () => {
    const values = Array.from({ length: 1000 }, (_, i) => (i === 400 ? null : 5));
    expect(downsample(series(values), 10).some((p) => p.value === null)).toBe(true);
  });

  it('thins 30 days at one minute to a few points per column', () => {
    const points = Array.from({ length: 43_200 }, (_, i) => ({ time: i * 60_000, value: Math.sin(i) }));
    expect(downsample(points, 800).length).toBeLessThanOrEqual(3200);
  });
});

describe('thinning for a chart', () => {
  const month = Array.from({ length: 43_200 }, (_, i) => ({ time: i * 60_000, value: (i * 7919) % 101 }));

  it('gives a chart at most one point per pixel of its width', () => {
    const width = 1132;
    expect(downsample(month, width / PIXELS_PER_COLUMN).length).toBeLessThanOrEqual(width);
  });

  it('thins a series once for each key, while the series lives', () => {
    const thin = vi.fn(() => downsample(month, 100));
    const first = thinnedOnce(month, 'line:100', thin);
    expect(thinnedOnce(month, 'line:100', thin)).toBe(first);
    thinnedOnce(month, 'line:200', thin);
    thinnedOnce([...month], 'line:100', thin);
    expect(thin).toHaveBeenCalledTimes(3);
  });

  it('writes clock labels as the local time of day', () => {
    const time = Date.UTC(2026, 0, 31, 13, 5);
    expect(formatChartClock(time)).toBe(
      new Date(time).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', hour12: false }),
    );
  });
});
