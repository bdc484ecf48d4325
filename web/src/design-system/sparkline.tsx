'use client';

import { useId } from 'react';
import { Curve, Dot, Surface } from 'recharts';

export interface SparklinePoint {
  x: number;
  y: number;
}

const round2 = (value: number) => Math.round(value * 100) / 100;

/**
 * Scales the values between their minimum and maximum (a flat series counts as a
 * range of 1) into the height less twice the stroke, inset by the stroke from the
 * top, spread evenly across the width.
 */
export function sparklinePoints(
  data: readonly number[],
  width: number,
  height: number,
  strokeWidth: number,
): SparklinePoint[] {
  if (data.length === 0) return [];
  const min = Math.min(...data);
  const max = Math.max(...data);
  const range = max - min || 1;
  const band = height - strokeWidth * 2;
  const step = data.length > 1 ? width / (data.length - 1) : 0;
  return data.map((value, index) => ({
    x: round2(index * step),
    y: round2(strokeWidth + band - ((value - min) / range) * band),
  }));
}

export interface SparklineProps {
  data: readonly number[];
  color?: string;
  width?: number;
  height?: number;
  strokeWidth?: number;
  showEndDot?: boolean;
  area?: boolean;
  baseline?: boolean;
  className?: string;
}

export function Sparkline({
  data,
  color = 'rgb(var(--accent-brand))',
  width = 80,
  height = 32,
  strokeWidth = 1.5,
  showEndDot = false,
  area = false,
  baseline = false,
  className,
}: SparklineProps) {
  const gradientId = `spark-${useId().replace(/[^a-zA-Z0-9_-]/g, '')}`;
  if (data.length === 0) {
    return <div data-slot="sparkline" className={className} style={{ width, height }} />;
  }
  const points = sparklinePoints(data, width, height, strokeWidth);
  const last = points[points.length - 1];
  return (
    <Surface
      data-slot="sparkline"
      role="img"
      aria-label="trend sparkline"
      width={width}
      height={height}
      viewBox={{ x: 0, y: 0, width, height }}
      preserveAspectRatio="none"
      className={className}
    >
      {area && (
        <>
          <defs>
            <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor={color} stopOpacity={0.22} />
              <stop offset="100%" stopColor={color} stopOpacity={0} />
            </linearGradient>
          </defs>
          <Curve type="linear" points={points} baseLine={height} fill={`url(#${gradientId})`} stroke="none" />
        </>
      )}
      {baseline && (
        <line
          x1={0}
          y1={height}
          x2={width}
          y2={height}
          stroke={color}
          strokeOpacity={0.18}
          strokeWidth={0.5}
        />
      )}
      <Curve
        type="linear"
        points={points}
        fill="none"
        stroke={color}
        strokeWidth={strokeWidth}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      {(showEndDot || points.length === 1) && last && (
        <Dot cx={last.x} cy={last.y} r={round2(Math.max(1.6, strokeWidth * 1.4))} fill={color} />
      )}
    </Surface>
  );
}
