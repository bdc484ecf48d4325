import { type z, type ZodTypeAny } from 'zod';
import {
  del,
  get,
  parseRecords,
  pathSegment,
  post,
  put,
  recordId,
  withPayloadSchema,
  withRecordList,
  type BridgeEnvelope,
  type RecordIdentity,
  type RecordList,
} from '@/client-core';
import {
  alertActivityEntrySchema,
  alertCaseDetailSchema,
  alertCaseSchema,
  alertOccurrenceSchema,
  alertSavedViewSchema,
  occurrenceEvidenceSchema,
  workbenchListSchema,
  workspaceMemberSchema,
  type AlertActivityEntry,
  type AlertBulkTarget,
  type AlertCase,
  type AlertCaseDetail,
  type AlertCaseQuery,
  type AlertOccurrence,
  type AlertSavedView,
  type NewAlertSavedView,
  type OccurrenceEvidence,
  type WorkbenchList,
  type WorkspaceMember,
} from './alert-case-records';

// The Bridge calls of the alert workbench and workspace. Every value that lands
// in a path is encoded as one segment; every write on a case carries the version
// it was given and does nothing else with it.

const ALERTS = '/api/norv/alerts';
const OCCURRENCES = '/api/norv/alert-occurrences';
const WORKSPACES = '/api/norv/workspaces';

async function read<S extends ZodTypeAny>(
  request: Promise<BridgeEnvelope<unknown>>,
  schema: S,
): Promise<BridgeEnvelope<z.output<S>>> {
  return withPayloadSchema(await request, schema);
}

// A list answer keeps its readable records, each identity once, and counts the others.
async function readList<S extends ZodTypeAny>(
  request: Promise<BridgeEnvelope<unknown>>,
  schema: S,
  identity: RecordIdentity<z.output<S>> = recordId,
): Promise<BridgeEnvelope<RecordList<z.output<S>>>> {
  return withRecordList(await request, schema, identity);
}

// For lists that say nothing of what they left out: only the readable records.
async function readRecords<S extends ZodTypeAny>(
  request: Promise<BridgeEnvelope<unknown>>,
  schema: S,
  identity: RecordIdentity<z.output<S>> = recordId,
): Promise<BridgeEnvelope<z.output<S>[]>> {
  const answer = await readList(request, schema, identity);
  return answer.success && answer.data
    ? { success: true, data: answer.data.records }
    : { ...answer, data: undefined };
}

/**
 * The workbench query string: members in their own order, undefined, null and
 * empty texts left out, everything else written as text and form-encoded.
 */
export function workbenchQueryString(query: AlertCaseQuery): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query)) {
    if (value === undefined || value === null || value === '') continue;
    params.append(name, String(value));
  }
  const text = params.toString();
  return text === '' ? '' : `?${text}`;
}

/** The flat body the Bridge takes for a saved view, in its fixed member order. */
export function savedViewBody(view: NewAlertSavedView): Record<string, unknown> {
  const { query } = view;
  const statuses = query.statuses ?? [];
  const members: [string, unknown][] = [
    ['name', view.name],
    ['visibility', view.visibility],
    ['search', query.search],
    ['status', statuses.length > 0 ? statuses.join(',') : undefined],
    ['severity', query.severity],
    ['alertClass', query.alertClass],
    ['alertKind', query.alertKind],
    ['interfaceId', query.interfaceId],
    ['interfaceIdPrefix', query.interfaceIdPrefix],
    ['ownerId', query.ownerId],
    ['acknowledged', query.acknowledged],
    ['from', query.from],
    ['to', query.to],
    ['limit', query.limit],
  ];
  const body: Record<string, unknown> = {};
  for (const [name, value] of members) if (value !== undefined && value !== null) body[name] = value;
  return body;
}

const casePath = (id: string, rest = '') => `${ALERTS}/${pathSegment(id)}${rest}`;
const workspacePath = (workspace: string, rest: string) => `${WORKSPACES}/${pathSegment(workspace)}${rest}`;

export async function getAlertCases(query: AlertCaseQuery): Promise<BridgeEnvelope<WorkbenchList>> {
  const answer = await read(get(`${ALERTS}/workbench${workbenchQueryString(query)}`), workbenchListSchema);
  if (!answer.success || !answer.data) return { ...answer, data: undefined };
  const { records, skipped } = parseRecords(answer.data.items, alertCaseSchema, recordId) ?? {
    records: [],
    skipped: 0,
  };
  return { success: true, data: { items: records, total: answer.data.total, skipped } };
}

