'use client';

import { useMemo } from 'react';
import { Brush, CartesianGrid, Legend, Line, LineChart, Tooltip, XAxis, YAxis } from 'recharts';
import { downsampleIndexes, PIXELS_PER_COLUMN, thinnedOnce } from './downsample';
import { chartTime, formatChartClock, formatChartValue } from './metrics-chart';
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

/**
 * Two series over time against a left and a right axis, thinned so that each
 * series keeps its first, lowest, highest and last real point per pixel column.
 */
export function DualAxisChart({ data, left, right, height = 360, brush = false }: DualAxisChartProps) {
  const { ref, width } = useElementWidth<HTMLDivElement>();
  const columns = Math.max(1, Math.floor((width - AXES_WIDTH) / PIXELS_PER_COLUMN));
  const plotted = useMemo(
    () =>
      thinnedOnce(data, `dual:${columns}`, () => {
        const points = data
          .map((point) => ({ time: chartTime(point.timestamp), left: point.left, right: point.right }))
          .filter((point) => Number.isFinite(point.time));
        const keep = new Set([
          ...downsampleIndexes(
            points.map((p) => ({ time: p.time, value: p.left })),
            columns,
          ),
          ...downsampleIndexes(
            points.map((p) => ({ time: p.time, value: p.right })),
            columns,
          ),
        ]);
        return points.filter((_, index) => keep.has(index));
      }),
    [data, columns],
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
