import type { AmbientArtifact } from './ambient-types';

/** The parts of the measured AI host evidence that decide whether a model may reword suggestions. */
export interface AmbientTopologyEvidence {
  effectiveTopology: string;
  aiEnabled: boolean;
  provider: { isStale: boolean; completionHealthy: boolean; chatCompletion: boolean };
  resources: { memoryPressure: string; thermalPressure: string; batteryPolicy: string };
}

export type EnrichmentBlockReason =
  | 'topology-unknown'
  | 'ai-disabled'
  | 'topology-engine-only'
  | 'provider-stale'
  | 'provider-unavailable'
  | 'capability-not-proven'
  | 'resource-pressure'
  | 'data-classification-blocked';

export type EnrichmentPolicy = { allowed: true } | { allowed: false; reason: EnrichmentBlockReason };

const BLOCK_TEXTS: Readonly<Record<EnrichmentBlockReason, string>> = {
  'topology-unknown': 'No measured AI host evidence yet — suggestions use their deterministic wording.',
  'ai-disabled': 'AI is turned off — suggestions use their deterministic wording.',
  'topology-engine-only': 'This host is engine-only — suggestions use their deterministic wording.',
  'provider-stale': 'The provider probe is stale — suggestions use their deterministic wording.',
  'provider-unavailable': 'The AI provider is unavailable — suggestions use their deterministic wording.',
  'capability-not-proven':
    'The provider has not proven completion support — suggestions use their deterministic wording.',
  'resource-pressure':
    'The machine is under memory, thermal, or battery pressure — suggestions use their deterministic wording.',
  'data-classification-blocked':
    'The cited evidence is classified — suggestions use their deterministic wording.',
};

const CLASSIFIED_DATA_CLASSES = new Set(['D2', 'D3']);

function highestDataClass(artifacts: readonly AmbientArtifact[]): string | null {
  let highest: string | null = null;
  for (const { dataClass } of artifacts) {
    if (/^D[0-3]$/.test(dataClass) && (highest === null || dataClass > highest)) highest = dataClass;
  }
  return highest;
}

function blockReason(
  evidence: AmbientTopologyEvidence | null | undefined,
  artifacts: readonly AmbientArtifact[],
): EnrichmentBlockReason | null {
  if (!evidence) return 'topology-unknown';
  if (!evidence.aiEnabled) return 'ai-disabled';
  if (evidence.effectiveTopology === 'C0') return 'topology-engine-only';
  if (evidence.provider.isStale) return 'provider-stale';
  if (!evidence.provider.completionHealthy) return 'provider-unavailable';
  if (!evidence.provider.chatCompletion) return 'capability-not-proven';
  const { memoryPressure, thermalPressure, batteryPolicy } = evidence.resources;
  if (memoryPressure === 'critical' || thermalPressure === 'critical' || batteryPolicy === 'battery-saver') {
    return 'resource-pressure';
  }
  const dataClass = highestDataClass(artifacts);
  if (dataClass !== null && CLASSIFIED_DATA_CLASSES.has(dataClass)) return 'data-classification-blocked';
  return null;
}

/** Decides whether a model may reword suggestions citing these artifacts; the first blocking reason wins. */
export function resolveAmbientEnrichmentPolicy(
  evidence: AmbientTopologyEvidence | null | undefined,
  artifacts: readonly AmbientArtifact[] = [],
): EnrichmentPolicy {
  const reason = blockReason(evidence, artifacts);
  return reason === null ? { allowed: true } : { allowed: false, reason };
}

/** Explains to the user why suggestions keep their deterministic wording. */
export function describeEnrichmentBlock(reason: EnrichmentBlockReason): string {
  return BLOCK_TEXTS[reason];
}
