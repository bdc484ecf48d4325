/**
 * How a long series is thinned for drawing: a chart can show at most a point or so per
 * pixel, so each column of pixels keeps its first, lowest, highest and last point. Spikes
 * survive, and every point kept is one the series holds. A long answer is thinned once as
 * it is read, to `READ_COLUMNS` columns (more than any screen is wide), so the page keeps a
 * few thousand points however many the Bridge sent; the chart thins those again to its
 * own width.
 */

/** The columns an answer is thinned to as it is read. */
export const READ_COLUMNS = 2048;

/** A series as the Bridge sends it. */
export interface SeriesPoint {
  bucket: string;
  value: number | null;
}

/** A series thinned for drawing, with how many points the answer held. */
export interface ThinnedSeries<P = SeriesPoint> {
  dataPoints: P[];
  /** The points the answer held; `dataPoints` holds fewer when it was thinned. */
  total: number;
}

/**
 * For each pixel column of a chart `columns` wide, the indexes of its first, lowest,
 * highest and last real point and its first gap, for each of several value series over
 * the same ascending times, merged in ascending order, in one pass over the points: a chart drawing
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

const timeOf = (bucket: string) => Date.parse(bucket);

/**
 * The points of a series kept for drawing in `columns` columns, in time order. Points
 * whose time cannot be read are left out of the thinning and kept: the chart leaves them
 * out itself, and the count says they were sent.
 */
export function thinSeries<P extends SeriesPoint>(
  points: readonly P[],
  columns = READ_COLUMNS,
): ThinnedSeries<P> {
  return { dataPoints: thinnedTogether(points, [points], columns)[0]!, total: points.length };
}

/**
 * Several series over the same buckets thinned together: each keeps the buckets that any
 * of them needs, so that a chart pairing them by time finds every pair it draws. The
 * buckets of the first series lead; another series keeps its points at those buckets.
 */
export function thinnedTogether<P extends SeriesPoint>(
  lead: readonly SeriesPoint[],
  series: readonly (readonly P[])[],
  columns = READ_COLUMNS,
): P[][] {
  const width = Math.max(1, Math.floor(columns));
  if (lead.length <= width * 4) return series.map((points) => [...points]);
  const times: number[] = [];
  const at: number[] = [];
  lead.forEach((point, index) => {
    const time = timeOf(point.bucket);
    if (Number.isFinite(time)) {
      times.push(time);
      at.push(index);
    }
  });
  const valuesBy = series.map((points, which) => {
    if (which === 0 && points === lead) return (index: number) => lead[at[index]!]!.value;
    // Series over the very same buckets are read by position, without a map of a million.
    if (points.length === lead.length && points.every((point, index) => point.bucket === lead[index]!.bucket))
      return (index: number) => points[at[index]!]!.value;
    const byTime = new Map<number, number | null>();
    for (const point of points) byTime.set(timeOf(point.bucket), point.value);
    return (index: number) => byTime.get(times[index]!) ?? null;
  });
  const kept = new Set(
    downsampleSeriesIndexes(times.length, (index) => times[index]!, valuesBy, width).map(
      (index) => times[index]!,
    ),
  );
  // Points whose time cannot be read stay, as they were sent.
  return series.map((points) =>
    points.filter((point) => {
      const time = timeOf(point.bucket);
      return !Number.isFinite(time) || kept.has(time);
    }),
  );
}
