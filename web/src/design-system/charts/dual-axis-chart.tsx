'use client';

import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Brush, CartesianGrid, Legend, Line, LineChart, Tooltip, XAxis, YAxis } from 'recharts';
import { downsampleSeriesIndexes, PIXELS_PER_COLUMN, thinnedOnce } from './downsample';
import {
  chartTime,
  drawLineUnmeasured,
  formatChartClock,
  formatChartValue,
  TIME_AXIS,
  timeTicks,
} from './metrics-chart';
import { ThinningNote } from './thinning-note';
import { useElementWidth } from './use-element-width';

export interface DualAxisPoint {
  timestamp: string | number;
  left: number | null;
  right: number | null;
}

export interface DualAxisSeries {
  name: string;
  color: string;
}

export interface DualAxisChartProps {
  data: readonly DualAxisPoint[];
  left: DualAxisSeries;
  right: DualAxisSeries;
  height?: number;
  /** Adds a range brush along the time axis to narrow the visible span. */
  brush?: boolean;
  /**
   * The points of the series as the Bridge sent it, when `data` was already thinned as it
   * was read; the chart says how many of them it draws. Default: the points of `data`.
   */
  totalPoints?: number;
}

const AXES_WIDTH = 100;
const MARGIN = { top: 8, right: 8, bottom: 0, left: 0 };

export interface PlottedPoint {
  time: number;
  left: number | null;
  right: number | null;
}

// Each series keeps up to four points per column (one more where a gap breaks it), so
// columns as wide as this give the two lines together at most one point per pixel.
const PIXELS_PER_DUAL_COLUMN = PIXELS_PER_COLUMN * 2;

/**
 * The points a dual-axis chart draws across `plotWidth` pixels: in each column, each
 * series' first, lowest, highest and last real point and its first gap, so that both
 * lines keep their spikes while the chart receives at most one point per pixel. Only the
 * points kept become objects, so a month at one minute costs one pass over the data.
 */
export function plotDualSeries(data: readonly DualAxisPoint[], plotWidth: number): PlottedPoint[] {
  const times: number[] = [];
  const sources: number[] = [];
  data.forEach((point, index) => {
    const time = chartTime(point.timestamp);
    if (Number.isFinite(time)) {
      times.push(time);
      sources.push(index);
    }
  });
  const kept = downsampleSeriesIndexes(
    times.length,
    (index) => times[index]!,
    [(index) => data[sources[index]!]!.left, (index) => data[sources[index]!]!.right],
    Math.max(1, Math.floor(plotWidth / PIXELS_PER_DUAL_COLUMN)),
  );
  return kept.map((index) => {
    const point = data[sources[index]!]!;
    return { time: times[index]!, left: point.left, right: point.right };
  });
}

/**
 * Two series over time against a left and a right axis, thinned by `plotDualSeries`.
 */
export function DualAxisChart({
  data,
  left,
  right,
  height = 360,
  brush = false,
  totalPoints = data.length,
}: DualAxisChartProps) {
  const { ref, width } = useElementWidth<HTMLDivElement>();
  const plotWidth = Math.max(0, width - AXES_WIDTH);
  // Before the width is known nothing is drawn, so nothing is thinned either.
  const plotted = useMemo(
    () => (width > 0 ? thinnedOnce(data, `dual:${plotWidth}`, () => plotDualSeries(data, plotWidth)) : []),
    [data, plotWidth, width],
  );

  // The labels of the time axis cover what the brush leaves in view.
  const [brushed, setBrushed] = useState<{ of: readonly PlottedPoint[]; start: number; end: number } | null>(
    null,
  );
  const plottedNow = useRef(plotted);
  useLayoutEffect(() => {
    plottedNow.current = plotted;
  }, [plotted]);
  const onBrush = useCallback(({ startIndex, endIndex }: { startIndex?: number; endIndex?: number }) => {
    const of = plottedNow.current;
    setBrushed({ of, start: startIndex ?? 0, end: endIndex ?? of.length - 1 });
  }, []);
  const inView = brushed?.of === plotted ? brushed : { start: 0, end: plotted.length - 1 };
  const first = plotted[inView.start]?.time;
  const last = plotted[inView.end]?.time;
  const ticks = useMemo(
    () => (first === undefined || last === undefined ? undefined : timeTicks(first, last, plotWidth)),
    [first, last, plotWidth],
  );

  // The chart's parts do not change with its data. Kept as the same elements, they are not
  // drawn again when only the data changes; recharts redraws what depends on the data, and
  // a brush drawn again would report its settings anew, which made recharts work out every
  // axis, tick and line a second time.
  const layers = useMemo(
    () => (
      <>
        <CartesianGrid strokeDasharray="3 3" stroke="var(--color-border-subtle, #3334)" />
        <YAxis yAxisId="left" width={50} tick={{ fontSize: 11 }} />
        <YAxis yAxisId="right" orientation="right" width={50} tick={{ fontSize: 11 }} />
        <Tooltip
          labelFormatter={(time) => formatChartClock(Number(time))}
          formatter={(value, name) => [formatChartValue(value), name]}
        />
        <Legend />
        {(
          [
            ['left', left.name, left.color],
            ['right', right.name, right.color],
          ] as const
        ).map(([side, name, color]) => (
          <Line
            key={side}
            yAxisId={side}
            name={name}
            type="monotone"
            dataKey={side}
            stroke={color}
            dot={false}
            shape={drawLineUnmeasured}
            isAnimationActive={false}
            connectNulls={false}
          />
        ))}
        {brush && (
          <Brush
            dataKey="time"
            height={30}
            tickFormatter={formatChartClock}
            fill="rgba(148, 163, 184, 0.08)"
            stroke="#64748b"
            travellerWidth={8}
            onChange={onBrush}
          />
        )}
      </>
    ),
    [left.name, left.color, right.name, right.color, brush, onBrush],
  );

  return (
    <div className="flex min-w-0 flex-col gap-2">
      <div ref={ref} data-slot="dual-axis-chart" style={{ height }} className="w-full min-w-0">
        {width > 0 && (
          <LineChart width={width} height={height} data={plotted} margin={MARGIN}>
            <XAxis {...TIME_AXIS} ticks={ticks} tick={{ fontSize: 11 }} />
            {layers}
          </LineChart>
        )}
      </div>
      {width > 0 && <ThinningNote shown={plotted.length} total={totalPoints} />}
    </div>
  );
}
