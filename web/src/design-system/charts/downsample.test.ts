import { describe, expect, it } from 'vitest';
import { downsample, type ChartPoint } from './downsample';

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
