'use client';

import { useMemo } from 'react';
import {
  CartesianGrid,
  Curve,
  Line,
  LineChart,
  Tooltip,
  XAxis,
  YAxis,
  type LineDrawShapeProps,
  type XAxisProps,
} from 'recharts';
import { downsample, PIXELS_PER_COLUMN, thinnedOnce } from './downsample';
import { ThinningNote } from './thinning-note';
import { useElementWidth } from './use-element-width';

export interface MetricsChartPoint {
  timestamp: string | number;
  value: number | null;
}

export interface MetricsChartProps {
  data: readonly MetricsChartPoint[];
  label?: string;
  color?: string;
  height?: number;
  /**
   * The points of the series as the Bridge sent it, when `data` was already thinned as it
   * was read; the chart says how many of them it draws. Default: the points of `data`.
   */
  totalPoints?: number;
}

const Y_AXIS_WIDTH = 40;

// One formatter for every label: the chart formats a label for each point it receives,
// and building a formatter per call cost more than the whole drawing.
let clockFormat: Intl.DateTimeFormat | null = null;

// The axis and the tooltip write their labels again on every render, so labels are kept
// once written. The bound only keeps a long session's memory in check.
const clockLabels = new Map<number, string>();
const CLOCK_LABELS_KEPT = 20_000;

/** The local time of day as two-digit hours and minutes. */
/** The time axis every metrics chart draws under its lines. */
export const TIME_AXIS: XAxisProps = {
  dataKey: 'time',
  type: 'number',
  scale: 'time',
  domain: ['dataMin', 'dataMax'],
  tickFormatter: formatChartClock,
  interval: 'preserveStartEnd',
};

const MINUTE = 60_000;
// The steps between labels of the time axis, shortest first: whole minutes, hours and days.
const TICK_STEPS = [1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 10_080, 20_160].map(
  (minutes) => minutes * MINUTE,
);
const LONGEST_TICK_STEP = TICK_STEPS[TICK_STEPS.length - 1]!;
/** The room one label of the time axis is given, so that labels do not crowd. */
export const PIXELS_PER_TIME_TICK = 80;

/**
 * Where the time axis writes its labels between `first` and `last` (epoch milliseconds):
 * on whole local minutes, hours or days, about one every `PIXELS_PER_TIME_TICK` pixels of
 * `plotWidth`. Given to the axis, they spare it weighing a label for every point drawn,
 * which is what it does when left to choose.
 */
export function timeTicks(first: number, last: number, plotWidth: number): number[] {
  if (!Number.isFinite(first) || !Number.isFinite(last)) return [];
  if (last <= first) return [first];
  const wanted = Math.max(2, Math.floor(plotWidth / PIXELS_PER_TIME_TICK));
  const least = (last - first) / wanted;
  const step =
    TICK_STEPS.find((candidate) => candidate >= least) ??
    Math.ceil(least / LONGEST_TICK_STEP) * LONGEST_TICK_STEP;
  // Steps of an hour and more fall on the local clock's hours and midnights.
  const local = step >= 60 * MINUTE ? -new Date(first).getTimezoneOffset() * MINUTE : 0;
  const ticks: number[] = [];
  for (let tick = Math.ceil((first + local) / step) * step - local; tick <= last; tick += step)
    ticks.push(tick);
  return ticks;
}

export function formatChartClock(time: number): string {
  let label = clockLabels.get(time);
  if (label === undefined) {
    clockFormat ??= new Intl.DateTimeFormat([], { hour: '2-digit', minute: '2-digit', hour12: false });
    label = clockFormat.format(new Date(time));
    if (clockLabels.size >= CLOCK_LABELS_KEPT) clockLabels.clear();
    clockLabels.set(time, label);
  }
  return label;
}

/**
 * Draws a chart line as recharts does, without lending recharts the path element:
 * recharts measures the length of each line it holds on every render, for an entrance
 * animation these charts never play, and measuring a path of a few thousand curves cost
 * more than drawing it.
 */
export function drawLineUnmeasured(props: LineDrawShapeProps) {
  return <Curve {...props} pathRef={undefined} connectNulls={props.connectNulls ?? false} />;
}

export function chartTime(timestamp: string | number): number {
  return typeof timestamp === 'number' ? timestamp : Date.parse(timestamp);
}

export function formatChartValue(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) ? value.toLocaleString() : '—';
}

/** A single-series line chart over time, thinned to at most one point per pixel. */
export function MetricsChart({
  data,
  label,
  color = '#E8A838',
  height = 200,
  totalPoints = data.length,
}: MetricsChartProps) {
  const { ref, width } = useElementWidth<HTMLDivElement>();
  const columns = Math.max(1, Math.floor((width - Y_AXIS_WIDTH) / PIXELS_PER_COLUMN));
  // Before the width is known nothing is drawn, so nothing is thinned either.
  const plotted = useMemo(
    () =>
      width > 0
        ? thinnedOnce(data, `metrics:${columns}`, () => {
            const points = data
              .map((point) => ({ time: chartTime(point.timestamp), value: point.value }))
              .filter((point) => Number.isFinite(point.time));
            return downsample(points, columns);
          })
        : [],
    [data, columns, width],
  );
  const first = plotted[0]?.time;
  const last = plotted[plotted.length - 1]?.time;
  const plotWidth = width - Y_AXIS_WIDTH;
  const ticks = useMemo(
    () => (first === undefined || last === undefined ? undefined : timeTicks(first, last, plotWidth)),
    [first, last, plotWidth],
  );

  return (
    <figure data-slot="metrics-chart" className="flex min-w-0 flex-col gap-2">
      {label && <figcaption className="text-desktop-sm font-medium text-text-secondary">{label}</figcaption>}
      <div ref={ref} style={{ height }} className="w-full min-w-0">
        {width > 0 && (
          <LineChart
            width={width}
            height={height}
            data={plotted}
            margin={{ top: 4, right: 8, bottom: 0, left: 0 }}
          >
            <CartesianGrid
              strokeDasharray="3 3"
              vertical={false}
              stroke="var(--color-border-subtle, #3334)"
            />
            <XAxis {...TIME_AXIS} ticks={ticks} tickLine={false} axisLine={false} tick={{ fontSize: 11 }} />
            <YAxis width={Y_AXIS_WIDTH} tickLine={false} axisLine={false} tick={{ fontSize: 11 }} />
            <Tooltip
              labelFormatter={(time) => formatChartClock(Number(time))}
              formatter={(value) => [formatChartValue(value), label ?? 'Value']}
            />
            <Line
              type="monotone"
              dataKey="value"
              stroke={color}
              strokeWidth={2}
              dot={false}
              activeDot={{ r: 4, fill: color, stroke: '#fff', strokeWidth: 2 }}
              shape={drawLineUnmeasured}
              isAnimationActive={false}
              connectNulls={false}
            />
          </LineChart>
        )}
      </div>
      {width > 0 && <ThinningNote shown={plotted.length} total={totalPoints} />}
    </figure>
  );
}
