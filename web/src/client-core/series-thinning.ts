import type { PointList } from './sliced-series';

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
 * A series read once for thinning: its points, read by place, and each point's time and
 * value (NaN where the time cannot be read, or the value is a gap).
 */
export interface ReadSeries<P> {
  points: PointList<P>;
  times: Float64Array;
  values: Float64Array;
}

/** A series' times and values by place, as `ReadSeries` keeps them. */
function readPoints<P extends SeriesPoint>(points: PointList<P>): ReadSeries<P> {
  const times = new Float64Array(points.length);
  const values = new Float64Array(points.length);
  for (let index = 0; index < points.length; index += 1) {
    const point = points.at(index)!;
    times[index] = timeOf(point.bucket);
    values[index] = point.value ?? Number.NaN;
  }
  return { points, times, values };
}

/**
 * Reads a series as the Bridge's answers hold it, checking each point on the way: a text
 * `bucket` and a number `value` (or, with `allowsGap`, null). Null when a point is not so.
 * Each point is read once, whatever holds the points.
 */
export function readSeries(points: PointList<unknown>, allowsGap: boolean): ReadSeries<SeriesPoint> | null {
  const times = new Float64Array(points.length);
  const values = new Float64Array(points.length);
  for (let index = 0; index < points.length; index += 1) {
    const point = points.at(index);
    if (typeof point !== 'object' || point === null) return null;
    const { bucket, value } = point as { bucket?: unknown; value?: unknown };
    if (typeof bucket !== 'string') return null;
    const isNumber = typeof value === 'number' && Number.isFinite(value);
    if (!isNumber && !(allowsGap && value === null)) return null;
    times[index] = timeOf(bucket);
    values[index] = isNumber ? value : Number.NaN;
  }
  return { points: points as PointList<SeriesPoint>, times, values };
}

/**
 * The points of a series kept for drawing in `columns` columns, in time order. Points
 * whose time cannot be read are left out of the thinning and kept: the chart leaves them
 * out itself, and the count says they were sent.
 */
export function thinSeries<P extends SeriesPoint>(
  points: readonly P[],
  columns = READ_COLUMNS,
): ThinnedSeries<P> {
  const read = readPoints(points);
  return { dataPoints: thinRead(read, [read], columns)[0]!, total: points.length };
}

/** `thinRead` for series held as arrays. */
export function thinnedTogether<P extends SeriesPoint>(
  lead: readonly SeriesPoint[],
  series: readonly (readonly P[])[],
  columns = READ_COLUMNS,
): P[][] {
  const readLead = readPoints(lead);
  return thinRead(
    readLead,
    series.map((points) => (points === lead ? (readLead as ReadSeries<P>) : readPoints(points))),
    columns,
  );
}

const sameTimes = (a: Float64Array, b: Float64Array) =>
  a.length === b.length && a.every((time, index) => Object.is(time, b[index]));

/**
 * Several series over the same buckets thinned together: each keeps the buckets that any
 * of them needs, so that a chart pairing them by time finds every pair it draws. The
 * buckets of the first series lead; another series keeps its points at those buckets.
 * Only the points kept are read again.
 */
export function thinRead<P>(
  lead: ReadSeries<unknown>,
  series: readonly ReadSeries<P>[],
  columns = READ_COLUMNS,
): P[][] {
  const width = Math.max(1, Math.floor(columns));
  const pointsAt = (read: ReadSeries<P>, keep: (index: number) => boolean) => {
    const kept: P[] = [];
    for (let index = 0; index < read.points.length; index += 1)
      if (keep(index)) kept.push(read.points.at(index)!);
    return kept;
  };
  if (lead.points.length <= width * 4) return series.map((read) => pointsAt(read, () => true));
  const times: number[] = [];
  const at: number[] = [];
  lead.times.forEach((time, index) => {
    if (Number.isFinite(time)) {
      times.push(time);
      at.push(index);
    }
  });
  const valueOf = (value: number) => (Number.isNaN(value) ? null : value);
  const valuesBy = series.map((read) => {
    // Series over the very same times are read by place, without a map of a million.
    if (read === lead || sameTimes(read.times, lead.times))
      return (index: number) => valueOf(read.values[at[index]!]!);
    const byTime = new Map<number, number | null>();
    read.times.forEach((time, index) => byTime.set(time, valueOf(read.values[index]!)));
    return (index: number) => byTime.get(times[index]!) ?? null;
  });
  const kept = new Set(
    downsampleSeriesIndexes(times.length, (index) => times[index]!, valuesBy, width).map(
      (index) => times[index]!,
    ),
  );
  // Points whose time cannot be read stay, as they were sent.
  return series.map((read) =>
    pointsAt(read, (index) => {
      const time = read.times[index]!;
      return !Number.isFinite(time) || kept.has(time);
    }),
  );
}
