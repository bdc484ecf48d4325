import { z } from 'zod';
import type {
  AlertItem,
  AuditEntry,
  HealingAuditRecord,
  InterfaceMetrics,
  InterfaceStatus,
  MessageStandard,
  MetricsSummary,
  MonitoredInterface,
  Severity,
  TimePoint,
  ValidationFinding,
} from './records';

// A member the Bridge may leave out or send as null.
const maybe = <T extends z.ZodTypeAny>(schema: T) => schema.nullish();

const bridgeFindingSchema = z
  .object({
    location: z.string(),
    severity: maybe(z.string()),
    message: z.string(),
    ruleId: maybe(z.string()),
  })
  .passthrough();

export const bridgeAlertSchema = z
  .object({
    id: z.string().min(1),
    severity: maybe(z.string()),
    timestamp: z.string(),
    interfaceId: maybe(z.string()),
    sendingApplication: maybe(z.string()),
    filePath: maybe(z.string()),
    summary: z.string(),
    errorCount: maybe(z.number()),
    acknowledged: maybe(z.boolean()),
    messageType: maybe(z.string()),
    alertKind: maybe(z.string()),
    structuredDetails: maybe(
      z
        .object({
          originalMessage: maybe(z.string()),
          validationErrors: maybe(z.array(bridgeFindingSchema)),
        })
        .passthrough(),
    ),
  })
  .passthrough();
export type BridgeAlert = z.input<typeof bridgeAlertSchema>;

const bridgeInterfaceMetricsSchema = z
  .object({
    totalMessagesProcessed: maybe(z.number()),
    totalErrors: maybe(z.number()),
    errorRate: maybe(z.number()),
    lastMessageAt: maybe(z.string()),
    window: maybe(z.string()),
  })
  .passthrough();

export const bridgeInterfaceSchema = z
  .object({
    id: z.string(),
    name: z.string(),
    directoryPath: maybe(z.string()),
    profileName: maybe(z.string()),
    status: maybe(z.string()),
    metrics: maybe(bridgeInterfaceMetricsSchema),
    sourceKind: maybe(z.string()),
    sourceSystem: maybe(z.string()),
    sourceType: maybe(z.string()),
    sourceSubtype: maybe(z.string()),
    channelName: maybe(z.string()),
    channelType: maybe(z.string()),
    transport: maybe(z.string()),
    standard: maybe(z.string()),
    messageFamilies: maybe(z.array(z.string())),
    destination: maybe(z.string()),
    destinationType: maybe(z.string()),
    latestMessageType: maybe(z.string()),
    stateBasis: maybe(z.string()),
    recentAlertCount: maybe(z.number()),
  })
  .passthrough();
export type BridgeInterface = z.input<typeof bridgeInterfaceSchema>;

export const bridgeStatusSchema = z
  .object({ totalMessagesProcessed: z.number(), totalErrors: z.number() })
  .passthrough();

const dataPointSchema = z.object({ bucket: z.string(), value: z.number() }).passthrough();
const seriesSchema = maybe(z.object({ dataPoints: maybe(z.array(dataPointSchema)) }).passthrough());

export const bridgeDashboardSchema = z
  .object({
    summary: z.object({ avgProcessingMs: z.number() }).passthrough(),
    throughputSeries: seriesSchema,
    errorSeries: seriesSchema,
  })
  .passthrough();

// Copies a member only when the Bridge sent a value, so absent stays absent.
function present<T>(value: T | null | undefined): T | undefined {
  return value === null ? undefined : value;
}

function withoutAbsent<T extends object>(record: T): T {
  for (const key of Object.keys(record)) {
    if (record[key as keyof T] === undefined) delete record[key as keyof T];
  }
  return record;
}

export function mapSeverity(severity: string | null | undefined): Severity {
  const lower = (severity ?? '').toLowerCase();
  if (lower === 'advisory') return 'warning';
  if (lower === 'critical' || lower === 'error' || lower === 'warning' || lower === 'info') return lower;
  return 'error';
}

export function shortenMessageType(messageType: string): string {
  const pieces = messageType.split('^').filter((piece) => piece !== '');
  return pieces.length >= 2 ? `${pieces[0]}^${pieces[1]}` : messageType;
}

export function messageStandard(shortType: string): MessageStandard | undefined {
  if (shortType.includes('^')) return 'HL7 v2';
  const upper = shortType.toUpperCase();
  if (upper.includes('FHIR')) return 'FHIR';
  if (upper.includes('X12')) return 'X12';
  return undefined;
}

