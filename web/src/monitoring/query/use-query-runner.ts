'use client';

import { useCallback, useRef, useState } from 'react';
import {
  exportAnalyticsCsv,
  queryTimeSeries,
  saveBlob,
  type DownloadOutcome,
  type MetricSeries,
} from '@/client-core';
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

/** Runs the builder's query and export; the latest started query wins. */
export function useQueryRunner() {
  const [result, setResult] = useState<MetricSeries | null>(null);
  // The chart is labelled with the metric of the query that produced it.
  const [lastMetric, setLastMetric] = useState<string | null>(null);
  const [isRunning, setIsRunning] = useState(false);
  const [queryError, setQueryError] = useState<string | null>(null);
  const [isExporting, setIsExporting] = useState(false);
  const [exportResult, setExportResult] = useState<ExportResult | null>(null);
  const run = useRef(0);

  const runQuery = useCallback(async (choice: QueryChoice) => {
    const mine = ++run.current;
    setIsRunning(true);
    setQueryError(null);
    const answer = await queryTimeSeries(buildTimeSeriesQuery(choice));
    if (mine !== run.current) return;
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

  const exportCsv = useCallback(async (choice: QueryChoice) => {
    setIsExporting(true);
    setExportResult(null);
    const answer = await exportAnalyticsCsv(buildTimeSeriesQuery(choice));
    if (answer.success && answer.data) {
      const fileName = exportFileName(choice);
      setExportResult(describeSave(fileName, await saveBlob(answer.data, fileName)));
    } else {
      const message = answer.error?.message || 'The export failed, so nothing was saved.';
      setExportResult({ message, isError: true });
    }
    setIsExporting(false);
  }, []);

  return { result, lastMetric, isRunning, queryError, runQuery, isExporting, exportResult, exportCsv };
}
