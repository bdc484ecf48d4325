import { z } from 'zod';
import type { AlertItem, TriageRequest } from '@/client-core';

export const triageResultSchema = z
  .object({
    rootCause: z.string(),
    suggestedFix: z.string(),
    transformationSuggestions: z.array(
      z
        .object({
          sourceField: z.string(),
          sourceFormat: z.string(),
          targetFormat: z.string(),
          explanation: z.string(),
        })
        .passthrough(),
    ),
    confidence: z.number(),
    aiEnriched: z.boolean(),
  })
  .passthrough();
export type TriageResult = z.infer<typeof triageResultSchema>;

const SEVERITY_WORDS: Record<string, string> = {
  critical: 'Error',
  error: 'Error',
  warning: 'Warning',
  info: 'Info',
};

export function canTriage(alert: AlertItem): boolean {
  const details = alert.details;
  return Boolean(details && details.originalMessage.trim() !== '' && details.validationErrors.length > 0);
}

export function triageRequest(alert: AlertItem): TriageRequest {
  return {
    messageContent: alert.details?.originalMessage ?? '',
    validationErrors: (alert.details?.validationErrors ?? []).map((error) => ({
      location: error.location,
      severity: SEVERITY_WORDS[error.severity] ?? 'Info',
      message: error.message,
      ruleId: error.ruleId,
    })),
    interfaceId: alert.interfaceId,
  };
}

export function confidencePercent(confidence: number): string {
  return `${Math.round(100 * confidence)}%`;
}

export const TIME_SAVED_BUCKETS = [
  { bucket: 'under_15m', label: 'Under 15 min' },
  { bucket: '15m_to_59m', label: '15–59 min' },
  { bucket: '1h_to_4h', label: '1–4 hours' },
  { bucket: 'over_4h', label: 'Over 4 hours' },
] as const;

export const CONFIDENCE_HELP = {
  enriched:
    'This run was AI-enriched, so the score is the model’s own self-reported confidence — an opinion to check, not a measured success rate. Root cause and fix came from the model; the field transformations below are still Norv’s own analysis.',
  procedural:
    'This run was procedural, so the score measures how much evidence was in the sample — not the odds the fix is right. It is the validation errors analyzed divided by 20, capped at 100%: 5 errors reads 25%. Root cause and fix come from clustering those errors by field and rule.',
};

// One catch receipt per alert until the page is loaded again.
const recordedCatches = new Set<string>();

/** Whether this alert's catch is still to be recorded; marks it recorded. */
export function claimCatch(alertId: string): boolean {
  if (recordedCatches.has(alertId)) return false;
  recordedCatches.add(alertId);
  return true;
}
