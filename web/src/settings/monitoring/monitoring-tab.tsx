'use client';

import { AlertTriangle } from 'lucide-react';
import { getHighContrast, setHighContrast } from '@/client-core';
import { HighContrastToggle } from '@/design-system';
import { SettingsSection } from '../common/settings-section';
import { AlertThresholdsSection } from './alert-thresholds-section';
import { MonitoredInterfacesSection } from './monitored-interfaces-section';
import type { NotificationChannel, NotificationSetting } from './monitoring-settings-model';
import { NotificationsSection } from './notifications-section';
import type { MonitoringSettingsState } from './use-monitoring-settings';

export function MonitoringTab({ monitoring }: { monitoring: MonitoringSettingsState }) {
  const { form, updateForm } = monitoring;

  const handleNotificationChange = (channel: NotificationChannel, change: Partial<NotificationSetting>) =>
    updateForm((current) => ({
      ...current,
      notifications: current.notifications.map((setting) =>
        setting.channel === channel ? { ...setting, ...change } : setting,
      ),
    }));

  return (
    <div className="flex flex-col gap-4">
      <div
        role="note"
        className="flex gap-2 rounded-surface border border-status-warning/40 bg-status-warning/10 p-3 text-desktop-sm"
      >
        <AlertTriangle aria-hidden size={16} className="mt-0.5 shrink-0 text-status-warning" />
        <p className="text-text-primary">
          <strong className="font-semibold">Settings are not yet persisted.</strong> The Bridge does not have
          settings routes — changes you make here are session-only. Configure sources via the ingestion YAML
          and reload from the Sources page.
        </p>
      </div>
      <MonitoredInterfacesSection
        interfaces={form.interfaces}
        onChange={(interfaces) => updateForm((current) => ({ ...current, interfaces }))}
      />
      <AlertThresholdsSection
        thresholds={form.thresholds}
        errors={monitoring.thresholdErrors}
        onChange={monitoring.setThreshold}
        onRevalidate={monitoring.revalidateThresholds}
      />
      <NotificationsSection
        notifications={form.notifications}
        results={monitoring.notificationResults}
        onChange={handleNotificationChange}
        onTestConnection={(channel, endpoint) => void monitoring.testChannel(channel, endpoint)}
        onSendTestAlert={(channel) => void monitoring.sendTestAlert(channel)}
      />
      <SettingsSection title="Display">
        <HighContrastToggle getHighContrast={getHighContrast} setHighContrast={setHighContrast} />
      </SettingsSection>
    </div>
  );
}
