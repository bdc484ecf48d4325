import { z } from 'zod';

export interface AgentToolCall {
  tool: string;
  arguments: string;
  result: string;
  executionStatus?: string;
  verificationStatus?: string;
  verification?: string;
}

export interface AgentStep {
  toolCalls: AgentToolCall[];
}

const KEBAB = /^[a-z][a-z0-9-]{0,63}$/;
const artifactId = z.string().regex(/^sha256:[0-9a-f]{64}$/);
const text = z.string().min(1);
const dateTime = z.string().datetime({ offset: true });

const agentArtifactSchema = z
  .object({
    artifactFormatVersion: z.number().int().min(1),
    artifactId,
    artifactType: z.string().regex(KEBAB),
    codecId: z.string().regex(KEBAB),
    codecVersion: z.number().int().min(1),
    mediaType: text,
    dataClass: z.enum(['D0', 'D1', 'D2', 'D3']),
    byteLength: z.number().int().min(0),
    createdAtUtc: dateTime,
    expiresAtUtc: dateTime,
    provenance: z
      .object({
        capabilityId: text,
        operationRef: text,
        runId: z.string().optional(),
        inputArtifactIds: z.array(artifactId),
        providerId: text.optional(),
        modelId: text.optional(),
        engineVersion: text.optional(),
      })
      .strict(),
  })
  .strict();

const verificationStatus = z.enum(['not-required', 'pending', 'passed', 'failed']);

/** The structured form a tool call's result text may take. */
export const agentToolResultSchema = z
  .object({
    status: z.enum(['succeeded', 'partial', 'refused', 'failed', 'cancelled']),
    safeSummary: z.string(),
    machine: z.unknown().optional(),
    inputBinding: z
      .object({ digest: text.optional(), surface: text.optional(), mode: text.optional() })
      .strict()
      .optional(),
    artifacts: z.array(agentArtifactSchema),
    evidence: z.array(z.object({ artifactId, relationship: text }).strict()),
    citations: z.array(z.object({ label: text, target: text }).strict()),
    unavailable: z
      .object({ code: z.string().regex(/^[A-Z][A-Z0-9_]{0,63}$/), reason: text, remedy: text })
      .strict()
      .optional(),
    verification: z
      .object({
        status: verificationStatus,
        verifiedAtUtc: dateTime.optional(),
        summary: z.string().optional(),
        evidenceArtifactIds: z.array(artifactId),
      })
      .strict(),
  })
  .strict();

export type AgentToolResult = z.infer<typeof agentToolResultSchema>;
export type AgentArtifact = z.infer<typeof agentArtifactSchema>;

const ACCEPTED_CODECS: Record<string, readonly number[]> = {
  validation: [1],
  diff: [1],
  scorecard: [1],
  'evidence-pack': [1],
  'migration-plan': [1],
};

export type VerificationState = 'not-required' | 'pending' | 'passed' | 'failed' | 'missing';

export interface VerificationView {
  status: VerificationState;
  summary?: string;
  evidenceCount?: number;
}

export interface ProjectedStep {
  id: string;
  tool: string;
  argsSummary: string;
  resultSummary: string;
  detail: string;
  executionStatus?: 'succeeded' | 'refused' | 'failed';
  verification?: VerificationView;
}

export interface ProjectedArtifact {
  artifactId: string;
  artifactType: string;
  mediaType: string;
  dataClass: string;
  byteLength: number;
  capabilityId: string;
}

export interface ProjectedTranscript {
  steps: ProjectedStep[];
  artifacts: ProjectedArtifact[];
  evidence: Array<{ artifactId: string; relationship: string }>;
  verification?: VerificationView;
}

const graphemes =
  typeof Intl !== 'undefined' && 'Segmenter' in Intl
    ? new Intl.Segmenter(undefined, { granularity: 'grapheme' })
    : null;

function characters(value: string): string[] {
  return graphemes ? Array.from(graphemes.segment(value), (part) => part.segment) : Array.from(value);
}

/** Cuts a text to n characters, marking a cut with "…"; an emoji counts as one character and stays whole. */
export function cutText(value: string, n: number): string {
  const characters_ = characters(value);
  return characters_.length <= n ? value : characters_.slice(0, n - 1).join('') + '…';
}

function parseJson(value: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(value) };
  } catch {
    return { ok: false };
  }
}

/** The structured result of a call, or undefined when it is plain text or not supported. */
export function readAgentToolResult(result: string): AgentToolResult | undefined {
  const parsed = parseJson(result);
  if (!parsed.ok || typeof parsed.value !== 'object' || parsed.value === null) return undefined;
  const artifacts = (parsed.value as { artifacts?: unknown }).artifacts;
  if (Array.isArray(artifacts)) {
    for (const artifact of artifacts) {
      const version = (artifact as { artifactFormatVersion?: unknown } | null)?.artifactFormatVersion;
      if (typeof version === 'number' && Number.isInteger(version) && version > 1) return undefined;
    }
  }
  const checked = agentToolResultSchema.safeParse(parsed.value);
  if (!checked.success) return undefined;
  const supported = checked.data.artifacts.every(
    (artifact) =>
      artifact.artifactFormatVersion === 1 &&
      (ACCEPTED_CODECS[artifact.codecId] ?? []).includes(artifact.codecVersion),
  );
  return supported ? checked.data : undefined;
}

