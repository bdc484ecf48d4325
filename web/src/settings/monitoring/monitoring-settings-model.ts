import type { MonitoredInterface } from '@/client-core';

export type NotificationChannel = 'email' | 'slack' | 'pagerduty';

export const NOTIFICATION_CHANNELS: readonly NotificationChannel[] = ['email', 'slack', 'pagerduty'];

export interface AlertThresholds {
  errorRatePercent: number;
  /** Messages per hour. */
  volumeMinimum: number;
  silenceDurationMinutes: number;
}

export type ThresholdField = keyof AlertThresholds;

export interface NotificationSetting {
  channel: NotificationChannel;
  enabled: boolean;
  endpoint: string;
}

export interface MonitoringSettings {
  interfaces: MonitoredInterface[];
  thresholds: AlertThresholds;
  notifications: NotificationSetting[];
}

export function defaultMonitoringSettings(): MonitoringSettings {
  return {
    interfaces: [],
    thresholds: { errorRatePercent: 5, volumeMinimum: 10, silenceDurationMinutes: 15 },
    notifications: NOTIFICATION_CHANNELS.map((channel) => ({ channel, enabled: false, endpoint: '' })),
  };
}

export type ThresholdErrors = Partial<Record<ThresholdField, string>>;

/** The message under each threshold that is out of range; empty when all are fine. */
export function validateThresholds(thresholds: AlertThresholds): ThresholdErrors {
  const errors: ThresholdErrors = {};
  const { errorRatePercent, volumeMinimum, silenceDurationMinutes } = thresholds;
  if (!(errorRatePercent >= 0 && errorRatePercent <= 100)) {
    errors.errorRatePercent = 'Error rate must be between 0 and 100';
  }
  if (!(volumeMinimum >= 0)) errors.volumeMinimum = 'Volume minimum must be 0 or greater';
  if (!(silenceDurationMinutes >= 1)) {
    errors.silenceDurationMinutes = 'Silence duration must be at least 1 minute';
  }
  return errors;
}

/**
 * Reads a threshold field as typed. An entry that is not a number counts as the
 * field's fallback; the whole-number fields drop any fraction.
 */
export function readThresholdInput(field: ThresholdField, text: string): number {
  const fallback = field === 'silenceDurationMinutes' ? 1 : 0;
  const value = field === 'errorRatePercent' ? Number.parseFloat(text) : Number.parseInt(text, 10);
  return Number.isFinite(value) ? value : fallback;
}

export interface NewInterfaceInput {
  name: string;
  directoryPath: string;
  vendorProfile: string;
}

export function canAddInterface(input: NewInterfaceInput): boolean {
  return input.name.trim() !== '' && input.directoryPath.trim() !== '';
}

/** A watched folder typed in by the user, with no traffic seen yet. */
export function createInterface(input: NewInterfaceInput, id: string, now: Date): MonitoredInterface {
  const vendorProfile = input.vendorProfile.trim();
  return {
    id,
    name: input.name.trim(),
    directoryPath: input.directoryPath.trim(),
    ...(vendorProfile === '' ? {} : { vendorProfile }),
    status: 'unknown',
    messageVolume24h: 0,
    errorRate: 0,
    lastMessageAt: now.toISOString(),
    sparklineData: [],
    sourceKind: 'directory',
    transport: 'file',
    messageFamilies: [],
    stateBasis: 'unknown',
    metricWindow: '24h',
    recentAlertCount: 0,
  };
}

export const ENDPOINT_PLACEHOLDERS: Readonly<Record<NotificationChannel, string>> = {
  email: 'oncall-interfaces@hospital.example',
  slack: 'https://hooks.slack.com/services/T000/B000/XXXXXXXX',
  pagerduty: 'https://events.pagerduty.com/v2/enqueue',
};

export const CHANNEL_NAMES: Readonly<Record<NotificationChannel, string>> = {
  email: 'Email',
  slack: 'Slack',
  pagerduty: 'Pagerduty',
};
