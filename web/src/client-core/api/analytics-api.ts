import { getBlob, get, post } from '../bridge-client';
import { engineGap, type BridgeEnvelope } from '../bridge-envelope';
import { API_PREFIX, buildQuery, pathSegment, rangeSince, type TimeRange } from './request-parts';

export interface TimeSeriesQuery {
  interfaceId?: string;
  since?: string;
  until?: string;
  granularity?: string;
  metric?: string;
}

function timeSeriesQuery(query: TimeSeriesQuery): string {
  return buildQuery([
    ['interfaceId', query.interfaceId],
    ['since', query.since],
    ['until', query.until],
    ['granularity', query.granularity],
    ['metric', query.metric],
  ]);
}

export function queryTimeSeries(query: TimeSeriesQuery): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}analytics/timeseries${timeSeriesQuery(query)}`);
}

/** The CSV export as a blob; rejects when the request fails. */
export function exportAnalyticsCsv(query: TimeSeriesQuery): Promise<Blob> {
  return getBlob(`${API_PREFIX}analytics/export/csv${timeSeriesQuery(query)}`);
}

export function getDashboardData(template: string, range: TimeRange): Promise<BridgeEnvelope<unknown>> {
  const query = buildQuery([['since', rangeSince(range)]]);
  return get(`${API_PREFIX}analytics/dashboards/${pathSegment(template)}${query}`);
}

export function getReportSchedules(): Promise<BridgeEnvelope<never>> {
  return engineGap('Report schedule listing');
}

export type ReportScheduleInput = Record<string, unknown> & { orgId?: string };

export function saveReportSchedule(schedule: ReportScheduleInput): Promise<BridgeEnvelope<unknown>> {
  const { orgId, ...rest } = schedule;
  return post(`${API_PREFIX}analytics/reports/schedule`, orgId ? { ...schedule } : rest);
}

export function generateReportNow(scheduleId: string): Promise<BridgeEnvelope<unknown>> {
  return post(`${API_PREFIX}analytics/reports/generate`, { scheduleId });
}
