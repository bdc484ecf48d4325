import { z } from 'zod';
import { parseRecords } from '@/client-core';

// The Bridge's alert cases and the records that hang off them, checked as they
// arrive. Optional members may be absent or null; unknown members pass through.

const optionalText = z.string().nullish();

export const workspaceMemberSchema = z
  .object({ userId: z.string(), displayName: z.string(), email: z.string() })
  .passthrough();
export type WorkspaceMember = z.infer<typeof workspaceMemberSchema>;

export const alertCaseSchema = z
  .object({
    id: z.string(),
    title: z.string(),
    status: z.string(),
    effectiveSeverity: z.string(),
    alertClass: z.string(),
    alertKind: optionalText,
    facilityName: optionalText,
    interfaceId: optionalText,
    interfaceName: optionalText,
    channelName: optionalText,
    standard: optionalText,
    messageType: optionalText,
    latestDeliveryState: optionalText,
    transport: optionalText,
    firstSeenAt: z.string(),
    lastSeenAt: z.string(),
    occurrenceCount: z.number().int(),
    acknowledgedAt: optionalText,
    assignee: workspaceMemberSchema.nullish(),
    workspaceId: optionalText,
    // The Bridge's own token; passed back unchanged with every write.
    version: z.unknown(),
  })
  .passthrough();
export type AlertCase = z.infer<typeof alertCaseSchema>;

export const alertOccurrenceSchema = z
  .object({
    id: z.string(),
    observedAt: z.string(),
    standard: optionalText,
    standardVersion: optionalText,
    messageType: optionalText,
    messageControlId: optionalText,
    correlationId: optionalText,
    sendingApplication: optionalText,
    sendingFacility: optionalText,
    receivingApplication: optionalText,
    receivingFacility: optionalText,
    transport: optionalText,
    // The pages have a word for each of these when it is missing, so an occurrence
    // without them is still shown rather than refused.
    deliveryState: optionalText,
    acknowledgementState: optionalText,
    acknowledgementCode: optionalText,
    dataClassification: optionalText,
    evidenceAvailable: z.boolean().nullish(),
  })
  .passthrough();
export type AlertOccurrence = z.infer<typeof alertOccurrenceSchema>;

export const alertFindingSchema = z
  .object({
    rule: z.object({ id: z.string(), authorityLabel: z.string() }).passthrough(),
    locator: z.object({ path: z.string(), displayLabel: optionalText }).passthrough(),
    observed: z.string(),
    expected: optionalText,
    subject: z
      .object({ label: z.string(), code: optionalText, codingSystem: optionalText })
      .passthrough()
      .nullish(),
  })
  .passthrough();
export type AlertFinding = z.infer<typeof alertFindingSchema>;

/** A list whose malformed elements are dropped, so that one of them never hides the rest. */
const lenientList = <S extends z.ZodTypeAny>(schema: S) =>
  z.array(z.unknown()).transform((items) => parseRecords(items, schema)?.records ?? []);

export const alertCaseDetailSchema = z
  .object({
    alert: alertCaseSchema,
    latestOccurrence: alertOccurrenceSchema,
    findings: lenientList(alertFindingSchema),
  })
  .passthrough();
export type AlertCaseDetail = z.infer<typeof alertCaseDetailSchema>;

export const evidenceHighlightSchema = z
  .object({ start: z.number().int(), length: z.number().int(), label: z.string() })
  .passthrough();
export type EvidenceHighlight = z.infer<typeof evidenceHighlightSchema>;

export const occurrenceEvidenceSchema = z
  .object({
    occurrenceId: z.string(),
    content: z.string(),
    format: z.string(),
    highlights: z.array(evidenceHighlightSchema),
    isMasked: z.boolean(),
    dataClassification: z.string(),
  })
  .passthrough();
export type OccurrenceEvidence = z.infer<typeof occurrenceEvidenceSchema>;

export const alertActivityEntrySchema = z
  .object({
    id: z.string(),
    actorId: z.string(),
    kind: z.string(),
    occurredAt: z.string(),
    metadata: z.record(z.unknown()).nullish(),
  })
  .passthrough();
export type AlertActivityEntry = z.infer<typeof alertActivityEntrySchema>;

// The items are checked one by one by the client, so that a malformed case is left out
// and counted instead of failing the whole list.
export const workbenchListSchema = z
  .object({ items: z.array(z.unknown()), total: z.number().int() })
  .passthrough();

/** The workbench list as the pages read it: the readable cases and how many were left out. */
export interface WorkbenchList {
  items: AlertCase[];
  total: number;
  skipped: number;
}

export const alertViewQuerySchema = z
  .object({
    search: optionalText,
    statuses: z.array(z.string()).nullish(),
    severity: optionalText,
    alertClass: optionalText,
    alertKind: optionalText,
    interfaceId: optionalText,
    interfaceIdPrefix: optionalText,
    ownerId: optionalText,
    acknowledged: z.boolean().nullish(),
    from: optionalText,
    to: optionalText,
    limit: z.number().int().nullish(),
  })
  .passthrough();
export type AlertViewQuery = z.infer<typeof alertViewQuerySchema>;

export const alertSavedViewSchema = z
  .object({
    id: z.string(),
    name: z.string(),
    visibility: z.enum(['Private', 'Shared']),
    query: alertViewQuerySchema,
  })
  .passthrough();
export type AlertSavedView = z.infer<typeof alertSavedViewSchema>;

export interface AlertCaseQuery {
  search?: string | null;
  status?: string | null;
  severity?: string | null;
  alertClass?: string | null;
  alertKind?: string | null;
  interfaceId?: string | null;
  interfaceIdPrefix?: string | null;
  ownerId?: string | null;
  acknowledged?: boolean | null;
  from?: string | null;
  to?: string | null;
  limit?: number | null;
}

export interface NewAlertSavedView {
  name: string;
  visibility: 'Private' | 'Shared';
  query: AlertViewQuery;
}

export interface AlertBulkTarget {
  id: string;
  expectedVersion: unknown;
}

export const LOCAL_WORKSPACE = 'local';
export const RESOLUTION_CODE_OTHER = 'Other';
export const BULK_ACKNOWLEDGE = 'acknowledge';
