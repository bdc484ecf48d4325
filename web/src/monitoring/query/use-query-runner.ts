'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  exportAnalyticsCsv,
  queryTimeSeries,
  saveBlob,
  useOverdue,
  type DownloadOutcome,
  type TimeSeriesAnswer,
} from '@/client-core';
import { useWriteGuard } from '@/design-system';
import { buildTimeSeriesQuery, exportFileName, type QueryChoice } from './query-model';

/** What became of an export, as the line under the buttons says it. */
export interface ExportResult {
  message: string;
  isError: boolean;
}

function describeSave(fileName: string, outcome: DownloadOutcome): ExportResult {
  if (outcome.status === 'saved')
    return { message: `Saved ${outcome.fileName} to ${outcome.path}.`, isError: false };
  if (outcome.status === 'handed-off')
    return { message: `${fileName} was handed to the browser's downloads.`, isError: false };
  return { message: `Could not save ${fileName}: ${outcome.message}`, isError: true };
}

export const EXPORT_CANCELLED_MESSAGE = 'The export was cancelled, so nothing was saved.';

/**
 * Runs the builder's query and export; the latest started query wins. Both wait for the
 * Bridge as long as it takes: after the read time limit they say so, and the operator
 * may cancel them.
 */
export function useQueryRunner() {
  const [result, setResult] = useState<TimeSeriesAnswer | null>(null);
  // The chart is labelled with the metric of the query that produced it.
  const [lastMetric, setLastMetric] = useState<string | null>(null);
  const [isRunning, setIsRunning] = useState(false);
  const [queryError, setQueryError] = useState<string | null>(null);
  const [isExporting, setIsExporting] = useState(false);
  const [exportResult, setExportResult] = useState<ExportResult | null>(null);
  const [isExportStalled, setIsExportStalled] = useState(false);
  const run = useRef(0);
  const query = useRef<AbortController | null>(null);
  const download = useRef<AbortController | null>(null);
  const isQueryOverdue = useOverdue(isRunning);
  // One export at a time: a second press while one runs (until its file is saved or the
  // export is cancelled) saves nothing.
  const { run: writeOnce } = useWriteGuard();

  useEffect(
    () => () => {
      run.current += 1;
      query.current?.abort();
      download.current?.abort();
    },
    [],
  );

  const runQuery = useCallback(async (choice: QueryChoice) => {
    const mine = ++run.current;
    query.current?.abort();
    const controller = new AbortController();
    query.current = controller;
    setIsRunning(true);
    setQueryError(null);
    const answer = await queryTimeSeries(buildTimeSeriesQuery(choice), {
      operatorStarted: true,
      signal: controller.signal,
    });
    if (mine !== run.current) return;
    query.current = null;
    if (answer.success && answer.data) {
      setResult(answer.data);
      setLastMetric(choice.metric);
    } else {
      // The previous result belongs to another query, so it is not shown as this one's.
      setResult(null);
      setQueryError(answer.error?.message || 'The query failed.');
    }
    setIsRunning(false);
  }, []);

  /** Stops waiting for the running query; what was shown before it stays. */
  const cancelQuery = useCallback(() => {
    run.current += 1;
    query.current?.abort();
    query.current = null;
    setIsRunning(false);
  }, []);

  const exportCsv = useCallback(
    (choice: QueryChoice) =>
      writeOnce(async () => {
        const controller = new AbortController();
        download.current = controller;
        setIsExporting(true);
        setIsExportStalled(false);
        setExportResult(null);
        const answer = await exportAnalyticsCsv(buildTimeSeriesQuery(choice), {
          signal: controller.signal,
          onStall: (stalled) => {
            if (!controller.signal.aborted) setIsExportStalled(stalled);
          },
        });
        // A cancelled export has already put the button back and said so.
        if (controller.signal.aborted) return;
        download.current = null;
        if (answer.success && answer.data) {
          const fileName = exportFileName(choice);
          setExportResult(describeSave(fileName, await saveBlob(answer.data, fileName)));
        } else {
          const message = answer.error?.message || 'The export failed, so nothing was saved.';
          setExportResult({ message, isError: true });
        }
        setIsExportStalled(false);
        setIsExporting(false);
      }),
    [writeOnce],
  );

  const cancelExport = useCallback(() => {
    download.current?.abort();
    download.current = null;
    setIsExportStalled(false);
    setIsExporting(false);
    setExportResult({ message: EXPORT_CANCELLED_MESSAGE, isError: false });
  }, []);

  return {
    result,
    lastMetric,
    isRunning,
    isQueryOverdue,
    queryError,
    runQuery,
    cancelQuery,
    isExporting,
    isExportStalled,
    exportResult,
    exportCsv,
    cancelExport,
  };
}
