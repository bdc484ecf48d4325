import { z } from 'zod';

// The answers the monitoring and analytics screens read. A number the Bridge leaves out
// (or sends as null) stays absent so the screen can show "—"; a member of the wrong type
// fails the whole answer, which the screen shows as its error state.

const count = z.number().finite().nullish();
const text = z.string().nullish();
const flag = z
  .boolean()
  .nullish()
  .transform((value) => value === true);
const list = <S extends z.ZodTypeAny>(item: S) => z.array(item);
// Absent lists read as empty: the Bridge leaves them out when there is nothing to list.
const optionalList = <S extends z.ZodTypeAny>(item: S) =>
  z
    .array(item)
    .nullish()
    .transform((value) => value ?? []);

export const messageSourceSchema = z.object({
  name: text,
  sourceType: z.string(),
  interfaceId: text,
  interfaceIdIsPrefix: flag,
  isRunning: flag,
  isHealthy: z
    .boolean()
    .nullish()
    .transform((value) => value ?? null),
  messagesReceived: count,
  errorCount: count,
  consecutiveFailures: count,
  lastMessageAt: text,
});
export type MessageSource = z.output<typeof messageSourceSchema>;
export const messageSourcesSchema = list(messageSourceSchema);

export const sourceConfigSchema = z.object({
  name: z.string(),
  type: text,
  interfaceId: text,
  validationMode: text,
  profile: text,
  alertOnWarnings: z.boolean().nullish(),
  trackOrderLinkage: z.boolean().nullish(),
  verifyIdentity: z.boolean().nullish(),
  silenceThreshold: text,
  expectFirstMessageWithin: text,
  mpiTimeout: text,
  quietHours: text,
  mpiEndpoint: text,
});
export type SourceConfigRecord = z.output<typeof sourceConfigSchema>;
export const sourceConfigsSchema = list(sourceConfigSchema);

// A reload answer must say how many sources it loaded.
export const reloadAnswerSchema = z.object({ count: z.number().int().nonnegative() });

export const seriesPointSchema = z.object({ bucket: z.string(), value: z.number().finite().nullable() });
export const metricSeriesSchema = z.object({ dataPoints: list(seriesPointSchema) });
export type MetricSeries = z.output<typeof metricSeriesSchema>;

export const failingInterfaceSchema = z.object({
  rank: z.number(),
  interfaceId: z.string(),
  interfaceName: text,
  value: count,
});
export type FailingInterfaceRank = z.output<typeof failingInterfaceSchema>;

export const dashboardDataSchema = z.object({
  summary: z.object({
    rows: list(z.object({ messagesTotal: count, messagesFailed: count, avgProcessingMs: count })),
  }),
  throughputSeries: metricSeriesSchema,
  errorSeries: metricSeriesSchema,
  latencySeries: metricSeriesSchema,
  topFailing: z
    .object({ items: list(failingInterfaceSchema) })
    .nullish()
    .transform((value) => value ?? { items: [] }),
});
export type DashboardData = z.output<typeof dashboardDataSchema>;

export const reportScheduleSchema = z.object({
  id: z.string(),
  orgId: text,
  name: z.string(),
  cronExpression: z.string(),
  template: text,
  lookbackHours: count,
  recipients: optionalList(z.string()),
  format: text,
  lastRunAt: text,
});
export type ReportSchedule = z.output<typeof reportScheduleSchema>;
export const reportSchedulesSchema = list(reportScheduleSchema);

const provenanceEntrySchema = z.object({
  registerRow: z.string(),
  metricName: z.string(),
  store: text,
  table: text,
  window: text,
  denominator: text,
  caveats: optionalList(z.string()),
});
export type MetricProvenance = z.output<typeof provenanceEntrySchema>;
// Some reports carry one provenance entry, others a list; screens read a list.
const provenanceSchema = z
  .union([provenanceEntrySchema, list(provenanceEntrySchema)])
  .nullish()
  .transform((value) =>
    value === null || value === undefined ? [] : Array.isArray(value) ? value : [value],
  );

export const interfaceGroupListSchema = z.object({
  isSingleTenant: flag,
  groups: list(z.object({ group: z.string(), interfaceIds: list(z.string()) })),
});
export type InterfaceGroupList = z.output<typeof interfaceGroupListSchema>;
export const allowlistedLeavesSchema = list(z.string());

export const throughputReportSchema = z.object({
  window: z.object({ from: text, to: text, granularity: text }),
  interfaces: list(
    z.object({
      interfaceId: z.string(),
      group: text,
      totalMessages: count,
      totalErrors: count,
      errorRatePercent: count,
      validationMode: text,
      hoursWithTraffic: count,
      hoursInWindow: count,
      points: optionalList(z.object({ messagesProcessed: count })),
    }),
  ),
  provenance: provenanceSchema,
});
export type ThroughputReport = z.output<typeof throughputReportSchema>;

