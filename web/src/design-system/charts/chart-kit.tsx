'use client';

import { useEffect, useState } from 'react';
import { DualAxisChart, type DualAxisPoint } from './dual-axis-chart';

const MINUTE = 60_000;

/** A minute series over `days` days with a daily swell, noise and a few spikes. */
export function syntheticSeries(days: number, end = Date.UTC(2026, 0, 31)): DualAxisPoint[] {
  const count = days * 1440;
  const start = end - count * MINUTE;
  const points: DualAxisPoint[] = new Array(count);
  let seed = 7;
  for (let i = 0; i < count; i += 1) {
    seed = (seed * 16807) % 2147483647;
    const noise = seed / 2147483647;
    const swell = 40 + 30 * Math.sin((i / 1440) * 2 * Math.PI);
    const spike = i % 9973 === 0 ? 400 : 0;
    points[i] = {
      timestamp: start + i * MINUTE,
      left: Math.round(swell + noise * 10 + spike),
      right: noise * 3,
    };
  }
  return points;
}

interface ChartKitControl {
  /** Builds the series of a number of days ahead, so a timed show measures drawing only. */
  prepare(days: number): void;
  show(days: number): void;
}

declare global {
  interface Window {
    __chartKit?: ChartKitControl;
  }
}

/** A bare page with one brushed dual-axis chart whose data the benchmark replaces. */
export function ChartKit() {
  const [data, setData] = useState<DualAxisPoint[]>([]);
  useEffect(() => {
    const prepared = new Map<number, DualAxisPoint[]>([[0, []]]);
    const series = (days: number) => {
      if (!prepared.has(days)) prepared.set(days, syntheticSeries(days));
      return prepared.get(days)!;
    };
    window.__chartKit = { prepare: (days) => void series(days), show: (days) => setData(series(days)) };
    return () => {
      delete window.__chartKit;
    };
  }, []);
  return (
    <main className="p-6" data-points={data.length}>
      <DualAxisChart
        data={data}
        left={{ name: 'Volume', color: '#3b82f6' }}
        right={{ name: 'Error Rate', color: '#ef4444' }}
        height={360}
        brush
      />
    </main>
  );
}
