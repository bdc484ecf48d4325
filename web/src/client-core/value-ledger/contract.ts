// The paid-value event contract shared by the product family. Receipts are
// checked against it when written and again when the ledger is loaded.

export const CONTRACT_VERSION = '2026-08-paid-value.v1';
export const CONTRACT_DIGEST = '0c12c6fe731a5c7cdc138adb353c6e9464e4a9b0fb5a0c0eb7bcc23993e0076a';

export const SYSTEM_PROPERTIES = ['corvaneContractVersion', 'corvaneProduct', 'corvaneValueMoment'] as const;

const SURFACES = ['desktop', 'bridge', 'cli', 'mcp', 'automation'] as const;

export interface ValueEventContract {
  product: string;
  moment: 'first' | 'repeat';
  label: string;
  /** The event's properties with their allowed values, `surface` first. */
  properties: Record<string, readonly string[]>;
}

function event(
  product: string,
  moment: 'first' | 'repeat',
  label: string,
  properties: Record<string, readonly string[]> = {},
): ValueEventContract {
  return { product, moment, label, properties: { surface: SURFACES, ...properties } };
}

export const VALUE_EVENTS: Record<string, ValueEventContract> = {
  'quillet/paid_message_repaired_or_proven': event('quillet', 'first', 'Message repaired or proven', {
    outcome: ['repaired', 'proven'],
  }),
  'quillet/paid_profile_or_pin_reused': event('quillet', 'repeat', 'Profile or pin reused', {
    reuseKind: ['profile', 'pin'],
  }),
  'quillet/paid_regression_caught': event('quillet', 'repeat', 'Regression caught'),
  'agentic/paid_recommendation_accepted': event('agentic', 'first', 'Brisa recommendation accepted', {
    recommendationKind: ['repair', 'generation', 'investigation', 'mapping', 'other'],
  }),
  'agentic/paid_governed_playbook_completed': event(
    'agentic',
    'repeat',
    'Governed Brisa playbook completed',
    {
      outcome: ['completed', 'completed_with_review'],
    },
  ),
  'vendral/paid_scorecard_produced': event('vendral', 'first', 'Conformance scorecard produced', {
    scope: ['single_endpoint', 'multi_endpoint'],
  }),
  'vendral/paid_regression_detected': event('vendral', 'repeat', 'Conformance regression detected', {
    severity: ['info', 'warning', 'error'],
  }),
  'tamsel/paid_cohort_exported': event('tamsel', 'first', 'Synthetic cohort exported', {
    format: ['hl7v2', 'fhir', 'sql', 'csv', 'ndjson'],
  }),
  'tamsel/paid_automation_run_completed': event('tamsel', 'repeat', 'Automation run completed', {
    outcome: ['passed', 'warnings', 'failed'],
  }),
  'norv/paid_actionable_catch_recorded': event('norv', 'first', 'Actionable issue caught', {
    catchKind: ['conformance', 'shape', 'code', 'drift', 'delivery', 'availability', 'other'],
  }),
  'norv/paid_investigation_time_reduction_recorded': event('norv', 'repeat', 'Investigation time saved', {
    reductionBucket: ['under_15m', '15m_to_59m', '1h_to_4h', 'over_4h'],
  }),
  'ferrow/paid_loss_exception_map_quantified': event('ferrow', 'first', 'Loss and exception map quantified', {
    exceptionCountBucket: ['zero', 'one_to_nine', 'ten_to_99', 'hundred_plus'],
  }),
  'ferrow/paid_reconciliation_evidence_produced': event(
    'ferrow',
    'repeat',
    'Reconciliation evidence produced',
    {
      phase: ['assessment', 'mapping', 'validation', 'cutover'],
      outcome: ['passed', 'warnings', 'failed'],
    },
  ),
};

export function valueEventContract(eventKey: unknown): ValueEventContract | undefined {
  return typeof eventKey === 'string' && Object.prototype.hasOwnProperty.call(VALUE_EVENTS, eventKey)
    ? VALUE_EVENTS[eventKey]
    : undefined;
}

const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

export function isOpaqueUuid(value: unknown): value is string {
  return typeof value === 'string' && UUID_PATTERN.test(value);
}

export function isCanonicalInstant(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  const time = Date.parse(value);
  return !Number.isNaN(time) && new Date(time).toISOString() === value;
}