function valueText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value === undefined) return 'undefined';
  return JSON.stringify(value) ?? String(value);
}

function summariseArguments(args: string): string {
  const parsed = parseJson(args);
  if (
    parsed.ok &&
    typeof parsed.value === 'object' &&
    parsed.value !== null &&
    !Array.isArray(parsed.value)
  ) {
    const entries = Object.entries(parsed.value);
    if (entries.length === 0) return '(no arguments)';
    return entries.map(([name, value]) => `${name}: ${cutText(valueText(value), 40)}`).join(', ');
  }
  return args === '' ? '(no arguments)' : cutText(args, 80);
}

function summariseResult(result: string, structured: AgentToolResult | undefined): string {
  if (structured && structured.safeSummary !== '') return structured.safeSummary;
  const firstLine = result.split(/\r?\n/).find((line) => line.trim() !== '');
  const summary = cutText((firstLine ?? result).trim(), 80);
  return summary === '' ? '(no output)' : summary;
}

const EXECUTION: Record<string, ProjectedStep['executionStatus']> = {
  Succeeded: 'succeeded',
  Refused: 'refused',
  Failed: 'failed',
};

const CALL_VERIFICATION: Record<string, VerificationState> = {
  Passed: 'passed',
  Failed: 'failed',
  Missing: 'missing',
};

function structuredVerification(result: AgentToolResult): VerificationView {
  const view: VerificationView = { status: result.verification.status };
  if (result.verification.summary !== undefined) view.summary = result.verification.summary;
  const count = result.verification.evidenceArtifactIds.length;
  if (count > 0) view.evidenceCount = count;
  return view;
}

function callVerification(call: AgentToolCall): VerificationView | undefined {
  if (call.verificationStatus === undefined && call.verification === undefined) return undefined;
  const view: VerificationView = {
    status: CALL_VERIFICATION[call.verificationStatus ?? ''] ?? 'not-required',
  };
  if (call.verification !== undefined) view.summary = call.verification;
  return view;
}

const RANK: Record<VerificationState, number> = {
  'not-required': 0,
  passed: 1,
  pending: 2,
  failed: 3,
  missing: 0,
};

/** Turns raw agent steps into what the assistant shows: steps, artifacts, evidence and verification. */
export function projectAgentTranscript(steps: readonly AgentStep[]): ProjectedTranscript {
  const projected: ProjectedStep[] = [];
  const artifacts: ProjectedArtifact[] = [];
  const evidence: ProjectedTranscript['evidence'] = [];
  const structuredResults: AgentToolResult[] = [];

  steps.forEach((step, stepIndex) => {
    (step.toolCalls ?? []).forEach((call, callIndex) => {
      const args = typeof call.arguments === 'string' ? call.arguments : valueText(call.arguments);
      const result = typeof call.result === 'string' ? call.result : valueText(call.result);
      const structured = readAgentToolResult(result);
      const entry: ProjectedStep = {
        id: `s${stepIndex}-c${callIndex}`,
        tool: call.tool,
        argsSummary: summariseArguments(args),
        resultSummary: summariseResult(result, structured),
        detail: `arguments:\n${args}\n\nresult:\n${result}`,
      };
      const execution = EXECUTION[call.executionStatus ?? ''];
      if (execution) entry.executionStatus = execution;
      const verification = structured ? structuredVerification(structured) : callVerification(call);
      if (verification) entry.verification = verification;
      projected.push(entry);
      if (!structured) return;
      structuredResults.push(structured);
      for (const artifact of structured.artifacts) {
        artifacts.push({
          artifactId: artifact.artifactId,
          artifactType: artifact.artifactType,
          mediaType: artifact.mediaType,
          dataClass: artifact.dataClass,
          byteLength: artifact.byteLength,
          capabilityId: artifact.provenance.capabilityId,
        });
      }
      evidence.push(...structured.evidence);
    });
  });

  const transcript: ProjectedTranscript = { steps: projected, artifacts, evidence };
  if (structuredResults.length > 0) {
    let winner = structuredResults[0]!;
    for (const result of structuredResults) {
      if (RANK[result.verification.status] > RANK[winner.verification.status]) winner = result;
    }
    const view: VerificationView = { status: winner.verification.status };
    if (winner.verification.summary !== undefined) view.summary = winner.verification.summary;
    const count = structuredResults.reduce((sum, r) => sum + r.verification.evidenceArtifactIds.length, 0);
    if (count > 0) view.evidenceCount = count;
    transcript.verification = view;
  }
  return transcript;
}