export function getAlertCase(id: string): Promise<BridgeEnvelope<AlertCaseDetail>> {
  return read(get(casePath(id)), alertCaseDetailSchema);
}

export function getAlertOccurrences(id: string): Promise<BridgeEnvelope<RecordList<AlertOccurrence>>> {
  return readList(get(casePath(id, '/occurrences')), alertOccurrenceSchema);
}

export function getAlertActivity(id: string): Promise<BridgeEnvelope<RecordList<AlertActivityEntry>>> {
  return readList(get(casePath(id, '/activity')), alertActivityEntrySchema);
}

export function acknowledgeAlertCase(id: string, version: unknown): Promise<BridgeEnvelope<AlertCase>> {
  return read(post(casePath(id, '/acknowledge'), { expectedVersion: version }), alertCaseSchema);
}

export function addAlertNote(id: string, note: string, version: unknown): Promise<BridgeEnvelope<unknown>> {
  return post(casePath(id, '/notes'), { body: note, expectedVersion: version });
}

export function assignAlertCase(
  id: string,
  member: WorkspaceMember | null,
  version: unknown,
): Promise<BridgeEnvelope<AlertCase>> {
  const body = member
    ? {
        expectedVersion: version,
        userId: member.userId,
        displayName: member.displayName,
        email: member.email,
      }
    : { expectedVersion: version };
  return read(post(casePath(id, '/assign'), body), alertCaseSchema);
}

export function setAlertStatus(
  id: string,
  status: string,
  version: unknown,
): Promise<BridgeEnvelope<AlertCase>> {
  return read(post(casePath(id, '/status'), { status, expectedVersion: version }), alertCaseSchema);
}

export function resolveAlertCase(
  id: string,
  resolutionCode: string,
  note: string,
  version: unknown,
): Promise<BridgeEnvelope<AlertCase>> {
  return read(
    post(casePath(id, '/resolve'), { resolutionCode, note, expectedVersion: version }),
    alertCaseSchema,
  );
}

export function silenceAlertCase(
  id: string,
  reason: string,
  expiresAt: string,
  version: unknown,
): Promise<BridgeEnvelope<unknown>> {
  return post(casePath(id, '/silences'), { reason, expiresAt, expectedVersion: version });
}

export function bulkAlertCases(
  action: string,
  targets: readonly AlertBulkTarget[],
): Promise<BridgeEnvelope<AlertCase[]>> {
  return readRecords(post(`${ALERTS}/bulk`, { action, targets }), alertCaseSchema);
}

export function getAlertEvidence(occurrenceId: string): Promise<BridgeEnvelope<OccurrenceEvidence>> {
  return read(get(`${OCCURRENCES}/${pathSegment(occurrenceId)}/evidence`), occurrenceEvidenceSchema);
}

export function revealAlertEvidence(
  occurrenceId: string,
  caseVersion: unknown,
): Promise<BridgeEnvelope<OccurrenceEvidence>> {
  return read(
    post(`${OCCURRENCES}/${pathSegment(occurrenceId)}/evidence/reveal`, { expectedVersion: caseVersion }),
    occurrenceEvidenceSchema,
  );
}

export function getAlertSavedViews(workspace: string): Promise<BridgeEnvelope<AlertSavedView[]>> {
  return readRecords(get(workspacePath(workspace, '/alert-views')), alertSavedViewSchema);
}

export function createAlertSavedView(
  workspace: string,
  view: NewAlertSavedView,
): Promise<BridgeEnvelope<AlertSavedView>> {
  return read(post(workspacePath(workspace, '/alert-views'), savedViewBody(view)), alertSavedViewSchema);
}

export function updateAlertSavedView(
  workspace: string,
  viewId: string,
  view: NewAlertSavedView,
): Promise<BridgeEnvelope<AlertSavedView>> {
  return read(
    put(workspacePath(workspace, `/alert-views/${pathSegment(viewId)}`), savedViewBody(view)),
    alertSavedViewSchema,
  );
}

export async function deleteAlertSavedView(
  workspace: string,
  viewId: string,
): Promise<BridgeEnvelope<never>> {
  const { success, error } = await del(workspacePath(workspace, `/alert-views/${pathSegment(viewId)}`));
  return error ? { success, error } : { success };
}

export function getAlertWorkspaceMembers(workspace: string): Promise<BridgeEnvelope<WorkspaceMember[]>> {
  return readRecords(
    get(workspacePath(workspace, '/members')),
    workspaceMemberSchema,
    (member) => member.userId,
  );
}
