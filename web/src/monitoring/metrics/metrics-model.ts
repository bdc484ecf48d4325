import type { DualAxisPoint } from '@/design-system';
import type { HealthStatus } from '@/design-system';
import type { TimePoint, TimeRange } from '@/client-core';

/**
 * Pairs each volume point with the error rate of the same bucket time. A bucket
 * with no error rate is a gap in that line, never 0 %.
 */
export function pairSeries(volume: readonly TimePoint[], errorRate: readonly TimePoint[]): DualAxisPoint[] {
  const rates = new Map<number, number>();
  for (const point of errorRate) {
    const time = Date.parse(point.timestamp);
    if (!Number.isNaN(time) && Number.isFinite(point.value)) rates.set(time, point.value);
  }
  return volume.map((point) => ({
    timestamp: point.timestamp,
    left: Number.isFinite(point.value) ? point.value : null,
    right: rates.get(Date.parse(point.timestamp)) ?? null,
  }));
}

export function errorRateStatus(rate: number): HealthStatus {
  if (rate > 5) return 'down';
  if (rate > 1) return 'degraded';
  return 'healthy';
}

export const RANGE_WORDS: Record<TimeRange, string> = {
  '1h': 'hour',
  '6h': '6 hours',
  '24h': '24 hours',
  '7d': '7 days',
};

/** The window processed nothing: its volume buckets hold no message. */
export function isQuietWindow(summary: {
  totalMessagesToday: number;
  messageVolume: readonly TimePoint[];
}): boolean {
  const quietBuckets = summary.messageVolume.every((point) => !(point.value > 0));
  return quietBuckets && (summary.messageVolume.length > 0 || !(summary.totalMessagesToday > 0));
}
