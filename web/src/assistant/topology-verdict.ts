import { z } from 'zod';

const KEBAB = /^[a-z][a-z0-9-]{0,63}$/;
const kebabCode = z.string().regex(KEBAB);
const text = z.string().min(1);
const dateTime = z.string().datetime({ offset: true });
const topology = z.enum(['C0', 'C1', 'C2', 'C3', 'C4', 'C5']);
const dataClass = z.enum(['D0', 'D1', 'D2', 'D3']);
const pressure = z.enum(['unknown', 'nominal', 'elevated', 'critical']);

const verdictReasonSchema = z
  .object({
    code: kebabCode,
    message: text,
    remedy: z.object({ code: kebabCode, label: text, target: text.nullish() }).strict(),
  })
  .strict();

const providerEvidenceSchema = z
  .object({
    providerId: text,
    model: text.nullish(),
    source: z.enum(['none', 'provider-contract', 'catalog', 'probe']),
    completionHealthy: z.boolean(),
    chatCompletion: z.boolean(),
    structuredOutput: z.boolean(),
    nativeToolCalling: z.boolean(),
    multiStep: z.boolean(),
    isStale: z.boolean(),
    multiStepCanaryPasses: z.number().int().min(0).nullish(),
    multiStepCanaryRequired: z.number().int().min(1),
    servedContextTokens: z.number().int().min(1).nullish(),
    timeToFirstTokenMilliseconds: z.number().min(0).nullish(),
    sustainedTokensPerSecond: z.number().min(0).nullish(),
    observedAt: dateTime.nullish(),
    staleAfter: dateTime.nullish(),
    detail: text.nullish(),
  })
  .strict();

const resourceEvidenceSchema = z
  .object({
    memoryPressure: pressure,
    thermalPressure: pressure,
    totalMemoryBytes: z.number().int().min(0).nullish(),
    availableMemoryBytes: z.number().int().min(0).nullish(),
    batteryPolicy: z.enum(['unknown', 'ac-power', 'battery', 'battery-saver']),
    hardwareAcceleration: z.enum(['unknown', 'unavailable', 'available']),
    observedAt: dateTime,
    evidenceSource: text,
  })
  .strict();

const topologyEvidenceSchema = z
  .object({
    configuredTopology: topology,
    effectiveTopology: topology,
    aiEnabled: z.boolean(),
    provider: providerEvidenceSchema,
    resources: resourceEvidenceSchema,
    capturedAt: dateTime,
  })
  .strict();

/** The Bridge's answer on whether this machine may run model work, checked strictly. */
export const brisaTopologyVerdictSchema = z
  .object({
    schemaVersion: z.literal('1.0'),
    capabilityId: text,
    admitted: z.boolean(),
    band: z.enum(['engine-only', 'explain-only', 'guided', 'agent-background', 'agent-interactive']),
    topology,
    reasons: z.array(verdictReasonSchema),
    evidence: topologyEvidenceSchema,
  })
  .strict();

export type TopologyVerdict = z.infer<typeof brisaTopologyVerdictSchema>;
export type VerdictReason = z.infer<typeof verdictReasonSchema>;

export type BrisaDataClass = z.infer<typeof dataClass>;

export interface TopologyVerdictRequest {
  product: string;
  dataClass: BrisaDataClass;
  requiredContextTokens: number;
  reservedContextTokens: number;
  approvalGranted: boolean;
  backgroundRequested: boolean;
  capabilityId: string;
}

/** The two verdict requests the assistant sends before it offers a mode. */
export function brisaShellPreflights(
  product: string,
  dataClassValue: BrisaDataClass = 'D0',
): { interpretation: TopologyVerdictRequest; run: TopologyVerdictRequest } {
  const base = {
    product,
    dataClass: dataClassValue,
    requiredContextTokens: 0,
    reservedContextTokens: 2048,
    approvalGranted: false,
    backgroundRequested: false,
  };
  return {
    interpretation: { ...base, capabilityId: 'shared.brisa-interpretation' },
    run: { ...base, capabilityId: 'shared.brisa-run' },
  };
}

const surfaceExposureSchema = z
  .object({
    surface: z.enum(['app', 'bridge', 'cli', 'mcp']),
    state: z.enum(['exposed', 'excluded']),
    name: z.string().nullish(),
    reason: z.string().nullish(),
  })
  .passthrough();

const aiCapabilitySchema = z
  .object({
    id: text,
    operationRef: text,
    product: z.enum(['shared', 'quillet', 'tamsel', 'norv', 'ferrow']),
    taskFamilies: z.array(text),
    inputArtifacts: z.array(text),
    outputArtifacts: z.array(text),
    effect: z.enum(['observe', 'derive', 'local-write', 'external-write']),
    dataClasses: z.array(dataClass),
    allowedLoci: z.array(topology),
    requiredCapabilities: z
      .object({
        chat: z.boolean(),
        structuredOutput: z.boolean(),
        toolCalling: z.boolean(),
        multiStep: z.boolean(),
        minimumContextTokens: z.number().int().min(0),
      })
      .passthrough(),
    costClass: z.enum(['trivial', 'small', 'medium', 'large']),
    supportsDryRun: z.boolean(),
    requiresApproval: z.boolean(),
    requiresVerification: z.boolean(),
    retryContract: z.enum(['none', 'idempotent', 'checkpointed']),
    availability: z.enum(['available', 'unavailable']),
    unavailableReason: z.string().nullish(),
    projections: z.array(surfaceExposureSchema).length(4),
  })
  .passthrough();

/** The catalogue of what the Bridge's AI host can do. */
export const aiCapabilityCatalogSchema = z
  .object({ schemaVersion: text, capabilities: z.array(aiCapabilitySchema) })
  .passthrough();

export type AiCapability = z.infer<typeof aiCapabilitySchema>;
export type AiCapabilityCatalog = z.infer<typeof aiCapabilityCatalogSchema>;
