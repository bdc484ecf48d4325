'use client';

import { useCallback, useRef, useState } from 'react';
import { downloadBlob, exportAnalyticsCsv, queryTimeSeries, type MetricSeries } from '@/client-core';
import { buildTimeSeriesQuery, exportFileName, type QueryChoice } from './query-model';

/** Runs the builder's query and export; the latest started query wins. */
export function useQueryRunner() {
  const [result, setResult] = useState<MetricSeries | null>(null);
  // The chart is labelled with the metric of the query that produced it.
  const [lastMetric, setLastMetric] = useState<string | null>(null);
  const [isRunning, setIsRunning] = useState(false);
  const [queryError, setQueryError] = useState<string | null>(null);
  const [isExporting, setIsExporting] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);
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
    setExportError(null);
    const answer = await exportAnalyticsCsv(buildTimeSeriesQuery(choice));
    if (answer.success && answer.data) downloadBlob(answer.data, exportFileName(choice));
    else setExportError(answer.error?.message || 'The export failed, so nothing was saved.');
    setIsExporting(false);
  }, []);

  return { result, lastMetric, isRunning, queryError, runQuery, isExporting, exportError, exportCsv };
}
