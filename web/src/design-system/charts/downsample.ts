import { downsampleSeriesIndexes } from '@/client-core';

export { downsampleSeriesIndexes };

/** One plotted point: its time in milliseconds and its value, null for a gap. */
export interface ChartPoint {
  time: number;
  value: number | null;
}

/**
 * Thins a time-ordered series to what a chart of the given width can show, keeping
 * for each pixel column its first, lowest, highest and last real point, in time
 * order. Spikes survive, and every point drawn is one the series holds. A column
 * holding a gap keeps one gap, so the line still breaks there.
 */
export function downsample<P extends ChartPoint>(points: readonly P[], columns: number): P[] {
  return downsampleIndexes(points, columns).map((index) => points[index]!);
}

/** The indexes `downsample` keeps, in ascending order. */
export function downsampleIndexes(points: readonly ChartPoint[], columns: number): number[] {
  return downsampleSeriesIndexes(
    points.length,
    (index) => points[index]!.time,
    [(index) => points[index]!.value],
    columns,
  );
}

/**
 * Pixels per thinning column: keeping up to four points per four pixels draws at most
 * one point per pixel of each series, which keeps spikes and tooltips true while the
 * chart never receives more points than its width can show.
 */
export const PIXELS_PER_COLUMN = 4;

const thinnedBySeries = new WeakMap<object, Map<string, unknown>>();

/**
 * What `thin` makes of a series for a key (such as the column count), computed once per
 * series object and kept while the series lives. A chart switched back to data it has
 * shown, or redrawn at a width it has had, then takes no thinning in its render.
 */
export function thinnedOnce<T>(series: object, key: string, thin: () => T): T {
  let byKey = thinnedBySeries.get(series);
  if (!byKey) {
    byKey = new Map();
    thinnedBySeries.set(series, byKey);
  }
  if (!byKey.has(key)) byKey.set(key, thin());
  return byKey.get(key) as T;
}

/** The categorical series colours, first to last. */
export const CHART_CATEGORICAL = ['#3b82f6', '#E8A838', '#10b7c4', '#e75a47', '#8b5cf6', '#22c55e'] as const;