function mapFinding(finding: z.input<typeof bridgeFindingSchema>): ValidationFinding {
  return {
    location: finding.location,
    severity: mapSeverity(finding.severity),
    message: finding.message,
    ruleId: finding.ruleId ?? '',
  };
}

export function mapAlert(alert: BridgeAlert): AlertItem {
  const messageType = present(alert.messageType);
  const shortType = messageType === undefined ? undefined : shortenMessageType(messageType);
  const details = present(alert.structuredDetails);
  return withoutAbsent<AlertItem>({
    id: alert.id,
    severity: mapSeverity(alert.severity),
    timestamp: alert.timestamp,
    interfaceId: alert.interfaceId ?? alert.sendingApplication ?? '',
    interfaceName: alert.interfaceId ?? alert.sendingApplication ?? alert.filePath ?? '',
    summary: alert.summary,
    errorCount: alert.errorCount ?? 0,
    acknowledged: alert.acknowledged ?? false,
    messageType: shortType,
    standard: shortType === undefined ? undefined : messageStandard(shortType),
    sendingApplication: present(alert.sendingApplication),
    alertKind: present(alert.alertKind),
    details: details && {
      originalMessage: details.originalMessage ?? '',
      validationErrors: (details.validationErrors ?? []).map(mapFinding),
    },
  });
}

const STATUS_MAP: Record<string, InterfaceStatus> = {
  active: 'healthy',
  degraded: 'degraded',
  stopped: 'critical',
};

export function mapInterface(record: BridgeInterface): MonitoredInterface {
  const metrics = record.metrics ?? {};
  return withoutAbsent<MonitoredInterface>({
    id: record.id,
    name: record.name,
    directoryPath: record.directoryPath ?? '',
    vendorProfile: present(record.profileName),
    status: STATUS_MAP[record.status ?? ''] ?? 'unknown',
    messageVolume24h: metrics.totalMessagesProcessed ?? 0,
    errorRate: metrics.errorRate ?? 0,
    lastMessageAt: metrics.lastMessageAt ?? '',
    sparklineData: [],
    sourceKind: record.sourceKind ?? 'file_watcher',
    sourceSystem: present(record.sourceSystem),
    sourceType: present(record.sourceType),
    sourceSubtype: present(record.sourceSubtype),
    channelName: present(record.channelName),
    channelType: present(record.channelType),
    transport: record.transport ?? 'File watch',
    standard: present(record.standard),
    messageFamilies: record.messageFamilies ?? [],
    destination: present(record.destination),
    destinationType: present(record.destinationType),
    latestMessageType: present(record.latestMessageType),
    stateBasis: record.stateBasis ?? 'configured',
    metricWindow: metrics.window ?? 'unavailable',
    recentAlertCount: record.recentAlertCount ?? 0,
  });
}

export function mapInterfaceMetrics(record: BridgeInterface): InterfaceMetrics {
  return {
    interfaceId: record.id,
    interfaceName: record.name,
    messagesProcessed: record.metrics?.totalMessagesProcessed ?? 0,
    errorsDetected: record.metrics?.totalErrors ?? 0,
    errorRate: record.metrics?.errorRate ?? 0,
    avgLatencyMs: null,
  };
}

function mapSeries(series: z.input<typeof seriesSchema>): TimePoint[] {
  return (series?.dataPoints ?? []).map((point) => ({ timestamp: point.bucket, value: point.value }));
}

export function mapMetricsSummary(
  status: z.input<typeof bridgeStatusSchema>,
  dashboard: z.input<typeof bridgeDashboardSchema> & { volumePoints?: number },
): MetricsSummary {
  const messageVolume = mapSeries(dashboard.throughputSeries);
  return {
    totalMessagesToday: status.totalMessagesProcessed,
    totalErrorsToday: status.totalErrors,
    avgProcessingLatencyMs: dashboard.summary.avgProcessingMs,
    messageVolume,
    errorRate: mapSeries(dashboard.errorSeries),
    volumePoints: dashboard.volumePoints ?? messageVolume.length,
  };
}

export function mapAuditEntry(record: HealingAuditRecord, interfaceId?: string): AuditEntry {
  return {
    id: record.id,
    timestamp: record.timestamp,
    action: record.action,
    ruleId: record.ruleId,
    interfaceId: interfaceId || '',
    interfaceName: '',
    deviationFingerprint: '',
    approvedBy: record.actor,
    messagesAffected: 0,
    details: record.details ?? '',
  };
}
