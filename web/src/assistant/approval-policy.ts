import { findBrisaSetting, type EffectiveAiSettings } from './ai-settings-schemas';

export type MaxAutonomyLevel = 'advisory' | 'read-only' | 'approved-writes';

export interface ApprovalPolicy {
  maxAutonomy: MaxAutonomyLevel;
  label: string;
  managedByOrg: boolean;
  reason: string;
}

const LEVELS: readonly MaxAutonomyLevel[] = ['advisory', 'read-only', 'approved-writes'];
const LABELS: Record<MaxAutonomyLevel, string> = {
  advisory: 'Advisory',
  'read-only': 'Read-only tools',
  'approved-writes': 'Approved changes',
};

function isLevel(value: unknown): value is MaxAutonomyLevel {
  return typeof value === 'string' && (LEVELS as readonly string[]).includes(value);
}

/** The approval ceiling the Bridge enforces; anything unknown is the most cautious, "advisory". */
export function approvalPolicyFromSettings(settings: EffectiveAiSettings | null | undefined): ApprovalPolicy {
  const setting = findBrisaSetting(settings, 'agent.maxAutonomy');
  const maxAutonomy = isLevel(setting?.value) ? setting.value : 'advisory';
  const managedByOrg = setting?.effectiveScope === 'organization';
  const lockReason = setting?.authority.lockReason;
  const reason =
    typeof lockReason === 'string' && lockReason.trim() !== ''
      ? lockReason
      : managedByOrg
        ? 'This approval ceiling is managed by your organization.'
        : 'This is the effective Bridge-enforced approval ceiling.';
  return { maxAutonomy, label: LABELS[maxAutonomy], managedByOrg, reason };
}