export const alertHistoryReportSchema = z.object({
  interfaces: list(
    z.object({
      interfaceId: z.string(),
      alerts: optionalList(
        z.object({
          timestamp: text,
          severity: text,
          alertKind: text,
          messageType: text,
          summary: text,
        }),
      ),
      alertsPerThousandMessages: count,
      messagesInWindow: count,
      episodesByKind: optionalList(z.object({ alertKind: z.string(), episodes: count })),
    }),
  ),
  provenance: provenanceSchema,
});
export type AlertHistoryReport = z.output<typeof alertHistoryReportSchema>;

export const diurnalProfileReportSchema = z.object({
  interfaces: list(
    z.object({
      interfaceId: z.string(),
      hasSufficientHistory: flag,
      daysObserved: count,
      cells: optionalList(
        z.object({ hourOfDay: z.number().int().min(0).max(23), averageMessages: count, daysObserved: count }),
      ),
    }),
  ),
  provenance: provenanceSchema,
});
export type DiurnalProfileReport = z.output<typeof diurnalProfileReportSchema>;

export const messageMixReportSchema = z.object({
  interfaces: list(
    z.object({
      interfaceId: z.string(),
      totalMessages: count,
      learningStartedAt: text,
      entries: optionalList(z.object({ messageType: z.string(), messageCount: count, sharePercent: count })),
    }),
  ),
  provenance: provenanceSchema,
});
export type MessageMixReport = z.output<typeof messageMixReportSchema>;

export const driftTimelineReportSchema = z.object({
  newPatternCount: count,
  newPatternsPerThousandMessages: count,
  messagesInWindow: count,
  bucketMessageCount: count,
  mutedLeaves: optionalList(z.object({ fieldPath: z.string(), kind: text, distinctTokens: count })),
  driftAlerts: optionalList(z.object({ severity: text, timestamp: text, summary: text })),
  newTokens: optionalList(
    z.object({ firstSeen: text, fieldPath: z.string(), token: text, occurrenceCount: count }),
  ),
  provenance: provenanceSchema,
});
export type DriftTimelineReport = z.output<typeof driftTimelineReportSchema>;

export const codeDistributionReportSchema = z.object({
  distinctCodes: count,
  totalOccurrences: count,
  learningStartedAt: text,
  atTokenCap: flag,
  entries: optionalList(z.object({ code: z.string(), occurrenceCount: count, sharePercent: count })),
  provenance: provenanceSchema,
});
export type CodeDistributionReport = z.output<typeof codeDistributionReportSchema>;

export const partnerSummarySchema = z.object({
  id: z.string(),
  name: z.string(),
  autoDetected: flag,
  healthStatus: text,
  errorRate: count,
  totalMessages: count,
  lastMessageAt: text,
});
export type PartnerSummary = z.output<typeof partnerSummarySchema>;
export const partnerSummariesSchema = list(partnerSummarySchema);

export const partnerMetricsSchema = z.object({
  totalMessages: count,
  totalErrors: count,
  totalSuccesses: count,
  errorRate: count,
});
export type PartnerMetrics = z.output<typeof partnerMetricsSchema>;

export const partnerScorecardSchema = z.object({
  partnerName: text,
  aggregate: z
    .object({ interfaceCount: count })
    .nullish()
    .transform((value) => value ?? { interfaceCount: undefined }),
  interfaces: optionalList(
    z.object({
      interfaceName: z.string(),
      messagesTotal: count,
      messagesFailed: count,
      errorRate: count,
      slaCompliant: z
        .boolean()
        .nullish()
        .transform((value) => value ?? null),
    }),
  ),
});
export type PartnerScorecard = z.output<typeof partnerScorecardSchema>;

const assertionCitationSchema = z.object({
  assertionId: z.string(),
  kind: text,
  severity: text,
  commissionedStatus: text,
  description: text,
});

export const driftSweepAlertSchema = z.object({
  classification: z.string(),
  severity: text,
  family: z.string(),
  signal: z.string(),
  subject: text,
  summary: text,
  priorValue: text,
  currentValue: text,
  assertions: optionalList(assertionCitationSchema),
  owner: text,
  contact: text,
  escalationContact: text,
  evidenceEnvelopeId: text,
  evidenceCapturedAtUtc: text,
  baselineObservedAtUtc: text,
  suppressedRepeats: count,
});
export type DriftSweepAlert = z.output<typeof driftSweepAlertSchema>;

export const driftSweepRunSchema = z.object({
  outcome: z.string(),
  scheduleCode: text,
  scheduleDetail: text,
  nextEligibleAtUtc: text,
  attemptedAtUtc: text,
  breakingCount: count,
  benignCount: count,
  baselineEstablished: flag,
  baselineAdvanced: flag,
  alerts: optionalList(driftSweepAlertSchema),
  limits: optionalList(z.object({ code: z.string(), family: text, detail: text })),
});
export type DriftSweepRun = z.output<typeof driftSweepRunSchema>;

export const commissionDriftStatusSchema = z.object({
  commissionId: z.string(),
  endpointLabel: text,
  endpointEnvironment: text,
  owner: text,
  contact: text,
  checkIntervalMinutes: count,
  state: text,
  lastRun: driftSweepRunSchema.nullish(),
});
export type CommissionDriftStatus = z.output<typeof commissionDriftStatusSchema>;
export const commissionDriftListSchema = list(commissionDriftStatusSchema);
