'use client';

import { useCallback, useEffect } from 'react';
import {
  aiSettingsClient,
  downloadJsonArtifact,
  historyPolicyFromSettings,
  readBrisaReturnTarget,
  useAiStore,
  useAISettings,
  type SettingsResult,
} from '@/assistant';
import { BrisaSettingsSurface } from './brisa-settings-surface';
import type { HistoryActions } from './operations-settings-section';

export const HISTORY_EXPORT_FILE = 'corvane-norv-brisa-history.json';
export const SUPPORT_BUNDLE_FILE = 'corvane-brisa-support.json';

export interface NorvAiSettingsTabProps {
  /** The "returnTo" value of the address, checked before it becomes a link. */
  returnTo: string | null;
}

function returnToBrisa(): void {
  window.history.back();
}

/** This product's assistant settings: its history, its runs and its way back to the assistant. */
export function NorvAiSettingsTab({ returnTo }: NorvAiSettingsTabProps) {
  const ai = useAISettings(aiSettingsClient);
  const { settings, refresh, stopAllRuns, exportSupportBundle } = ai;
  const threadCount = useAiStore((state) => Object.keys(state.threads).length);

  // The history policy follows every change of the effective settings.
  useEffect(() => {
    const policy = historyPolicyFromSettings(settings);
    if (policy) useAiStore.getState().setHistoryPolicy(policy);
  }, [settings]);

  const handleRefresh = useCallback(() => void refresh(), [refresh]);

  const history: HistoryActions = {
    scopeName: 'Norv',
    threadCount,
    onClear: () =>
      useAiStore.getState().clearAllHistory()
        ? { success: true, message: 'Norv conversation history cleared on this device.' }
        : {
            success: false,
            message: 'Wait for the background run to finish, or stop all runs, before clearing history.',
          },
    onExport: () => {
      downloadJsonArtifact(HISTORY_EXPORT_FILE, useAiStore.getState().exportHistory());
      return { success: true, message: 'Norv conversation history exported.' };
    },
  };

  const handleStopAllRuns = async (): Promise<SettingsResult> => {
    const result = await stopAllRuns();
    // A run this page stored but no longer follows has ended on the Bridge now;
    // reading it settles its thread and lets history be cleared.
    if (result.success) await useAiStore.getState().resumeBackgroundRun();
    return result;
  };

  const handleExportSupportBundle = async (): Promise<SettingsResult> => {
    const { result, bundle } = await exportSupportBundle();
    if (result.success && bundle !== undefined) downloadJsonArtifact(SUPPORT_BUNDLE_FILE, bundle);
    return result;
  };

  return (
    <BrisaSettingsSurface
      ai={ai}
      onRefresh={handleRefresh}
      history={history}
      onStopAllRuns={handleStopAllRuns}
      onExportSupportBundle={handleExportSupportBundle}
      onReturnToBrisa={returnToBrisa}
      returnToBrisaHref={readBrisaReturnTarget(returnTo)}
      hostName="Norv"
    />
  );
}
