import { z } from 'zod';

// The records in which the page holds the Bridge's monitoring data. The mapped
// ones (alerts, interfaces, metrics, audit entries) are built in mappers.ts; the
// others are checked here and kept as the Bridge sends them.

export type Severity = 'critical' | 'error' | 'warning' | 'info';
export type MessageStandard = 'HL7 v2' | 'FHIR' | 'X12';

export interface ValidationFinding {
  location: string;
  severity: Severity;
  message: string;
  ruleId: string;
}

export interface AlertDetails {
  originalMessage: string;
  validationErrors: ValidationFinding[];
}

export interface AlertItem {
  id: string;
  severity: Severity;
  timestamp: string;
  interfaceId: string;
  interfaceName: string;
  summary: string;
  errorCount: number;
  acknowledged: boolean;
  messageType?: string;
  standard?: MessageStandard;
  sendingApplication?: string;
  alertKind?: string;
  details?: AlertDetails;
}

export type InterfaceStatus = 'healthy' | 'degraded' | 'critical' | 'unknown';

export interface MonitoredInterface {
  id: string;
  name: string;
  directoryPath: string;
  vendorProfile?: string;
  status: InterfaceStatus;
  messageVolume24h: number;
  errorRate: number;
  lastMessageAt: string;
  sparklineData: number[];
  sourceKind: string;
  sourceSystem?: string;
  sourceType?: string;
  sourceSubtype?: string;
  channelName?: string;
  channelType?: string;
  transport: string;
  standard?: string;
  messageFamilies: string[];
  destination?: string;
  destinationType?: string;
  latestMessageType?: string;
  stateBasis: string;
  metricWindow: string;
  recentAlertCount: number;
}

export interface InterfaceMetrics {
  interfaceId: string;
  interfaceName: string;
  messagesProcessed: number;
  errorsDetected: number;
  errorRate: number;
  avgLatencyMs: number | null;
}

export interface TimePoint {
  timestamp: string;
  value: number;
}

export interface MetricsSummary {
  totalMessagesToday: number;
  totalErrorsToday: number;
  avgProcessingLatencyMs: number;
  /** The volume series, thinned for drawing when the Bridge sent more than a chart can show. */
  messageVolume: TimePoint[];
  /** The error-rate series at the buckets `messageVolume` keeps. */
  errorRate: TimePoint[];
  /** The points of the volume series as the Bridge sent it. */
  volumePoints: number;
}

export interface AuditEntry {
  id: string;
  timestamp: string;
  action: string;
  ruleId: string;
  interfaceId: string;
  interfaceName: string;
  deviationFingerprint: string;
  approvedBy: string;
  messagesAffected: number;
  details: string;
}

export type DeviationStatus =
  'Detected' | 'Healing' | 'Healed' | 'ReviewPending' | 'Approved' | 'Rejected' | 'Expired' | 'Suppressed';

export interface Deviation {
  id: string;
  sourceInterfaceName: string;
  vendorProfile?: string;
  deviationType: string;
  description: string;
  status: DeviationStatus;
  severity: 'critical' | 'high' | 'medium' | 'low';
  deviationFingerprint: string;
  affectedMessageCount: number;
  detectedAt: string;
  sampleExpectedFormat?: string;
  sampleOriginalMessage?: string;
}

export interface SourceMonitoringConfig {
  validationMode: string | null;
  profile: string | null;
  alertOnWarnings: true | null;
  silenceThreshold: string | null;
  expectFirstMessageWithin: string | null;
  quietHours: string | null;
  trackOrderLinkage: true | null;
  verifyIdentity: true | null;
  mpiEndpoint: string | null;
  mpiTimeout: string | null;
}

export interface TraceQuery {
  patientId?: string;
  accountNumber?: string;
  controlId?: string;
  since?: string;
  limit?: number;
}

// Records the Bridge sends that the page keeps as received.

const optionalText = z.string().nullish();

