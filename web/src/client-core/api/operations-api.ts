import { z } from 'zod';
import { del, get, post, put } from '../bridge-client';
import { engineGap, type BridgeEnvelope } from '../bridge-envelope';
import {
  silenceSchema,
  traceResultSchema,
  type NewSilence,
  type Silence,
  type SourceMonitoringConfig,
  type TraceQuery,
  type TraceResult,
} from '../records';
import { API_PREFIX, buildQuery, pathSegment } from './request-parts';

export function getSilences(): Promise<BridgeEnvelope<Silence[]>> {
  return get(`${API_PREFIX}silences`, z.array(silenceSchema));
}

export function createSilence(silence: NewSilence): Promise<BridgeEnvelope<unknown>> {
  const body: NewSilence = { name: silence.name, startUtc: silence.startUtc, endUtc: silence.endUtc };
  if (silence.reason) body.reason = silence.reason;
  return post(`${API_PREFIX}silences`, body);
}

export async function deleteSilence(name: string): Promise<BridgeEnvelope<never>> {
  const { success, error } = await del(`${API_PREFIX}silences/${pathSegment(name)}`);
  return error ? { success, error } : { success };
}

export function getTraces(query: TraceQuery): Promise<BridgeEnvelope<TraceResult>> {
  const search = buildQuery([
    ['patient_id', query.patientId],
    ['account_number', query.accountNumber],
    ['control_id', query.controlId],
    ['since', query.since],
    ['limit', query.limit],
  ]);
  return get(`${API_PREFIX}traces${search}`, traceResultSchema);
}

export function getSources(): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}sources`);
}

export function reloadSources(): Promise<BridgeEnvelope<unknown>> {
  return post(`${API_PREFIX}sources/reload`, {});
}

export function getSourceConfigs(): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}sources/config`);
}

export function updateSourceConfig(
  name: string,
  config: SourceMonitoringConfig,
): Promise<BridgeEnvelope<unknown>> {
  // The Bridge expects every member, in this order, with null for "not set".
  const body: SourceMonitoringConfig = {
    validationMode: config.validationMode,
    profile: config.profile,
    alertOnWarnings: config.alertOnWarnings,
    silenceThreshold: config.silenceThreshold,
    expectFirstMessageWithin: config.expectFirstMessageWithin,
    quietHours: config.quietHours,
    trackOrderLinkage: config.trackOrderLinkage,
    verifyIdentity: config.verifyIdentity,
    mpiEndpoint: config.mpiEndpoint,
    mpiTimeout: config.mpiTimeout,
  };
  return put(`${API_PREFIX}sources/${pathSegment(name)}/config`, body);
}

export function getCommissionDrift(): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}commissions/drift`);
}

export function getPartners(): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}partners`);
}

export function getPartnerMetrics(partnerId: string, sinceHours?: number): Promise<BridgeEnvelope<unknown>> {
  const query = sinceHours !== undefined && sinceHours > 0 ? buildQuery([['sinceHours', sinceHours]]) : '';
  return get(`${API_PREFIX}partners/${pathSegment(partnerId)}/metrics${query}`);
}

export function getPartnerScorecard(partnerId: string): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}partners/${pathSegment(partnerId)}/scorecard`);
}

export interface NetworkQuery {
  interfaceId?: string;
  group?: string;
  since?: string;
}

function networkGet(endpoint: string, query: NetworkQuery): Promise<BridgeEnvelope<unknown>> {
  const search = buildQuery([
    ['interfaceId', query.interfaceId],
    ['group', query.group],
    ['since', query.since],
  ]);
  return get(`${API_PREFIX}network/${endpoint}${search}`);
}

export const getThroughput = (query: NetworkQuery = {}) => networkGet('throughput', query);
export const getDiurnalProfile = (query: NetworkQuery = {}) => networkGet('diurnal', query);
export const getAlertHistory = (query: NetworkQuery = {}) => networkGet('alerts', query);
export const getMessageMix = (query: NetworkQuery = {}) => networkGet('message-mix', query);

export function getInterfaceGroups(): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}network/groups`);
}

export function getAllowlistedLeaves(): Promise<BridgeEnvelope<unknown>> {
  return get(`${API_PREFIX}network/allowlisted-leaves`);
}

export interface DriftTimelineQuery {
  interfaceId: string;
  messageType: string;
  since?: string;
  includeValueLane?: boolean;
  limit?: number;
}

// Members the Bridge needs are sent even when empty.
function requiredParam(name: string, value: string): string {
  return new URLSearchParams([[name, value]]).toString();
}

function joinQuery(required: string[], optional: string): string {
  const parts = [...required, optional.replace(/^\?/, '')].filter((part) => part !== '');
  return `?${parts.join('&')}`;
}

export function getDriftTimeline(query: DriftTimelineQuery): Promise<BridgeEnvelope<unknown>> {
  const search = joinQuery(
    [requiredParam('interfaceId', query.interfaceId), requiredParam('messageType', query.messageType)],
    buildQuery([
      ['since', query.since],
      ['includeValueLane', query.includeValueLane ? 'true' : undefined],
      ['limit', query.limit],
    ]),
  );
  return get(`${API_PREFIX}network/drift${search}`);
}

export interface CodeDistributionQuery {
  interfaceId: string;
  messageType: string;
  fieldPath: string;
  topN?: number;
}

export function getCodeDistribution(query: CodeDistributionQuery): Promise<BridgeEnvelope<unknown>> {
  const search = joinQuery(
    [
      requiredParam('interfaceId', query.interfaceId),
      requiredParam('messageType', query.messageType),
      requiredParam('fieldPath', query.fieldPath),
    ],
    buildQuery([['topN', query.topN]]),
  );
  return get(`${API_PREFIX}network/code-distribution${search}`);
}

export function getSettings(): Promise<BridgeEnvelope<never>> {
  return engineGap('Norv settings');
}

export function saveSettings(_settings: unknown): Promise<BridgeEnvelope<never>> {
  return engineGap('Norv settings');
}

export function testConnection(_channel: string, _endpoint: string): Promise<BridgeEnvelope<never>> {
  return engineGap('Notification connection test');
}

export function sendTestNotification(_channel: string): Promise<BridgeEnvelope<never>> {
  return engineGap('Test notification');
}
