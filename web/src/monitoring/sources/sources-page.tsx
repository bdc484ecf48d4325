'use client';

import { useRef, useState } from 'react';
import { useRouter } from 'next/navigation';
import { skippedRecordsNote, type MessageSource, type SourceConfigRecord } from '@/client-core';
import {
  Button,
  DensityMenu,
  EmptyState,
  ErrorState,
  HelpTip,
  ModuleHero,
  useWriteGuard,
  displayText,
} from '@/design-system';
import { PulsingRows } from '../shared/placeholders';
import { useFollowedDensity } from '../shared/use-followed-density';
import { SourceConfigDrawer } from './source-config-drawer';
import { alertQueueHref, formFromConfig, joinNote, type SourceForm } from './source-form';
import { ConfigTable, SourcesTable } from './source-tables';
import { useSources } from './use-sources';

interface DrawerState {
  config: SourceConfigRecord;
  form: SourceForm;
  error: string | null;
  note: string | null;
}

export function SourcesPage() {
  const router = useRouter();
  const data = useSources();
  const { density, setDensity } = useFollowedDensity('norv', 'sources');
  const [note, setNote] = useState<string | null>(null);
  const [drawer, setDrawer] = useState<DrawerState | null>(null);
  // Each opening of the drawer gets a number, so a save's outcome lands only in
  // the drawer it was started from.
  const drawerRun = useRef(0);
  // One configuration save at a time, whichever drawer it was started from.
  const writes = useWriteGuard();

  const skippedSourcesNote = skippedRecordsNote(data.skippedSources, 'source', 'sources');
  const skippedConfigsNote = skippedRecordsNote(
    data.skippedConfigs,
    'source configuration',
    'source configurations',
  );
  // A list whose every record was left out would otherwise read as empty or vanish.
  const unreadableSources = data.sources?.length === 0 ? skippedSourcesNote : null;
  const unreadableConfigs = data.configError ?? (data.configs.length === 0 ? skippedConfigsNote : null);

  const handleOpenSource = (source: MessageSource) => {
    const href = alertQueueHref(source);
    if (!href) {
      setNote(joinNote(source));
      return;
    }
    setNote(null);
    router.push(href);
  };

  const handleConfigure = (config: SourceConfigRecord) => {
    drawerRun.current += 1;
    setDrawer({ config, form: formFromConfig(config), error: null, note: null });
  };

  const handleSave = () => {
    if (!drawer) return;
    const shown = drawer;
    return writes.run(async () => {
      const run = drawerRun.current;
      setDrawer({ ...shown, error: null, note: null });
      const outcome = await data.save(shown.config.name, shown.form);
      if (run !== drawerRun.current) return;
      setDrawer((current) => (current ? { ...current, ...outcome } : current));
    });
  };

  const handleClose = () => {
    drawerRun.current += 1;
    setDrawer(null);
  };

  return (
    <div className="flex flex-col">
      <ModuleHero
        eyebrow="Norv Console"
        title={
          <span className="inline-flex items-center gap-2">
            Sources
            <HelpTip
              label="the consecutive-failures count"
              content="Errors is the lifetime total for a source. Consecutive failures counts reads that failed back to back since the last success — one is a blip, a climbing count means the source is not recovering on its own."
            />
          </span>
        }
        description="The message sources Norv is watching, with live health from the ingestion registry. Select a row to open the Alert queue filtered to that source's interface."
        actions={
          <div className="flex items-center gap-2">
            <Button
              variant="secondary"
              size="sm"
              loading={data.isReloading}
              onClick={() => void data.reload()}
            >
              Reload config
            </Button>
            <DensityMenu value={density} onValueChange={setDensity} />
          </div>
        }
      />
      <div className="flex flex-col gap-4 p-6">
        {data.reloadMessage && (
          <p role="status" className="text-desktop-sm text-text-secondary">
            {displayText(data.reloadMessage)}
          </p>
        )}
        {note && (
          <p role="status" className="text-desktop-sm text-status-warning">
            {note}
          </p>
        )}
        {data.isLoading ? (
          <PulsingRows />
        ) : data.loadError !== null || unreadableSources ? (
          <ErrorState
            title="Source registry unavailable"
            description={data.loadError ?? unreadableSources ?? undefined}
            retryLabel="Retry"
            onRetry={() => void data.load()}
          />
        ) : !data.sources || data.sources.length === 0 ? (
          <EmptyState
            title="No sources configured"
            description="Norv is not watching any directories or channels yet. Add a source to the ingestion configuration and reload to start monitoring messages."
          />
        ) : (
          <div className="flex flex-col gap-2">
            <SourcesTable sources={data.sources} density={density} onOpen={handleOpenSource} />
            {skippedSourcesNote && (
              <p className="text-desktop-sm text-status-warning">{skippedSourcesNote}</p>
            )}
          </div>
        )}
        {!data.isLoading && unreadableConfigs && (
          <ErrorState
            title="Monitoring configuration unavailable"
            description={unreadableConfigs}
            retryLabel="Retry"
            onRetry={() => void data.loadConfigs()}
          />
        )}
        {!data.isLoading && data.configs.length > 0 && (
          <section aria-labelledby="monitoring-configuration" className="flex flex-col gap-2">
            <h2 id="monitoring-configuration" className="text-desktop-lg font-semibold">
              Monitoring configuration
            </h2>
            <p className="text-desktop-sm text-text-secondary">
              Read from the source configuration file. Changes are written back and take effect on reload.
            </p>
            <ConfigTable configs={data.configs} density={density} onConfigure={handleConfigure} />
            {skippedConfigsNote && (
              <p className="text-desktop-sm text-status-warning">{skippedConfigsNote}</p>
            )}
          </section>
        )}
      </div>
      <SourceConfigDrawer
        config={drawer?.config ?? null}
        form={drawer?.form ?? formFromConfig({ name: '' })}
        error={drawer?.error ?? null}
        note={drawer?.note ?? null}
        isSaving={writes.isBusy()}
        onFormChange={(form) => setDrawer((current) => (current ? { ...current, form } : current))}
        onSave={() => void handleSave()}
        onClose={handleClose}
      />
    </div>
  );
}
