import type { TimeSeriesQuery } from '@/client-core';
import { shellWord } from '../shared/shell-word';

export { shellWord };

export const QUERY_RANGES = ['1h', '6h', '24h', '7d'] as const;
export type QueryRange = (typeof QUERY_RANGES)[number];
export const GRANULARITIES = ['1m', '5m', '15m', '1h', '1d'] as const;
export type Granularity = (typeof GRANULARITIES)[number];
export const METRICS = ['messages_total', 'messages_failed', 'messages_passed', 'avg_processing_ms'] as const;
export type QueryMetric = (typeof METRICS)[number];

const RANGE_MS: Record<QueryRange, number> = {
  '1h': 3_600_000,
  '6h': 21_600_000,
  '24h': 86_400_000,
  '7d': 604_800_000,
};

export interface QueryChoice {
  range: QueryRange;
  granularity: Granularity;
  metric: QueryMetric;
  /** Empty for all interfaces. */
  interfaceId: string;
}

export const DEFAULT_QUERY: QueryChoice = {
  range: '24h',
  granularity: '1h',
  metric: 'messages_total',
  interfaceId: '',
};

export function metricLabel(metric: string): string {
  return metric.replaceAll('_', ' ');
}

/** The query sent to the Bridge; `since` is computed when it is sent, `until` never set. */
export function buildTimeSeriesQuery(choice: QueryChoice, now: number = Date.now()): TimeSeriesQuery {
  const query: TimeSeriesQuery = {
    since: new Date(now - RANGE_MS[choice.range]).toISOString(),
    granularity: choice.granularity,
    metric: choice.metric,
  };
  if (choice.interfaceId) query.interfaceId = choice.interfaceId;
  return query;
}

export function exportFileName(choice: QueryChoice): string {
  return `norv-analytics-${choice.metric}-${choice.range}.csv`;
}

export function cliCommand(choice: QueryChoice): string {
  const base = `corvane norv query --metric ${choice.metric} --range ${choice.range} --granularity ${choice.granularity}`;
  return choice.interfaceId ? `${base} --interface ${shellWord(choice.interfaceId)}` : base;
}
