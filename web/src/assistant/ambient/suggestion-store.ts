import { create } from 'zustand';
import {
  readBudget,
  readLevel,
  readRuleRecord,
  readSeen,
  ruleRecordKey,
  K_BUDGET,
  K_LEVEL,
  K_SEEN,
  type AmbientPersistence,
} from './ambient-persistence';
import {
  AUTO_MUTE_DISMISSALS,
  AUTO_MUTE_DURATION_MS,
  AUTO_MUTE_WINDOW_MS,
  DAY_TIER1_CAP,
  DEFAULT_NOISE_LEVEL,
  DISMISSAL_MEMORY_MS,
  SESSION_TIER1_CAP,
  SEVERITY_RANK,
  TIER1_SPACING_MS,
  type AmbientCallToAction,
  type AmbientSubmission,
  type AmbientSuggestion,
  type AmbientTier,
  type NoiseLevel,
  type RuleRecord,
  type SuggestionBudget,
  type ZeroInterruptionReason,
} from './ambient-types';
import {
  resolveAmbientEnrichmentPolicy,
  type AmbientTopologyEvidence,
  type EnrichmentPolicy,
} from './enrichment-policy';
import { fingerprint } from './fingerprint';

export interface SuggestionStoreOptions {
  persistence: AmbientPersistence;
  now?: () => number;
  isZeroInterruption?: () => ZeroInterruptionReason | null;
  getTopologyEvidence?: () => AmbientTopologyEvidence | null;
  /** Rewords one suggestion; null keeps the rule's wording. */
  enrich?: (suggestion: AmbientSuggestion) => Promise<string | null>;
}

export interface SuggestionStore {
  visibleSuggestions: AmbientSuggestion[];
  budget: SuggestionBudget;
  level: NoiseLevel;
  enrichmentPolicy: EnrichmentPolicy;
  submit(submission: AmbientSubmission): void;
  dismiss(id: string): void;
  accept(id: string): AmbientCallToAction | null;
  suppressRule(ruleId: string): void;
  reEnableRule(ruleId: string): void;
  setLevel(level: NoiseLevel): void;
  clearVisible(): void;
  enrichVisible(): Promise<void>;
  ruleState(ruleId: string): RuleRecord;
}

