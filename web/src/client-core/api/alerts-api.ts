import { z } from 'zod';
import { get, post } from '../bridge-client';
import { engineGap, type BridgeEnvelope } from '../bridge-envelope';
import {
  bridgeAlertSchema,
  bridgeDashboardSchema,
  bridgeInterfaceSchema,
  bridgeStatusSchema,
  mapAlert,
  mapInterface,
  mapInterfaceMetrics,
  mapMetricsSummary,
} from '../mappers';
import {
  deviationDriftSchema,
  type AlertItem,
  type DeviationDrift,
  type InterfaceMetrics,
  type MetricsSummary,
  type MonitoredInterface,
} from '../records';
import { demoAlerts } from './demo-data';
import { API_PREFIX, buildQuery, pathSegment, rangeSince, type TimeRange } from './request-parts';
import { isOnboardingSampleActive } from './sample-mode';
import {
  distinctRecords,
  recordId,
  withRecordList,
  type RecordIdentity,
  type RecordList,
} from '../record-list';

/**
 * Maps every element of a successful list, each identity once when `identity` is given;
 * failures and empty successes pass through.
 */
export function mapList<R, T>(
  envelope: BridgeEnvelope<R[]>,
  map: (record: R) => T,
  identity?: RecordIdentity<T>,
): BridgeEnvelope<T[]> {
  if (envelope.success && envelope.data !== undefined) {
    const mapped = envelope.data.map(map);
    return { success: true, data: identity ? distinctRecords(mapped, identity) : mapped };
  }
  return envelope.error
    ? { success: envelope.success, error: envelope.error }
    : { success: envelope.success };
}

export interface AlertFilter {
  severity?: string;
  sinceHours?: number;
}

export async function getAlerts(filter: AlertFilter = {}): Promise<BridgeEnvelope<AlertItem[]>> {
  if (isOnboardingSampleActive()) return { success: true, data: demoAlerts() };
  const query = buildQuery([
    ['severity', filter.severity],
    ['sinceHours', filter.sinceHours],
  ]);
  return mapList(await get(`${API_PREFIX}alerts${query}`, z.array(bridgeAlertSchema)), mapAlert, recordId);
}

export interface TriageRequest {
  messageContent: string;
  validationErrors: { location: string; severity: string; message: string; ruleId: string }[];
  interfaceId: string;
}

export function triageAlert(request: TriageRequest): Promise<BridgeEnvelope<unknown>> {
  return post(`${API_PREFIX}triage`, request);
}

export async function suppressDeviation(fingerprint: string): Promise<BridgeEnvelope<never>> {
  const { success, error } = await post(`${API_PREFIX}deviations/${pathSegment(fingerprint)}/suppress`, {});
  return error ? { success, error } : { success };
}

export async function reopenDeviation(fingerprint: string): Promise<BridgeEnvelope<never>> {
  const { success, error } = await post(`${API_PREFIX}deviations/${pathSegment(fingerprint)}/reopen`, {});
  return error ? { success, error } : { success };
}

export function getDeviationDrift(
  fingerprint: string,
  hours?: number,
): Promise<BridgeEnvelope<DeviationDrift>> {
  const query = buildQuery([['hours', hours]]);
  return get(`${API_PREFIX}deviations/${pathSegment(fingerprint)}/drift${query}`, deviationDriftSchema);
}

export async function getInterfaces(): Promise<BridgeEnvelope<MonitoredInterface[]>> {
  return mapList(
    await get(`${API_PREFIX}interfaces`, z.array(bridgeInterfaceSchema)),
    mapInterface,
    recordId,
  );
}

// Checked record by record: one malformed interface is left out of the breakdown and
// counted, never the reason the whole breakdown disappears.
export async function getInterfaceMetrics(): Promise<BridgeEnvelope<RecordList<InterfaceMetrics>>> {
  return withRecordList(
    await get(`${API_PREFIX}interfaces`),
    bridgeInterfaceSchema.transform(mapInterfaceMetrics),
    (metrics) => metrics.interfaceId,
  );
}

export async function getMetrics(range: TimeRange): Promise<BridgeEnvelope<MetricsSummary>> {
  const since = buildQuery([['since', rangeSince(range)]]);
  const [status, dashboard] = await Promise.all([
    get(`${API_PREFIX}status`, bridgeStatusSchema),
    get(`${API_PREFIX}dashboard${since}`, bridgeDashboardSchema),
  ]);
  if (!status.success || status.data === undefined) return { success: false, error: status.error };
  if (!dashboard.success || dashboard.data === undefined) return { success: false, error: dashboard.error };
  return { success: true, data: mapMetricsSummary(status.data, dashboard.data) };
}

export function getInspectedMessage(_messageId: string): Promise<BridgeEnvelope<never>> {
  return engineGap('Message inspection by id');
}