export const reviewItemSchema = z
  .object({
    ruleId: z.string(),
    severity: z.string(),
    interfaceId: z.string(),
    deviationDescription: z.string(),
    beforePreview: optionalText,
    afterPreview: optionalText,
    proposedAt: z.string(),
  })
  .passthrough();
export type ReviewItem = z.input<typeof reviewItemSchema>;

export const playbookSchema = z
  .object({
    id: z.string(),
    interfaceId: z.string(),
    interfaceName: z.string(),
    selfHealEnabled: z.boolean(),
    approvalMode: z.enum(['one_click', 'manual']),
    defaultTtlMinutes: z.number().int(),
    escalationChain: z.array(z.string()),
    maxConcurrentRules: z.number().int(),
  })
  .passthrough();
export type Playbook = z.input<typeof playbookSchema>;

export const silenceSchema = z
  .object({
    name: z.string(),
    startUtc: z.string(),
    endUtc: z.string(),
    reason: optionalText,
    isActive: z.boolean(),
  })
  .passthrough();
export type Silence = z.input<typeof silenceSchema>;

export interface NewSilence {
  name: string;
  startUtc: string;
  endUtc: string;
  reason?: string;
}

export const healingAuditRecordSchema = z
  .object({
    id: z.string(),
    timestamp: z.string(),
    action: z.string(),
    ruleId: z.string(),
    actor: z.string(),
    details: optionalText,
  })
  .passthrough();
export type HealingAuditRecord = z.input<typeof healingAuditRecordSchema>;

export const circuitBreakerSchema = z
  .object({
    interfaceId: z.string(),
    state: z.string(),
    failureCount: z.number().int(),
    lastTrippedAt: optionalText,
  })
  .passthrough();
export type CircuitBreaker = z.input<typeof circuitBreakerSchema>;

const traceEventSchema = z
  .object({
    interfaceId: z.string(),
    interfaceName: z.string(),
    timestamp: z.string(),
    messageType: z.string(),
    validationStatus: z.string(),
    controlId: optionalText,
  })
  .passthrough();

const traceGapSchema = z
  .object({
    sequenceName: z.string(),
    expectedStep: z.string(),
    afterStep: z.string(),
    maxLatencyMs: z.number(),
    elapsedMs: z.number().nullish(),
    expectedInterface: optionalText,
  })
  .passthrough();

export const traceResultSchema = z
  .object({
    patientId: z.string(),
    events: z.array(traceEventSchema),
    gaps: z.array(traceGapSchema),
    totalSpanMs: z.number(),
  })
  .passthrough();
export type TraceResult = z.input<typeof traceResultSchema>;
export type TraceEvent = z.input<typeof traceEventSchema>;
export type TraceGap = z.input<typeof traceGapSchema>;

const learnedShapeSchema = z
  .object({
    token: z.string(),
    lane: z.string(),
    messageType: z.string(),
    occurrenceCount: z.number(),
    firstSeen: z.string(),
    lastSeen: z.string(),
  })
  .passthrough();

export const deviationDriftSchema = z
  .object({
    fieldPath: z.string(),
    expectedPattern: optionalText,
    observedPattern: z.string(),
    learnedShapes: z.array(learnedShapeSchema),
    trend: z.array(z.object({ hourStartUtc: z.string(), count: z.number() }).passthrough()),
    trendWindowHours: z.number(),
  })
  .passthrough();
export type DeviationDrift = z.input<typeof deviationDriftSchema>;
export type LearnedShape = z.input<typeof learnedShapeSchema>;

export const impactReportSchema = z
  .object({
    id: z.string(),
    vendor: z.string(),
    version: z.string(),
    severity: z.string(),
    affectedInstallations: z.number().int(),
    affectedPercentage: z.number(),
    firstObserved: z.string(),
    lastObserved: z.string(),
    changes: z.array(z.unknown()),
    recommendedAction: z.string(),
  })
  .passthrough();
export type ImpactReport = z.input<typeof impactReportSchema>;
