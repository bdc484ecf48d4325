'use client';

import { Button, Skeleton } from '@/design-system';
import { StatusLine } from './common/settings-section';
import type { MonitoringSettingsState } from './monitoring/use-monitoring-settings';

export function SettingsLoading() {
  return (
    <div className="flex flex-col gap-4" aria-busy="true">
      <header>
        <h1 className="text-desktop-2xl font-semibold text-text-primary">Settings</h1>
        <p className="text-desktop-sm text-text-secondary">Configure Norv monitoring</p>
      </header>
      {[0, 1, 2].map((block) => (
        <Skeleton key={block} height={96} rounded="lg" aria-label="Loading settings" />
      ))}
    </div>
  );
}

/** The heading shared by every tab, with the Bridge test and the monitoring form's save. */
export function SettingsHeader({ monitoring }: { monitoring: MonitoringSettingsState }) {
  const { bridgeResult, saveMessage, isDirty, isTestingBridge, isSaving } = monitoring;
  return (
    <header className="flex flex-wrap items-start justify-between gap-4">
      <div className="min-w-0">
        <h1 className="text-desktop-2xl font-semibold text-text-primary">Settings</h1>
        <p className="text-desktop-sm text-text-secondary">
          Configure interfaces, alert thresholds, and notification channels
        </p>
      </div>
      <div className="flex flex-col items-end gap-1">
        <div className="flex flex-wrap items-center justify-end gap-2">
          {isDirty && (
            <span className="text-desktop-xs font-medium text-status-warning" data-testid="unsaved-changes">
              Unsaved changes
            </span>
          )}
          <Button
            variant="secondary"
            size="sm"
            disabled={isTestingBridge}
            onClick={() => void monitoring.testBridge()}
          >
            {isTestingBridge ? 'Testing...' : 'Test Bridge connection'}
          </Button>
          <Button size="sm" disabled={isSaving} onClick={() => void monitoring.save()}>
            {isSaving ? 'Saving...' : 'Save Settings'}
          </Button>
        </div>
        {bridgeResult && <StatusLine tone={bridgeResult.tone}>{bridgeResult.text}</StatusLine>}
        {saveMessage && <StatusLine tone={saveMessage.tone}>{saveMessage.text}</StatusLine>}
      </div>
    </header>
  );
}
