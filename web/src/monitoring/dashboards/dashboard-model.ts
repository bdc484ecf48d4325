import type { DashboardData, MetricSeries } from '@/client-core';
import type { MetricsChartPoint } from '@/design-system';
import { formatCount, NO_VALUE, sumOf } from '../shared/format';

export type DashboardTemplateId = 'fleet' | 'adt' | 'labs' | 'pharmacy' | 'errors';
type Rows = DashboardData['summary']['rows'];

export interface DashboardTile {
  label: string;
  value: string;
}

export interface DashboardChart {
  label: string;
  series: 'throughputSeries' | 'errorSeries' | 'latencySeries';
  color: string;
  height: number;
  /** Stands on a row of its own. */
  fullWidth?: boolean;
}

export interface DashboardSpec {
  id: DashboardTemplateId;
  title: string;
  description: string;
  tiles: (rows: Rows) => DashboardTile[];
  charts: DashboardChart[];
  topFailing?: 'fleet' | 'errors';
}

const totals = (rows: Rows) => formatCount(sumOf(rows, (row) => row.messagesTotal));
const failures = (rows: Rows) => formatCount(sumOf(rows, (row) => row.messagesFailed));

/** The mean processing time of the rows that report one; "0.0 ms" when none does. */
export function averageProcessing(rows: Rows): string {
  const timed = rows.filter((row) => typeof row.avgProcessingMs === 'number');
  const mean = timed.length === 0 ? 0 : sumOf(timed, (row) => row.avgProcessingMs) / timed.length;
  return `${mean.toFixed(1)} ms`;
}

/** Failures as a share of all messages; "—" when no message was processed. */
export function averageErrorRate(rows: Rows): string {
  const total = sumOf(rows, (row) => row.messagesTotal);
  if (total <= 0) return NO_VALUE;
  return `${((sumOf(rows, (row) => row.messagesFailed) / total) * 100).toFixed(1)}%`;
}

const THROUGHPUT = '#E8A838';
const ERRORS = '#e75a47';

export const DASHBOARDS: Record<DashboardTemplateId, DashboardSpec> = {
  adt: {
    id: 'adt',
    title: 'ADT Monitor',
    description: 'Admission, Discharge, and Transfer message analysis',
    tiles: (rows) => [
      { label: 'Total ADT Messages', value: totals(rows) },
      { label: 'ADT Errors', value: failures(rows) },
      { label: 'Avg Processing', value: averageProcessing(rows) },
    ],
    charts: [
      { label: 'ADT Volume', series: 'throughputSeries', color: THROUGHPUT, height: 250 },
      { label: 'ADT Errors', series: 'errorSeries', color: ERRORS, height: 250 },
      {
        label: 'Processing Latency (ms)',
        series: 'latencySeries',
        color: '#f5a623',
        height: 200,
        fullWidth: true,
      },
    ],
  },
  labs: {
    id: 'labs',
    title: 'Lab Monitor',
    description: 'ORU volume, turnaround time, and result tracking',
    tiles: (rows) => [
      { label: 'ORU Volume', value: totals(rows) },
      { label: 'Failed Results', value: failures(rows) },
      { label: 'Avg Turnaround', value: averageProcessing(rows) },
    ],
    charts: [
      { label: 'ORU Message Volume', series: 'throughputSeries', color: THROUGHPUT, height: 250 },
      { label: 'Processing Turnaround (ms)', series: 'latencySeries', color: '#10b7c4', height: 250 },
    ],
  },
  pharmacy: {
    id: 'pharmacy',
    title: 'Pharmacy Monitor',
    description: 'RDE/RDS volume, fill rates, and rejection analysis',
    tiles: (rows) => [
      { label: 'RDE/RDS Volume', value: totals(rows) },
      { label: 'Rejections', value: failures(rows) },
      { label: 'Avg Processing', value: averageProcessing(rows) },
    ],
    charts: [
      { label: 'Prescription Volume', series: 'throughputSeries', color: THROUGHPUT, height: 250 },
      { label: 'Rejections', series: 'errorSeries', color: ERRORS, height: 250 },
    ],
  },
  fleet: {
    id: 'fleet',
    title: 'Fleet Overview',
    description: 'Cross-interface health summary',
    tiles: (rows) => [
      { label: 'Total Interfaces', value: formatCount(rows.length) },
      { label: 'Total Messages', value: totals(rows) },
      { label: 'Total Failures', value: failures(rows) },
      { label: 'Avg Latency', value: averageProcessing(rows) },
    ],
    charts: [
      { label: 'Message Throughput', series: 'throughputSeries', color: THROUGHPUT, height: 250 },
      { label: 'Error Volume', series: 'errorSeries', color: ERRORS, height: 250 },
    ],
    topFailing: 'fleet',
  },
  errors: {
    id: 'errors',
    title: 'Error Analysis',
    description: 'Error distribution and trend analysis',
    tiles: (rows) => [
      { label: 'Total Errors', value: failures(rows) },
      {
        label: 'Interfaces Affected',
        value: formatCount(rows.filter((row) => (row.messagesFailed ?? 0) > 0).length),
      },
      { label: 'Avg Error Rate', value: averageErrorRate(rows) },
    ],
    charts: [{ label: 'Error Trend', series: 'errorSeries', color: ERRORS, height: 300, fullWidth: true }],
    topFailing: 'errors',
  },
};

export function chartPoints(series: MetricSeries): MetricsChartPoint[] {
  return series.dataPoints.map((point) => ({ timestamp: point.bucket, value: point.value }));
}

export const DASHBOARD_CHOICES: { id: DashboardTemplateId; name: string; description: string }[] = [
  {
    id: 'fleet',
    name: 'Fleet Overview',
    description: 'Cross-interface health summary, volume heatmap, and error rankings',
  },
  {
    id: 'adt',
    name: 'ADT Monitor',
    description: 'Admission/Discharge/Transfer message analysis by type and time',
  },
  {
    id: 'labs',
    name: 'Lab Monitor',
    description: 'ORU volume, turnaround time, and abnormal result tracking',
  },
  {
    id: 'pharmacy',
    name: 'Pharmacy Monitor',
    description: 'RDE/RDS volume, fill rates, and rejection analysis',
  },
  {
    id: 'errors',
    name: 'Error Analysis',
    description: 'Error distribution, trends, and failing field identification',
  },
];
