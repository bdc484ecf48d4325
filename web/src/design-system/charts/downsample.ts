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
 * The indexes that `downsampleIndexes` keeps for each of several value series over the
 * same times, merged in ascending order, in one pass over the points: a chart drawing
 * several lines from one data set gets every point any of its lines needs.
 */
export function downsampleSeriesIndexes(
  count: number,
  timeAt: (index: number) => number,
  valueAts: readonly ((index: number) => number | null)[],
  columns: number,
): number[] {
  const width = Math.max(1, Math.floor(columns));
  const all = () => Array.from({ length: count }, (_, index) => index);
  if (count <= width * 4) return all();
  const first = timeAt(0);
  const span = timeAt(count - 1) - first;
  if (!(span > 0)) return all();
  const columnOf = (index: number) =>
    Math.min(width - 1, Math.floor(((timeAt(index) - first) / span) * width));
  const kept: number[] = [];
  const picked: number[] = [];
  let start = 0;
  let column = columnOf(0);
  while (start < count) {
    let end = start;
    let next = -1;
    while (end + 1 < count) {
      next = columnOf(end + 1);
      if (next !== column) break;
      end += 1;
    }
    picked.length = 0;
    for (const valueAt of valueAts) pickColumn(valueAt, start, end, picked);
    picked.sort((a, b) => a - b);
    for (let i = 0; i < picked.length; i += 1)
      if (i === 0 || picked[i] !== picked[i - 1]) kept.push(picked[i]!);
    start = end + 1;
    column = next;
  }
  return kept;
}

// Adds a column's first, lowest, highest and last real point and its first gap.
function pickColumn(
  valueAt: (index: number) => number | null,
  start: number,
  end: number,
  picked: number[],
): void {
  let firstReal = -1;
  let lastReal = -1;
  let lowest = -1;
  let highest = -1;
  let lowestValue = 0;
  let highestValue = 0;
  let gap = -1;
  for (let i = start; i <= end; i += 1) {
    const value = valueAt(i);
    if (value === null) {
      if (gap < 0) gap = i;
      continue;
    }
    if (firstReal < 0) firstReal = i;
    lastReal = i;
    if (lowest < 0 || value < lowestValue) {
      lowest = i;
      lowestValue = value;
    }
    if (highest < 0 || value > highestValue) {
      highest = i;
      highestValue = value;
    }
  }
  for (const index of [firstReal, lowest, highest, gap, lastReal]) if (index >= 0) picked.push(index);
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
