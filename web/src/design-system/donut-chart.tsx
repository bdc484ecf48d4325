'use client';

import { Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip } from 'recharts';

export interface DonutSlice {
  name: string;
  /** The size drawn. */
  value: number;
  /** The figure the tooltip and legend report, when it differs from the size drawn. */
  label?: string;
  color: string;
}

export interface DonutChartProps {
  slices: readonly DonutSlice[];
  height?: number;
  innerRadius?: number;
  outerRadius?: number;
  paddingAngle?: number;
  ariaLabel?: string;
}

/** A ring chart with a tooltip and a legend that name each slice with its figure. */
export function DonutChart({
  slices,
  height = 240,
  innerRadius = 60,
  outerRadius = 90,
  paddingAngle = 2,
  ariaLabel,
}: DonutChartProps) {
  const figure = (name: string) => {
    const slice = slices.find((entry) => entry.name === name);
    return slice ? (slice.label ?? String(slice.value)) : '';
  };
  return (
    <div role="img" aria-label={ariaLabel} style={{ height }} data-slot="donut-chart">
      <ResponsiveContainer width="100%" height="100%">
        <PieChart>
          <Pie
            data={slices.map((slice) => ({ ...slice }))}
            dataKey="value"
            nameKey="name"
            innerRadius={innerRadius}
            outerRadius={outerRadius}
            paddingAngle={paddingAngle}
            isAnimationActive={false}
            stroke="none"
          >
            {slices.map((slice) => (
              <Cell key={slice.name} fill={slice.color} />
            ))}
          </Pie>
          <Tooltip
            formatter={(_value, name) => [figure(String(name)), String(name)]}
            contentStyle={{
              background: 'rgb(var(--surface-overlay))',
              border: '1px solid rgb(var(--border-default))',
              borderRadius: 6,
              color: 'rgb(var(--text-primary))',
            }}
          />
          <Legend formatter={(name) => `${String(name)} (${figure(String(name))})`} />
        </PieChart>
      </ResponsiveContainer>
    </div>
  );
}
