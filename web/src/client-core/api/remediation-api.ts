import { z } from 'zod';
import { get, post } from '../bridge-client';
import { engineGap, type BridgeEnvelope } from '../bridge-envelope';
import { mapAuditEntry } from '../mappers';
import { recordId, withRecordList, type RecordList } from '../record-list';
import {
  circuitBreakerSchema,
  healingAuditRecordSchema,
  impactReportSchema,
  reviewItemSchema,
  type AuditEntry,
  type CircuitBreaker,
  type HealingAuditRecord,
  type ImpactReport,
  type Playbook,
  type ReviewItem,
} from '../records';
import { mapList } from './alerts-api';
import { demoAuditLog, demoPlaybooks, demoReviewQueue } from './demo-data';
import { API_PREFIX, buildQuery, pathSegment } from './request-parts';
import { isOnboardingSampleActive, serveSample } from './sample-mode';

async function successOnly(request: Promise<BridgeEnvelope<unknown>>): Promise<BridgeEnvelope<never>> {
  const { success, error } = await request;
  return error ? { success, error } : { success };
}

// Checked record by record: one malformed proposal is left out and counted, never the
// reason the whole queue is refused.
export async function getReviewItems(): Promise<BridgeEnvelope<RecordList<ReviewItem>>> {
  if (isOnboardingSampleActive()) {
    return serveSample('reviewItems', { success: true, data: { records: demoReviewQueue(), skipped: 0 } });
  }
  return withRecordList(await get(`${API_PREFIX}healing/queue`), reviewItemSchema, (item) => item.ruleId);
}

// In sample mode the review queue on screen is the demonstration queue, whose rule ids
// the Bridge may hold as well: a decision on it stays in the sample and is never sent.
const sampleDecision = (): Promise<BridgeEnvelope<never>> => Promise.resolve({ success: true });

export function approveReviewItem(ruleId: string, approvedBy: string): Promise<BridgeEnvelope<never>> {
  if (isOnboardingSampleActive()) return sampleDecision();
  return successOnly(post(`${API_PREFIX}healing/rules/${pathSegment(ruleId)}/approve`, { approvedBy }));
}

export function rejectReviewItem(
  ruleId: string,
  rejectedBy: string,
  reason: string,
): Promise<BridgeEnvelope<never>> {
  if (isOnboardingSampleActive()) return sampleDecision();
  return successOnly(
    post(`${API_PREFIX}healing/rules/${pathSegment(ruleId)}/reject`, { rejectedBy, reason }),
  );
}

// Checked record by record: one malformed breaker is left out and counted.
export async function getCircuitBreakers(): Promise<BridgeEnvelope<RecordList<CircuitBreaker>>> {
  return withRecordList(
    await get(`${API_PREFIX}healing/circuit-breakers`),
    circuitBreakerSchema,
    (breaker) => breaker.interfaceId,
  );
}

export function resetCircuitBreaker(interfaceId: string): Promise<BridgeEnvelope<CircuitBreaker>> {
  return post(
    `${API_PREFIX}healing/circuit-breakers/${pathSegment(interfaceId)}/reset`,
    {},
    circuitBreakerSchema,
  );
}

export interface AuditFilter {
  interfaceId?: string;
  since?: string;
  limit?: number;
}

function auditQuery(filter: AuditFilter): string {
  return buildQuery([
    ['interfaceId', filter.interfaceId],
    ['from', filter.since],
  ]);
}

function firstEntries<T>(entries: T[], limit: number | undefined): T[] {
  return limit ? entries.slice(0, limit) : entries;
}

export async function getAuditLog(filter: AuditFilter = {}): Promise<BridgeEnvelope<AuditEntry[]>> {
  if (isOnboardingSampleActive()) {
    return serveSample('auditLog', { success: true, data: firstEntries(demoAuditLog(), filter.limit) });
  }
  const envelope = await get(
    `${API_PREFIX}healing/audit${auditQuery(filter)}`,
    z.array(healingAuditRecordSchema),
  );
  const mapped = mapList(envelope, (record) => mapAuditEntry(record, filter.interfaceId), recordId);
  return mapped.data ? { success: true, data: firstEntries(mapped.data, filter.limit) } : mapped;
}

// The evidence lists are checked record by record: one malformed audit record or impact
// report is left out and counted, never the reason the whole list is refused.
export async function getHealingAudit(
  filter: Omit<AuditFilter, 'limit'> = {},
): Promise<BridgeEnvelope<RecordList<HealingAuditRecord>>> {
  return withRecordList(
    await get(`${API_PREFIX}healing/audit${auditQuery(filter)}`),
    healingAuditRecordSchema,
    recordId,
  );
}

export function getPlaybooks(): Promise<BridgeEnvelope<Playbook[]>> {
  if (isOnboardingSampleActive()) {
    return Promise.resolve(serveSample('playbooks', { success: true, data: demoPlaybooks() }));
  }
  return engineGap('Remediation playbooks');
}

export function savePlaybook(_playbook: Playbook): Promise<BridgeEnvelope<never>> {
  return engineGap('Remediation playbooks');
}

export interface ImpactReportFilter {
  vendor?: string;
  severity?: string;
}

export async function getImpactReports(
  filter: ImpactReportFilter = {},
): Promise<BridgeEnvelope<RecordList<ImpactReport>>> {
  const query = buildQuery([
    ['vendor', filter.vendor],
    ['severity', filter.severity],
  ]);
  return withRecordList(
    await get(`${API_PREFIX}intelligence/impact-reports${query}`),
    impactReportSchema,
    recordId,
  );
}
