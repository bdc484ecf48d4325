import type { AmbientBoundary, AmbientRule, AmbientRuleContext, AmbientSubmission } from './ambient-types';

export interface AmbientWatcherOptions {
  rules: readonly AmbientRule[];
  submit: (submission: AmbientSubmission) => void;
}

export interface AmbientWatcher {
  evaluateBoundary(boundary: AmbientBoundary, context: AmbientRuleContext): void;
}

/** Runs the rules that listen at a boundary and submits what they find, in rule order. */
export function createAmbientWatcher({ rules, submit }: AmbientWatcherOptions): AmbientWatcher {
  return {
    evaluateBoundary(boundary, context) {
      for (const rule of rules) {
        if (!rule.boundaries.includes(boundary)) continue;
        const finding = rule.trigger(context);
        if (!finding) continue;
        const artifacts = finding.artifacts ?? [];
        const { text, citation, cta } = rule.render(finding);
        submit({
          ruleId: rule.id,
          tierCeiling: rule.tierCeiling,
          timeSensitive: rule.timeSensitive ?? false,
          severity: rule.severity ?? 'info',
          // Artifact ids count as evidence: the same finding over other artifacts is another suggestion.
          evidenceKeys: [...finding.evidenceKeys, ...artifacts.map((artifact) => artifact.artifactId)],
          artifacts,
          text,
          citation,
          cta,
        });
      }
    },
  };
}
