'use client';

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  getMetrics,
  getSettings,
  saveSettings,
  sendTestNotification,
  testConnection,
  type BridgeEnvelope,
} from '@/client-core';
import { useWriteGuard } from '@/design-system';
import {
  defaultMonitoringSettings,
  validateThresholds,
  type MonitoringSettings,
  type NotificationChannel,
  type ThresholdErrors,
  type ThresholdField,
} from './monitoring-settings-model';
import { useTimedValue, useTimedValues } from './use-timed-value';

export interface StatusMessage {
  tone: 'success' | 'error';
  text: string;
}

export interface NotificationTestResult {
  success: boolean;
  message: string;
}

const SAVE_MESSAGE_MS = 4000;
const TEST_RESULT_MS = 5000;

function isTestAnswer(data: unknown): data is NotificationTestResult {
  return (
    typeof data === 'object' &&
    data !== null &&
    'success' in data &&
    typeof data.success === 'boolean' &&
    'message' in data &&
    typeof data.message === 'string'
  );
}

function isMonitoringSettings(data: unknown): data is MonitoringSettings {
  return (
    typeof data === 'object' &&
    data !== null &&
    'interfaces' in data &&
    Array.isArray(data.interfaces) &&
    'notifications' in data &&
    Array.isArray(data.notifications) &&
    'thresholds' in data &&
    typeof data.thresholds === 'object' &&
    data.thresholds !== null
  );
}

function testResult(envelope: BridgeEnvelope<unknown>, fallback: string): NotificationTestResult {
  if (envelope.success && isTestAnswer(envelope.data)) return envelope.data;
  if (envelope.success) return { success: true, message: 'Test sent.' };
  return { success: false, message: envelope.error?.message || fallback };
}

/**
 * The monitoring form of the settings page: loaded once, saved on request,
 * with the Bridge test and the notification tests. It lives while the page is
 * open; nothing of it is stored on this device.
 */
export function useMonitoringSettings() {
  const [form, setForm] = useState<MonitoringSettings>(defaultMonitoringSettings);
  const [snapshot, setSnapshot] = useState(() => JSON.stringify(defaultMonitoringSettings()));
  const [isLoading, setIsLoading] = useState(true);
  // The save and each channel's tests run once per press.
  const { run: writeOnce, isBusy } = useWriteGuard();
  const [thresholdErrors, setThresholdErrors] = useState<ThresholdErrors>({});
  const [isTestingBridge, setIsTestingBridge] = useState(false);
  const { value: saveMessage, show: showSaveMessage } = useTimedValue<StatusMessage>(SAVE_MESSAGE_MS);
  const { value: bridgeResult, show: showBridgeResult } = useTimedValue<StatusMessage>(TEST_RESULT_MS);
  const { values: notificationResults, show: showNotificationResult } = useTimedValues<
    NotificationChannel,
    NotificationTestResult
  >(TEST_RESULT_MS);
  const isMounted = useRef(true);

  useEffect(() => {
    isMounted.current = true;
    void getSettings().then((envelope: BridgeEnvelope<unknown>) => {
      if (!isMounted.current) return;
      const loaded = envelope.success ? envelope.data : undefined;
      if (isMonitoringSettings(loaded)) {
        setForm(loaded);
        setSnapshot(JSON.stringify(loaded));
      }
      setIsLoading(false);
    });
    return () => {
      isMounted.current = false;
    };
  }, []);

  const isDirty = useMemo(() => JSON.stringify(form) !== snapshot, [form, snapshot]);

  useEffect(() => {
    if (!isDirty) return;
    const handleBeforeUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      // Older engines only ask when a return value is set.
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', handleBeforeUnload);
    return () => window.removeEventListener('beforeunload', handleBeforeUnload);
  }, [isDirty]);

  const updateForm = useCallback((change: (current: MonitoringSettings) => MonitoringSettings) => {
    setForm(change);
  }, []);

  const setThreshold = useCallback((field: ThresholdField, value: number) => {
    setForm((current) => ({ ...current, thresholds: { ...current.thresholds, [field]: value } }));
    setThresholdErrors((current) => {
      if (!(field in current)) return current;
      const next = { ...current };
      delete next[field];
      return next;
    });
  }, []);

  /** Puts the form back as last loaded or saved. */
  const discardChanges = useCallback(() => {
    setForm(JSON.parse(snapshot) as MonitoringSettings);
    setThresholdErrors({});
  }, [snapshot]);

  const revalidateThresholds = useCallback(() => {
    setThresholdErrors(validateThresholds(form.thresholds));
  }, [form.thresholds]);

  const save = useCallback(async () => {
    const errors = validateThresholds(form.thresholds);
    setThresholdErrors(errors);
    if (Object.keys(errors).length > 0) return;
    const sent = form;
    await writeOnce(async () => {
      const envelope = await saveSettings(sent);
      if (!isMounted.current) return;
      if (envelope.success) {
        setSnapshot(JSON.stringify(sent));
        showSaveMessage({ tone: 'success', text: 'Settings saved successfully.' });
      } else {
        showSaveMessage({ tone: 'error', text: envelope.error?.message || 'Failed to save settings.' });
      }
    }, 'save');
  }, [form, showSaveMessage, writeOnce]);

  const testBridge = useCallback(async () => {
    setIsTestingBridge(true);
    const envelope = await getMetrics('1h');
    if (!isMounted.current) return;
    setIsTestingBridge(false);
    showBridgeResult(
      envelope.success
        ? { tone: 'success', text: 'Bridge reachable.' }
        : {
            tone: 'error',
            text: envelope.error?.message || 'Could not reach the local Bridge. Is it running?',
          },
    );
  }, [showBridgeResult]);

  const testChannel = useCallback(
    (channel: NotificationChannel, endpoint: string) =>
      writeOnce(async () => {
        const envelope = await testConnection(channel, endpoint);
        if (isMounted.current) showNotificationResult(channel, testResult(envelope, 'Connection failed'));
      }, `test:${channel}`),
    [showNotificationResult, writeOnce],
  );

  const sendTestAlert = useCallback(
    (channel: NotificationChannel) =>
      writeOnce(async () => {
        const envelope = await sendTestNotification(channel);
        if (isMounted.current) showNotificationResult(channel, testResult(envelope, 'Test alert failed'));
      }, `alert:${channel}`),
    [showNotificationResult, writeOnce],
  );

  return {
    form,
    updateForm,
    isLoading,
    isSaving: isBusy('save'),
    isDirty,
    discardChanges,
    saveMessage,
    save,
    thresholdErrors,
    setThreshold,
    revalidateThresholds,
    isTestingBridge,
    bridgeResult,
    testBridge,
    notificationResults,
    testChannel,
    sendTestAlert,
  };
}

export type MonitoringSettingsState = ReturnType<typeof useMonitoringSettings>;
