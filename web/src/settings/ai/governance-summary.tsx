import { CheckCircle2, ShieldAlert } from 'lucide-react';
import type { EffectiveAiSettings } from '@/assistant';
import { SettingsSection } from '../common/settings-section';
import { plural } from './operations-model';
import { displayText } from '@/design-system';

/** The host of the account service this product signs in with; a policy it issued is the maker's. */
export const CORVANE_ACCOUNT_ISSUER = 'account.corvane.health';

const FRESHNESS: Readonly<Record<string, string>> = {
  fresh: 'Current',
  'offline-grace': 'Offline grace',
  expired: 'Expired',
};

function Cell({ label, value, detail }: { label: string; value: string; detail: string }) {
  return (
    <div className="rounded-data border border-border-subtle bg-surface-raised p-3">
      <dt className="text-desktop-xs text-text-secondary">{label}</dt>
      <dd className="text-desktop-sm font-semibold text-text-primary">{value}</dd>
      <dd className="text-desktop-xs text-text-tertiary">{detail}</dd>
    </div>
  );
}

/** What is in force on this device and where its authority comes from. */
export function GovernanceSummary({ settings }: { settings: EffectiveAiSettings }) {
  const { policy } = settings;
  const isManaged = policy.managementMode !== undefined && policy.managementMode !== 'standalone';
  const organizationControls = settings.settings.filter(
    (setting) => setting.effectiveScope === 'organization',
  ).length;
  const protectedInputs = settings.settings.filter(
    (setting) => setting.provenance.kind === 'environment',
  ).length;

  const authority =
    policy.issuer === CORVANE_ACCOUNT_ISSUER
      ? 'Corvane account'
      : policy.issuer === 'customer-control-plane'
        ? 'Customer control plane'
        : 'This device';
  const signature =
    policy.signature === 'verified' ? 'Signature verified' : (policy.signature ?? 'Not applicable');

  return (
    <SettingsSection
      id="brisa-governance"
      title="Governance & provenance"
      description="See what is effective here and where its authority comes from. Secret values and private topology are never returned."
    >
      <dl className="grid gap-3 md:grid-cols-4">
        <Cell
          label="Authority"
          value={authority}
          detail={
            isManaged
              ? plural(organizationControls, 'organization control', 'organization controls')
              : 'Standalone configuration'
          }
        />
        <Cell
          label="Policy state"
          value={FRESHNESS[policy.freshness ?? ''] ?? 'Local only'}
          detail={policy.revision ? `Signed revision ${policy.revision}` : 'No remote revision'}
        />
        <Cell
          label="Device"
          value={policy.deviceStatus ?? (isManaged ? 'Not enrolled' : 'Local')}
          detail={signature}
        />
        <Cell
          label="Local custody"
          value={
            protectedInputs > 0
              ? plural(protectedInputs, 'protected input', 'protected inputs')
              : 'No OS inputs'
          }
          detail="Secrets and private targets stay here"
        />
      </dl>
      <p className="mt-3 flex items-center gap-2 text-desktop-xs text-text-secondary">
        Effective state <span className="font-mono">{displayText(settings.revision)}</span>
        {policy.managedAiAvailable && (
          <CheckCircle2 aria-label="Managed AI available" size={14} className="text-status-success" />
        )}
      </p>
      {policy.invalid && (
        <div
          role="alert"
          className="mt-3 flex gap-2 rounded-data border border-status-error/50 bg-status-error/10 p-3 text-desktop-sm text-text-primary"
        >
          <ShieldAlert aria-hidden size={16} className="mt-0.5 shrink-0 text-status-error" />
          <p>
            {'Organization policy is invalid and Brisa has failed closed. '}
            {displayText(policy.error ?? '')}
          </p>
        </div>
      )}
    </SettingsSection>
  );
}