export function utcDayKey(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

/**
 * The budget at page load: the day's tier-1 allowance carries over within one
 * UTC day, the per-load allowance starts afresh unless the caller keeps the
 * one this load already spent.
 */
export function restoreBudget(
  persistence: AmbientPersistence,
  nowMs: number,
  tier1RemainingSession = SESSION_TIER1_CAP,
): SuggestionBudget {
  const dayKey = utcDayKey(nowMs);
  const stored = readBudget(persistence);
  const isSameDay = stored?.dayKey === dayKey;
  return {
    dayKey,
    tier1RemainingSession,
    tier1RemainingDay: isSameDay ? stored.tier1RemainingDay : DAY_TIER1_CAP,
    tier1LastRaisedAt: isSameDay ? stored.tier1LastRaisedAt : null,
  };
}

function hasExpiredArtifact(submission: AmbientSubmission, nowMs: number): boolean {
  return submission.artifacts.some((artifact) => {
    const expiresAt = Date.parse(artifact.expiresAtUtc);
    return Number.isNaN(expiresAt) || expiresAt <= nowMs;
  });
}

function isMuted(record: RuleRecord, nowMs: number): boolean {
  return record.state === 'suppressed' && (record.until === undefined || nowMs < record.until);
}

function canRaiseTier1(budget: SuggestionBudget, nowMs: number): boolean {
  return (
    budget.tier1RemainingSession > 0 &&
    budget.tier1RemainingDay > 0 &&
    (budget.tier1LastRaisedAt === null || nowMs - budget.tier1LastRaisedAt >= TIER1_SPACING_MS)
  );
}

function bySeverity(a: AmbientSuggestion, b: AmbientSuggestion): number {
  return SEVERITY_RANK[b.severity] - SEVERITY_RANK[a.severity];
}

function withoutEnrichment(suggestion: AmbientSuggestion): AmbientSuggestion {
  if (suggestion.enrichedText === undefined) return suggestion;
  const { enrichedText: _dropped, ...rest } = suggestion;
  return rest;
}

/**
 * The suggestions the assistant noticed on its own: removes duplicates,
 * honours what the user dismissed or muted, applies the noise level and the
 * interruption budget, and keeps the visible list sorted by severity.
 */
export function createSuggestionStore({
  persistence,
  now = Date.now,
  isZeroInterruption = () => null,
  getTopologyEvidence = () => null,
  enrich,
}: SuggestionStoreOptions) {
  const budget = restoreBudget(persistence, now());
  persistence.write(K_BUDGET, budget);

  return create<SuggestionStore>()((set, get) => {
    const writeBudget = (next: SuggestionBudget) => {
      persistence.write(K_BUDGET, next);
      set({ budget: next });
    };

    return {
      visibleSuggestions: [],
      budget,
      level: readLevel(persistence) ?? DEFAULT_NOISE_LEVEL,
      enrichmentPolicy: resolveAmbientEnrichmentPolicy(getTopologyEvidence(), []),

      submit(submission) {
        const { level, visibleSuggestions } = get();
        if (level === 'silent') return;
        const id = fingerprint(submission.ruleId, submission.evidenceKeys);
        const nowMs = now();
        const dismissedAt = readSeen(persistence)[id];
        if (
          hasExpiredArtifact(submission, nowMs) ||
          (dismissedAt !== undefined && nowMs - dismissedAt <= DISMISSAL_MEMORY_MS) ||
          isMuted(readRuleRecord(persistence, submission.ruleId), nowMs) ||
          visibleSuggestions.some((suggestion) => suggestion.fingerprint === id)
        ) {
          return;
        }

        const levelTier = level === 'standard' ? submission.tierCeiling : 0;
        let tier: AmbientTier = Math.min(submission.tierCeiling, levelTier) === 1 ? 1 : 0;
        const interruption = isZeroInterruption();
        if (interruption === 'pre-first-op') return;
        if (interruption !== null) tier = 0;

        if (tier === 1) {
          const current = get().budget;
          if (canRaiseTier1(current, nowMs)) {
            writeBudget({
              ...current,
              tier1RemainingSession: current.tier1RemainingSession - 1,
              tier1RemainingDay: current.tier1RemainingDay - 1,
              tier1LastRaisedAt: nowMs,
            });
          } else {
            tier = 0;
          }
        }

        const suggestion: AmbientSuggestion = {
          id,
          ruleId: submission.ruleId,
          fingerprint: id,
          tier,
          timeSensitive: submission.timeSensitive,
          severity: submission.severity,
          artifacts: submission.artifacts,
          text: submission.text,
          citation: submission.citation,
          cta: submission.cta,
        };
        // The sort is stable, so among equal severities the newest stays in front.
        set({ visibleSuggestions: [suggestion, ...get().visibleSuggestions].sort(bySeverity) });
      },

      dismiss(id) {
        const suggestion = get().visibleSuggestions.find((visible) => visible.id === id);
        if (!suggestion) return;
        const nowMs = now();

        const seen = readSeen(persistence);
        for (const [key, at] of Object.entries(seen)) {
          if (nowMs - at > DISMISSAL_MEMORY_MS) delete seen[key];
        }
        seen[suggestion.fingerprint] = nowMs;
        persistence.write(K_SEEN, seen);

        const record = readRuleRecord(persistence, suggestion.ruleId);
        const recentDismissals = [...record.recentDismissals, nowMs].filter(
          (at) => nowMs - at <= AUTO_MUTE_WINDOW_MS,
        );
        // Once a rule has been suppressed its record stays so until the user
        // re-enables it, even after an automatic mute has run out.
        const next: RuleRecord =
          record.state !== 'suppressed' && recentDismissals.length >= AUTO_MUTE_DISMISSALS
            ? { state: 'suppressed', recentDismissals, until: nowMs + AUTO_MUTE_DURATION_MS, reason: 'auto' }
            : { ...record, recentDismissals };
        persistence.write(ruleRecordKey(suggestion.ruleId), next);

        set({ visibleSuggestions: get().visibleSuggestions.filter((visible) => visible.id !== id) });
        const current = get().budget;
        writeBudget({ ...current, tier1RemainingSession: Math.max(0, current.tier1RemainingSession - 1) });
      },

      accept(id) {
        const suggestion = get().visibleSuggestions.find((visible) => visible.id === id);
        if (!suggestion) return null;
        set({ visibleSuggestions: get().visibleSuggestions.filter((visible) => visible.id !== id) });
        const current = get().budget;
        writeBudget({
          ...current,
          tier1RemainingSession: Math.min(SESSION_TIER1_CAP, current.tier1RemainingSession + 1),
        });
        return suggestion.cta;
      },

      suppressRule(ruleId) {
        const record = readRuleRecord(persistence, ruleId);
        persistence.write(ruleRecordKey(ruleId), {
          state: 'suppressed',
          recentDismissals: record.recentDismissals,
          reason: 'user',
        } satisfies RuleRecord);
        set({ visibleSuggestions: get().visibleSuggestions.filter((visible) => visible.ruleId !== ruleId) });
      },

      reEnableRule(ruleId) {
        persistence.write(ruleRecordKey(ruleId), {
          state: 'active',
          recentDismissals: [],
        } satisfies RuleRecord);
      },

      setLevel(level) {
        persistence.write(K_LEVEL, level);
        // Silent promises that nothing is shown, so what is on screen goes at once.
        set(level === 'silent' ? { level, visibleSuggestions: [] } : { level });
      },

      clearVisible() {
        set({ visibleSuggestions: [] });
      },

      async enrichVisible() {
        const evidence = getTopologyEvidence();
        const enrichmentPolicy = resolveAmbientEnrichmentPolicy(evidence, []);
        set({ enrichmentPolicy, visibleSuggestions: get().visibleSuggestions.map(withoutEnrichment) });
        if (!enrichmentPolicy.allowed || !enrich) return;
        await Promise.all(
          get().visibleSuggestions.map(async (suggestion) => {
            if (!resolveAmbientEnrichmentPolicy(evidence, suggestion.artifacts).allowed) return;
            let reworded: string | null;
            try {
              reworded = await enrich(suggestion);
            } catch {
              // A failed rewording leaves the rule's own wording in place.
              return;
            }
            if (!reworded) return;
            set({
              visibleSuggestions: get().visibleSuggestions.map((visible) =>
                visible.id === suggestion.id ? { ...visible, enrichedText: reworded } : visible,
              ),
            });
          }),
        );
      },

      ruleState(ruleId) {
        return readRuleRecord(persistence, ruleId);
      },
    };
  });
}

export type SuggestionStoreHook = ReturnType<typeof createSuggestionStore>;
