import { post, type OperatorReadOptions } from '../bridge-client';
import { getDownload, type DownloadOptions } from '../bridge-download';
import { engineGap, type BridgeEnvelope } from '../bridge-envelope';
import { type ReportSchedule } from '../monitoring-answers';
import { getLargeAnswer } from '../large-answer-reader';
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

/** The series, thinned for drawing, with how many points the Bridge sent. */
export function queryTimeSeries(query: TimeSeriesQuery, options?: OperatorReadOptions) {
  return getLargeAnswer(`${API_PREFIX}analytics/timeseries${timeSeriesQuery(query)}`, 'time-series', options);
}

/** The CSV export's bytes, or why there is no file to save. */
export function exportAnalyticsCsv(
  query: TimeSeriesQuery,
  options?: DownloadOptions,
): Promise<BridgeEnvelope<Blob>> {
  return getDownload(`${API_PREFIX}analytics/export/csv${timeSeriesQuery(query)}`, options);
}

/** The dashboard document, each series thinned for drawing with how many points it held. */
export function getDashboardData(template: string, range: TimeRange) {
  const query = buildQuery([['since', rangeSince(range)]]);
  return getLargeAnswer(`${API_PREFIX}analytics/dashboards/${pathSegment(template)}${query}`, 'dashboard');
}

export function getReportSchedules(): Promise<BridgeEnvelope<ReportSchedule[]>> {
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
