'use client';

import { useCallback, useEffect } from 'react';
import { goBackUnlessHeld, type DownloadOutcome } from '@/client-core';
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

/**
 * What became of an exported file, as the result line says it: success only once the
 * shell has written the file, naming where; otherwise why nothing was saved.
 */
export function savedResult(done: string, subject: string, outcome: DownloadOutcome): SettingsResult {
  if (outcome.status === 'saved') return { success: true, message: `${done} to ${outcome.path}.` };
  if (outcome.status === 'handed-off')
    return { success: true, message: `${done} to the browser's downloads.` };
  return { success: false, message: `${subject} could not be saved: ${outcome.message}` };
}

// A step back in history, which the settings page may hold to ask about unsaved edits first.
function returnToBrisa(): void {
  goBackUnlessHeld();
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
    onExport: async () => {
      const outcome = await downloadJsonArtifact(HISTORY_EXPORT_FILE, useAiStore.getState().exportHistory());
      return savedResult('Norv conversation history exported', 'Norv conversation history', outcome);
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
    if (!result.success || bundle === undefined) return result;
    const outcome = await downloadJsonArtifact(SUPPORT_BUNDLE_FILE, bundle);
    return savedResult('Redacted support bundle saved', 'The redacted support bundle', outcome);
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
