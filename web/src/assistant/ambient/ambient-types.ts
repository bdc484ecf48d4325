import type { AlertItem, Deviation, ReviewItem } from '@/client-core';

export type AmbientBoundary = 'app-start' | 'route-change' | 'focus-regain';
export type AmbientSeverity = 'info' | 'attention' | 'urgent';
export type AmbientTier = 0 | 1;
export type NoiseLevel = 'silent' | 'quiet' | 'standard';

export const NOISE_LEVELS: readonly NoiseLevel[] = ['silent', 'quiet', 'standard'];
export const DEFAULT_NOISE_LEVEL: NoiseLevel = 'quiet';

export const SEVERITY_RANK: Readonly<Record<AmbientSeverity, number>> = { info: 0, attention: 1, urgent: 2 };

export const SESSION_TIER1_CAP = 3;
export const DAY_TIER1_CAP = 6;
export const TIER1_SPACING_MS = 900_000;
export const DISMISSAL_MEMORY_MS = 7_776_000_000;
export const AUTO_MUTE_WINDOW_MS = 604_800_000;
export const AUTO_MUTE_DISMISSALS = 2;
export const AUTO_MUTE_DURATION_MS = 2_592_000_000;

/** The store snapshot the rules read at a boundary. */
export interface AmbientRuleContext {
  nowMs: number;
  reviewQueue: readonly ReviewItem[];
  alerts: readonly AlertItem[];
  deviations: readonly Deviation[];
}

export interface AmbientArtifact {
  artifactId: string;
  expiresAtUtc: string;
  dataClass: string;
}

export interface AmbientFinding {
  evidenceKeys: string[];
  artifacts?: AmbientArtifact[];
}

export interface AmbientCitation {
  source: string;
  detail: string;
}

export interface AmbientCallToAction {
  kind: 'navigate';
  label: string;
  route: string;
}

export interface AmbientRendering {
  text: string;
  citation: AmbientCitation;
  cta: AmbientCallToAction;
}

// trigger and render are declared as methods so that a rule typed with its own
// finding still fits in a list of rules over the base finding.
export interface AmbientRule<F extends AmbientFinding = AmbientFinding> {
  id: string;
  boundaries: readonly AmbientBoundary[];
  tierCeiling: AmbientTier;
  timeSensitive?: boolean;
  severity?: AmbientSeverity;
  trigger(context: AmbientRuleContext): F | null;
  render(finding: F): AmbientRendering;
}

/** What a rule's finding becomes on its way to the suggestion store. */
export interface AmbientSubmission extends AmbientRendering {
  ruleId: string;
  tierCeiling: AmbientTier;
  timeSensitive: boolean;
  severity: AmbientSeverity;
  evidenceKeys: string[];
  artifacts: AmbientArtifact[];
}

export interface AmbientSuggestion extends AmbientRendering {
  id: string;
  ruleId: string;
  fingerprint: string;
  tier: AmbientTier;
  timeSensitive: boolean;
  severity: AmbientSeverity;
  artifacts: AmbientArtifact[];
  enrichedText?: string;
}

export interface SuggestionBudget {
  dayKey: string;
  tier1RemainingSession: number;
  tier1RemainingDay: number;
  tier1LastRaisedAt: number | null;
}

export interface RuleRecord {
  state: 'active' | 'suppressed';
  recentDismissals: number[];
  until?: number;
  reason?: 'user' | 'auto';
}

export type ZeroInterruptionReason = 'pre-first-op' | 'bridge-offline' | 'demo' | 'onboarding' | 'streaming';

/** The wording a suggestion shows: the reworded text when a model supplied one, else the rule's. */
export function suggestionText(suggestion: Pick<AmbientSuggestion, 'text' | 'enrichedText'>): string {
  return suggestion.enrichedText ?? suggestion.text;
}
