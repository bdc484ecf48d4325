import { describe, expect, it } from 'vitest';
import { READ_COLUMNS, thinnedTogether, thinSeries, type SeriesPoint } from './series-thinning';

const MINUTE = 60_000;
const START = Date.UTC(2026, 0, 1);

/** `count` minute points of `valueAt`. */
const series = (count: number, valueAt: (index: number) => number | null): SeriesPoint[] =>
  Array.from({ length: count }, (_, index) => ({
    bucket: new Date(START + index * MINUTE).toISOString(),
    value: valueAt(index),
  }));

const values = (points: readonly SeriesPoint[]) => points.map((point) => point.value ?? NaN);

describe('thinning a series as it is read', () => {
  it.each([
    ['a million points with one spike and one dip', 1_000_000, 417_331, 802_117],
    ['a hundred thousand points, the extremes at the ends', 100_000, 99_999, 0],
  ])('%s keeps the extremes and says how many points were sent', (_, count, spikeAt, dipAt) => {
    const points = series(count, (index) =>
      index === spikeAt ? 9_000 : index === dipAt ? -9_000 : 100 + (index % 17),
    );
    const thinned = thinSeries(points);
    expect(thinned.total).toBe(count);
    expect(thinned.dataPoints.length).toBeLessThanOrEqual(READ_COLUMNS * 4);
    expect(Math.max(...values(thinned.dataPoints))).toBe(9_000);
    expect(Math.min(...values(thinned.dataPoints))).toBe(-9_000);
    // Every point kept is one the answer holds, in its order.
    const sent = new Set(points);
    expect(thinned.dataPoints.every((point) => sent.has(point))).toBe(true);
    const times = thinned.dataPoints.map((point) => Date.parse(point.bucket));
    expect(times).toEqual([...times].sort((a, b) => a - b));
    expect(thinned.dataPoints[0]).toBe(points[0]);
    expect(thinned.dataPoints.at(-1)).toBe(points.at(-1));
  });

  it('passes a series a chart can draw whole as it came, a gap included', () => {
    const points = series(500, (index) => (index === 250 ? null : index));
    expect(thinSeries(points)).toEqual({ dataPoints: points, total: 500 });
  });

  it('keeps a gap, so the line still breaks there', () => {
    const points = series(200_000, (index) => (index >= 50_000 && index < 50_200 ? null : 1));
    expect(thinSeries(points).dataPoints.some((point) => point.value === null)).toBe(true);
  });

  it('thins two series over the same buckets alike, each keeping its own extremes', () => {
    const volume = series(300_000, () => 10);
    const rate = series(300_000, (index) => (index === 123_457 ? 75 : 1));
    const [thinVolume, thinRate] = thinnedTogether(volume, [volume, rate]);
    expect(thinVolume!.map((point) => point.bucket)).toEqual(thinRate!.map((point) => point.bucket));
    expect(thinRate!.some((point) => point.value === 75)).toBe(true);
    expect(thinVolume!.length).toBeLessThan(volume.length / 10);
  });

  it('keeps the points of a series over other buckets where the lead keeps its own, and those without a time', () => {
    const volume = series(300_000, () => 10);
    // The rate holds every other minute only, and a point whose time cannot be read.
    const rate = series(300_000, (index) => (index === 123_456 ? 75 : 1)).filter(
      (_, index) => index % 2 === 0,
    );
    rate.push({ bucket: 'not a time', value: 3 });
    const [thinVolume, thinRate] = thinnedTogether(volume, [volume, rate]);
    expect(thinRate!.some((point) => point.value === 75)).toBe(true);
    const kept = new Set(thinVolume!.map((point) => point.bucket));
    const timed = thinRate!.slice(0, -1);
    expect(timed.every((point) => kept.has(point.bucket))).toBe(true);
    expect(timed.length).toBeLessThan(rate.length / 10);
    expect(thinRate!.at(-1)).toEqual({ bucket: 'not a time', value: 3 });
  });
});
