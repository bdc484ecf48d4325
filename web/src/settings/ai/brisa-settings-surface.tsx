'use client';

import { useEffect } from 'react';
import Link from 'next/link';
import { ArrowLeft, RefreshCw } from 'lucide-react';
import { findBrisaSetting, type AISettingsState, type SettingsResult } from '@/assistant';
import { Badge, Button, Skeleton, isLayerOpenFor } from '@/design-system';
import { AutonomySettingsSection } from './autonomy-settings-section';
import { isOwnEscapeTarget } from './escape-layers';
import { GovernanceSummary } from './governance-summary';
import { HostedInferenceSettingsSection } from './hosted-inference-settings-section';
import { OperationsSettingsSection, type HistoryActions } from './operations-settings-section';
import { ProviderSettingsSection } from './provider-settings-section';

export interface BrisaSettingsSurfaceProps {
  ai: AISettingsState;
  onRefresh: () => void;
  history: HistoryActions;
  onStopAllRuns: () => Promise<SettingsResult>;
  onExportSupportBundle: () => Promise<SettingsResult>;
  onReturnToBrisa?: () => void;
  returnToBrisaHref?: string;
  hostName: string;
}

const SECTION_LINKS = [
  { id: 'brisa-provider', label: 'Provider' },
  { id: 'brisa-hosted', label: 'Hosted' },
  { id: 'brisa-approval', label: 'Approval' },
  { id: 'brisa-operations', label: 'Operations' },
  { id: 'brisa-governance', label: 'Governance' },
];

function jumpTo(id: string) {
  const section = document.getElementById(id);
  if (!section) return;
  section.scrollIntoView({ block: 'start' });
  section.setAttribute('tabindex', '-1');
  section.focus({ preventScroll: true });
}

/** One screen for where the assistant's inference runs, its approval ceiling, run bounds, history and governance. */
export function BrisaSettingsSurface({
  ai,
  onRefresh,
  history,
  onStopAllRuns,
  onExportSupportBundle,
  onReturnToBrisa,
  returnToBrisaHref,
  hostName,
}: BrisaSettingsSurfaceProps) {
  const { settings, loading, error } = ai;
  useEffect(() => {
    const handleKeyDown = (event: KeyboardEvent) => {
      // A layer open over the page (a confirmation, a dialog, a menu) takes the press.
      if (event.key !== 'Escape' || event.defaultPrevented || isLayerOpenFor(event)) return;
      if (!onReturnToBrisa || isOwnEscapeTarget(event.target)) return;
      event.preventDefault();
      onReturnToBrisa();
    };
    window.addEventListener('keydown', handleKeyDown);
    return () => window.removeEventListener('keydown', handleKeyDown);
  }, [onReturnToBrisa]);

  const hasHosted = findBrisaSetting(settings, 'hostedInference.environment') !== undefined;
  const links = SECTION_LINKS.filter((link) => link.id !== 'brisa-hosted' || hasHosted);

  return (
    <div className="flex flex-col gap-4" data-testid="brisa-settings">
      <header className="flex flex-wrap items-start gap-3">
        {returnToBrisaHref ? (
          <Link
            href={returnToBrisaHref}
            aria-label="Return to Brisa"
            title="Return to Brisa"
            className="rounded-data p-2 text-text-secondary hover:bg-surface-overlay hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
          >
            <ArrowLeft aria-hidden size={16} />
          </Link>
        ) : (
          onReturnToBrisa && (
            <Button
              variant="ghost"
              size="sm"
              aria-label="Return to Brisa"
              title="Return to Brisa"
              onClick={onReturnToBrisa}
            >
              <ArrowLeft aria-hidden size={16} />
            </Button>
          )
        )}
        <div className="min-w-0 flex-1">
          <h2 className="flex items-center gap-2 text-desktop-lg font-semibold text-text-primary">
            Brisa settings
            <Badge variant="neutral" className="normal-case">
              {hostName}
            </Badge>
          </h2>
          <p className="text-desktop-sm text-text-secondary">
            One effective configuration for inference, data boundaries, and approval behavior on this device.
          </p>
          {onReturnToBrisa && (
            <p className="text-desktop-xs text-text-tertiary">Press Esc to return to Brisa.</p>
          )}
        </div>
        <Button
          variant="secondary"
          size="sm"
          onClick={onRefresh}
          leftIcon={<RefreshCw aria-hidden size={14} className={loading ? 'animate-spin' : undefined} />}
        >
          Refresh
        </Button>
      </header>
      <nav aria-label="Brisa settings sections" className="flex flex-wrap gap-1">
        {links.map((link) => (
          <Button key={link.id} variant="ghost" size="sm" onClick={() => jumpTo(link.id)}>
            {link.label}
          </Button>
        ))}
      </nav>
      <SurfaceBody
        ai={ai}
        error={error}
        loading={loading}
        hasHosted={hasHosted}
        onRefresh={onRefresh}
        history={history}
        onStopAllRuns={onStopAllRuns}
        onExportSupportBundle={onExportSupportBundle}
      />
    </div>
  );
}

function SurfaceBody({
  ai,
  error,
  loading,
  hasHosted,
  onRefresh,
  history,
  onStopAllRuns,
  onExportSupportBundle,
}: Pick<
  BrisaSettingsSurfaceProps,
  'ai' | 'onRefresh' | 'history' | 'onStopAllRuns' | 'onExportSupportBundle'
> & {
  error: string | null;
  loading: boolean;
  hasHosted: boolean;
}) {
  const { settings } = ai;
  if (!settings && loading) {
    return (
      <div className="flex flex-col gap-3">
        {[0, 1, 2].map((block) => (
          <Skeleton key={block} height={120} rounded="lg" aria-label="Loading Brisa settings" />
        ))}
      </div>
    );
  }
  if (!settings) {
    return (
      <div
        role="alert"
        className="flex flex-col items-start gap-2 rounded-surface border border-status-error/40 p-4"
      >
        <p className="text-desktop-base font-semibold text-text-primary">Brisa settings are unavailable</p>
        {error && <p className="text-desktop-sm text-text-secondary">{error}</p>}
        <Button variant="secondary" size="sm" onClick={onRefresh}>
          Try again
        </Button>
      </div>
    );
  }
  return (
    <>
      <ProviderSettingsSection ai={ai} onRefresh={onRefresh} />
      {hasHosted && <HostedInferenceSettingsSection ai={ai} onRefresh={onRefresh} />}
      <AutonomySettingsSection ai={ai} onRefresh={onRefresh} />
      <OperationsSettingsSection
        ai={ai}
        history={history}
        onStopAllRuns={onStopAllRuns}
        onExportSupportBundle={onExportSupportBundle}
        onRefresh={onRefresh}
      />
      <GovernanceSummary settings={settings} />
    </>
  );
}
