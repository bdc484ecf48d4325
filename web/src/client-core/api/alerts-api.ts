import { z } from 'zod';
import { get, post } from '../bridge-client';
import { engineGap, type BridgeEnvelope } from '../bridge-envelope';
import { bridgeAlertSchema, bridgeStatusSchema, mapAlert, mapMetricsSummary } from '../mappers';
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
import { isOnboardingSampleActive, serveSample } from './sample-mode';
import { distinctRecords, recordId, type RecordIdentity, type RecordList } from '../record-list';
import { getLargeAnswer } from '../large-answer-reader';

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
  if (isOnboardingSampleActive()) return serveSample('alerts', { success: true, data: demoAlerts() });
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

/** The interface list, read (and checked) away from the page's thread where it can be. */
export function getInterfaces(): Promise<BridgeEnvelope<MonitoredInterface[]>> {
  return getLargeAnswer(`${API_PREFIX}interfaces`, 'interfaces');
}

// Checked record by record: one malformed interface is left out of the breakdown and
// counted, never the reason the whole breakdown disappears.
export function getInterfaceMetrics(): Promise<BridgeEnvelope<RecordList<InterfaceMetrics>>> {
  return getLargeAnswer(`${API_PREFIX}interfaces`, 'interface-metrics');
}

export async function getMetrics(range: TimeRange): Promise<BridgeEnvelope<MetricsSummary>> {
  const since = buildQuery([['since', rangeSince(range)]]);
  const [status, dashboard] = await Promise.all([
    get(`${API_PREFIX}status`, bridgeStatusSchema),
    getLargeAnswer(`${API_PREFIX}dashboard${since}`, 'fleet-dashboard'),
  ]);
  if (!status.success || status.data === undefined) return { success: false, error: status.error };
  if (!dashboard.success || dashboard.data === undefined) return { success: false, error: dashboard.error };
  return { success: true, data: mapMetricsSummary(status.data, dashboard.data) };
}

export function getInspectedMessage(_messageId: string): Promise<BridgeEnvelope<never>> {
  return engineGap('Message inspection by id');
}
