'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getSourceConfigs,
  getSources,
  reloadSources,
  updateSourceConfig,
  type MessageSource,
  type SourceConfigRecord,
} from '@/client-core';
import { useWriteGuard } from '@/design-system';
import { configBody, reloadNote, type SourceForm } from './source-form';

const LOAD_FAILED = 'Could not reach the Norv source registry.';
const RELOAD_FAILED = 'Reload failed.';
const CONFIGS_FAILED = 'Could not read the source configuration file.';
const SAVE_FAILED = 'Could not save the monitoring configuration.';

export interface SaveOutcome {
  error: string | null;
  note: string | null;
}

/** The sources page's reads and writes; the latest started load wins. */
export function useSources() {
  const [sources, setSources] = useState<MessageSource[] | null>(null);
  const [configs, setConfigs] = useState<SourceConfigRecord[]>([]);
  // How many records of each list could not be read and were left out.
  const [skippedSources, setSkippedSources] = useState(0);
  const [skippedConfigs, setSkippedConfigs] = useState(0);
  const [isLoading, setIsLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  // Why the latest read of the configurations failed; the section says so in its place.
  const [configError, setConfigError] = useState<string | null>(null);
  const { run: writeOnce, isBusy } = useWriteGuard();
  const [reloadMessage, setReloadMessage] = useState<string | null>(null);
  const loadRun = useRef(0);
  const isMounted = useRef(true);

  const keepConfigs = useCallback((configured: Awaited<ReturnType<typeof getSourceConfigs>>) => {
    const configList = configured.success && configured.data ? configured.data : null;
    setConfigs(configList?.records ?? []);
    setSkippedConfigs(configList?.skipped ?? 0);
    setConfigError(configList ? null : configured.error?.message || CONFIGS_FAILED);
  }, []);

  const load = useCallback(async () => {
    const run = ++loadRun.current;
    setIsLoading(true);
    setLoadError(null);
    const listed = await getSources();
    const configured = await getSourceConfigs();
    if (run !== loadRun.current || !isMounted.current) return;
    if (listed.success && listed.data) {
      setSources(listed.data.records);
      setSkippedSources(listed.data.skipped);
    } else {
      setSources(null);
      setSkippedSources(0);
      setLoadError(listed.error?.message || LOAD_FAILED);
    }
    keepConfigs(configured);
    setIsLoading(false);
  }, [keepConfigs]);

  /** Reads the configurations alone again, after their own read failed. */
  const loadConfigs = useCallback(async () => {
    const run = loadRun.current;
    setConfigError(null);
    const configured = await getSourceConfigs();
    if (run === loadRun.current && isMounted.current) keepConfigs(configured);
  }, [keepConfigs]);

  useEffect(() => {
    isMounted.current = true;
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    return () => {
      isMounted.current = false;
    };
  }, [load]);

  const reload = useCallback(
    () =>
      writeOnce(async () => {
        setReloadMessage(null);
        const answer = await reloadSources();
        if (!isMounted.current) return;
        if (answer.success && answer.data) {
          setReloadMessage(reloadNote(answer.data.count));
          void load();
        } else {
          setReloadMessage(answer.error?.message || RELOAD_FAILED);
        }
      }),
    [load, writeOnce],
  );

  /** Saves one source's configuration, then reloads so it takes effect. */
  const save = useCallback(
    async (name: string, form: SourceForm): Promise<SaveOutcome> => {
      const saved = await updateSourceConfig(name, configBody(form));
      if (!saved.success) return { error: saved.error?.message || SAVE_FAILED, note: null };
      const reloaded = await reloadSources();
      if (reloaded.success && reloaded.data) {
        if (isMounted.current) void load();
        return { error: null, note: 'Saved and applied.' };
      }
      return {
        error: `Saved to configuration, but the reload failed: ${reloaded.error?.message || RELOAD_FAILED}`,
        note: null,
      };
    },
    [load],
  );

  return {
    sources,
    configs,
    skippedSources,
    skippedConfigs,
    isLoading,
    loadError,
    configError,
    isReloading: isBusy(),
    reloadMessage,
    load,
    loadConfigs,
    reload,
    save,
  };
}
