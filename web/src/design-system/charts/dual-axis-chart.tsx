'use client';

import { useMemo } from 'react';
import { Brush, CartesianGrid, Legend, Line, LineChart, Tooltip, XAxis, YAxis } from 'recharts';
import { downsampleSeriesIndexes, PIXELS_PER_COLUMN, thinnedOnce } from './downsample';
import { chartTime, drawLineUnmeasured, formatChartClock, formatChartValue } from './metrics-chart';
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
}

const AXES_WIDTH = 100;

interface PlottedPoint {
  time: number;
  left: number | null;
  right: number | null;
}

// Thins both series together, reading the data in place: only the points kept become
// objects, so a month at one minute costs one pass instead of three copies of it.
function thinDual(data: readonly DualAxisPoint[], columns: number): PlottedPoint[] {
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
    columns,
  );
  return kept.map((index) => {
    const point = data[sources[index]!]!;
    return { time: times[index]!, left: point.left, right: point.right };
  });
}

/**
 * Two series over time against a left and a right axis, thinned so that each
 * series keeps its first, lowest, highest and last real point per pixel column.
 */
export function DualAxisChart({ data, left, right, height = 360, brush = false }: DualAxisChartProps) {
  const { ref, width } = useElementWidth<HTMLDivElement>();
  const columns = Math.max(1, Math.floor((width - AXES_WIDTH) / PIXELS_PER_COLUMN));
  // Before the width is known nothing is drawn, so nothing is thinned either.
  const plotted = useMemo(
    () => (width > 0 ? thinnedOnce(data, `dual:${columns}`, () => thinDual(data, columns)) : []),
    [data, columns, width],
  );

  return (
    <div ref={ref} data-slot="dual-axis-chart" style={{ height }} className="w-full min-w-0">
      {width > 0 && (
        <LineChart
          width={width}
          height={height}
          data={plotted}
          margin={{ top: 8, right: 8, bottom: 0, left: 0 }}
        >
          <CartesianGrid strokeDasharray="3 3" stroke="var(--color-border-subtle, #3334)" />
          <XAxis
            dataKey="time"
            type="number"
            scale="time"
            domain={['dataMin', 'dataMax']}
            tickFormatter={formatChartClock}
            interval="preserveStartEnd"
            tick={{ fontSize: 11 }}
          />
          <YAxis yAxisId="left" width={50} tick={{ fontSize: 11 }} />
          <YAxis yAxisId="right" orientation="right" width={50} tick={{ fontSize: 11 }} />
          <Tooltip
            labelFormatter={(time) => formatChartClock(Number(time))}
            formatter={(value, name) => [formatChartValue(value), name]}
          />
          <Legend />
          <Line
            yAxisId="left"
            name={left.name}
            type="monotone"
            dataKey="left"
            stroke={left.color}
            dot={false}
            shape={drawLineUnmeasured}
            isAnimationActive={false}
            connectNulls={false}
          />
          <Line
            yAxisId="right"
            name={right.name}
            type="monotone"
            dataKey="right"
            stroke={right.color}
            dot={false}
            shape={drawLineUnmeasured}
            isAnimationActive={false}
            connectNulls={false}
          />
          {brush && (
            <Brush
              dataKey="time"
              height={30}
              tickFormatter={formatChartClock}
              fill="rgba(148, 163, 184, 0.08)"
              stroke="#64748b"
              travellerWidth={8}
            />
          )}
        </LineChart>
      )}
    </div>
  );
}
