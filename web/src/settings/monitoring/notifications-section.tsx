'use client';

import { useId } from 'react';
import { Button, Checkbox, Input } from '@/design-system';
import { SettingsSection, StatusLine } from '../common/settings-section';
import {
  CHANNEL_NAMES,
  ENDPOINT_PLACEHOLDERS,
  type NotificationChannel,
  type NotificationSetting,
} from './monitoring-settings-model';
import type { NotificationTestResult } from './use-monitoring-settings';

export interface NotificationsSectionProps {
  notifications: NotificationSetting[];
  results: Partial<Record<NotificationChannel, NotificationTestResult>>;
  onChange: (channel: NotificationChannel, change: Partial<NotificationSetting>) => void;
  onTestConnection: (channel: NotificationChannel, endpoint: string) => void;
  onSendTestAlert: (channel: NotificationChannel) => void;
}

export function NotificationsSection({
  notifications,
  results,
  onChange,
  onTestConnection,
  onSendTestAlert,
}: NotificationsSectionProps) {
  const ids = useId();
  return (
    <SettingsSection title="Notifications">
      <ul className="flex flex-col gap-4">
        {notifications.map((setting) => {
          const { channel, enabled, endpoint } = setting;
          const result = results[channel];
          const canTest = enabled && endpoint.trim() !== '';
          return (
            <li key={channel} className="flex flex-col gap-2">
              <Checkbox
                label={CHANNEL_NAMES[channel]}
                checked={enabled}
                onCheckedChange={(checked) => onChange(channel, { enabled: checked === true })}
              />
              <div className="flex flex-wrap items-center gap-2">
                <div className="min-w-64 flex-1">
                  <Input
                    id={`${ids}-${channel}`}
                    aria-label={`${CHANNEL_NAMES[channel]} endpoint`}
                    value={endpoint}
                    placeholder={ENDPOINT_PLACEHOLDERS[channel]}
                    disabled={!enabled}
                    onChange={(event) => onChange(channel, { endpoint: event.target.value })}
                  />
                </div>
                {canTest && (
                  <>
                    <Button variant="secondary" size="sm" onClick={() => onTestConnection(channel, endpoint)}>
                      Test Connection
                    </Button>
                    <Button variant="secondary" size="sm" onClick={() => onSendTestAlert(channel)}>
                      Send Test Alert
                    </Button>
                  </>
                )}
              </div>
              {result && (
                <StatusLine tone={result.success ? 'success' : 'error'}>{result.message}</StatusLine>
              )}
            </li>
          );
        })}
      </ul>
    </SettingsSection>
  );
}
