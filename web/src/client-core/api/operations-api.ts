import { z, type ZodTypeAny } from 'zod';
import { del, get, post, put, type OperatorReadOptions } from '../bridge-client';
import { engineGap, withPayloadSchema, type BridgeEnvelope } from '../bridge-envelope';
import { recordId, withRecordList } from '../record-list';
import { mapList } from './alerts-api';
import {
  allowlistedLeavesSchema,
  alertHistoryReportSchema,
  codeDistributionReportSchema,
  commissionDriftStatusSchema,
  diurnalProfileReportSchema,
  driftTimelineReportSchema,
  interfaceGroupListSchema,
  messageMixReportSchema,
  messageSourceSchema,
  partnerMetricsSchema,
  partnerScorecardSchema,
  partnerSummarySchema,
  reloadAnswerSchema,
  sourceConfigSchema,
  throughputReportSchema,
} from '../monitoring-answers';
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

export async function getSilences(): Promise<BridgeEnvelope<Silence[]>> {
  return mapList(
    await get(`${API_PREFIX}silences`, z.array(silenceSchema)),
    (silence) => silence,
    sourceName,
  );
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

export function getTraces(
  query: TraceQuery,
  options?: OperatorReadOptions,
): Promise<BridgeEnvelope<TraceResult>> {
  const search = buildQuery([
    ['patient_id', query.patientId],
    ['account_number', query.accountNumber],
    ['control_id', query.controlId],
    ['since', query.since],
    ['limit', query.limit],
  ]);
  return get(`${API_PREFIX}traces${search}`, traceResultSchema, options);
}

// A source, like a silence, is named by its name.
const sourceName = (record: { name?: string | null }) => record.name;

// Both source lists are checked record by record: one malformed source or configuration
// is left out and counted, never the reason the whole list is refused.
export async function getSources() {
  return withRecordList(await get(`${API_PREFIX}sources`), messageSourceSchema, sourceName);
}

export async function reloadSources() {
  return withPayloadSchema(await post(`${API_PREFIX}sources/reload`, {}), reloadAnswerSchema);
}

export async function getSourceConfigs() {
  return withRecordList(await get(`${API_PREFIX}sources/config`), sourceConfigSchema, sourceName);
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

// Checked record by record: one malformed endpoint or partner is left out and counted,
// never the reason the whole list is refused.
export async function getCommissionDrift() {
  return withRecordList(
    await get(`${API_PREFIX}commissions/drift`),
    commissionDriftStatusSchema,
    (status) => status.commissionId,
  );
}

export async function getPartners() {
  return withRecordList(await get(`${API_PREFIX}partners`), partnerSummarySchema, recordId);
}

export async function getPartnerMetrics(partnerId: string, sinceHours?: number) {
  const query = sinceHours !== undefined && sinceHours > 0 ? buildQuery([['sinceHours', sinceHours]]) : '';
  return withPayloadSchema(
    await get(`${API_PREFIX}partners/${pathSegment(partnerId)}/metrics${query}`),
    partnerMetricsSchema,
  );
}

export async function getPartnerScorecard(partnerId: string) {
  return withPayloadSchema(
    await get(`${API_PREFIX}partners/${pathSegment(partnerId)}/scorecard`),
    partnerScorecardSchema,
  );
}

export interface NetworkQuery {
  interfaceId?: string;
  group?: string;
  since?: string;
}

async function networkGet<S extends ZodTypeAny>(endpoint: string, query: NetworkQuery, schema: S) {
  const search = buildQuery([
    ['interfaceId', query.interfaceId],
    ['group', query.group],
    ['since', query.since],
  ]);
  return withPayloadSchema(await get(`${API_PREFIX}network/${endpoint}${search}`), schema);
}

export const getThroughput = (query: NetworkQuery = {}) =>
  networkGet('throughput', query, throughputReportSchema);
export const getDiurnalProfile = (query: NetworkQuery = {}) =>
  networkGet('diurnal', query, diurnalProfileReportSchema);
export const getAlertHistory = (query: NetworkQuery = {}) =>
  networkGet('alerts', query, alertHistoryReportSchema);
export const getMessageMix = (query: NetworkQuery = {}) =>
  networkGet('message-mix', query, messageMixReportSchema);

export async function getInterfaceGroups() {
  return withPayloadSchema(await get(`${API_PREFIX}network/groups`), interfaceGroupListSchema);
}

export async function getAllowlistedLeaves() {
  return withPayloadSchema(await get(`${API_PREFIX}network/allowlisted-leaves`), allowlistedLeavesSchema);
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

export async function getDriftTimeline(query: DriftTimelineQuery) {
  const search = joinQuery(
    [requiredParam('interfaceId', query.interfaceId), requiredParam('messageType', query.messageType)],
    buildQuery([
      ['since', query.since],
      ['includeValueLane', query.includeValueLane ? 'true' : undefined],
      ['limit', query.limit],
    ]),
  );
  return withPayloadSchema(await get(`${API_PREFIX}network/drift${search}`), driftTimelineReportSchema);
}

export interface CodeDistributionQuery {
  interfaceId: string;
  messageType: string;
  fieldPath: string;
  topN?: number;
}

export async function getCodeDistribution(query: CodeDistributionQuery) {
  const search = joinQuery(
    [
      requiredParam('interfaceId', query.interfaceId),
      requiredParam('messageType', query.messageType),
      requiredParam('fieldPath', query.fieldPath),
    ],
    buildQuery([['topN', query.topN]]),
  );
  return withPayloadSchema(
    await get(`${API_PREFIX}network/code-distribution${search}`),
    codeDistributionReportSchema,
  );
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
