'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getInterfaceMetrics,
  getMetrics,
  type InterfaceMetrics,
  type MetricsSummary,
  type TimeRange,
} from '@/client-core';

const METRICS_FAILED = 'Could not reach the Norv metrics service.';
const BREAKDOWN_FAILED = 'Could not read the interface breakdown.';

/** The metrics of one range; the latest started load wins. */
export function useMetrics(range: TimeRange) {
  const [summary, setSummary] = useState<MetricsSummary | null>(null);
  const [rows, setRows] = useState<InterfaceMetrics[]>([]);
  // How many interfaces could not be read and were left out of the breakdown.
  const [skippedRows, setSkippedRows] = useState(0);
  const [error, setError] = useState<string | null>(null);
  // Why the latest read of the breakdown failed; the rows read before it are kept.
  const [rowsError, setRowsError] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const run = useRef(0);

  const keepRows = useCallback((interfaces: Awaited<ReturnType<typeof getInterfaceMetrics>>) => {
    if (interfaces.success && interfaces.data) {
      setRows(interfaces.data.records);
      setSkippedRows(interfaces.data.skipped);
      setRowsError(null);
    } else {
      setRowsError(interfaces.error?.message || BREAKDOWN_FAILED);
    }
  }, []);

  const load = useCallback(async () => {
    const mine = ++run.current;
    setIsLoading(true);
    const [metrics, interfaces] = await Promise.all([getMetrics(range), getInterfaceMetrics()]);
    if (mine !== run.current) return;
    if (metrics.success && metrics.data) {
      setSummary(metrics.data);
      setError(null);
    } else {
      setSummary(null);
      setError(metrics.error?.message || METRICS_FAILED);
    }
    keepRows(interfaces);
    setIsLoading(false);
  }, [range, keepRows]);

  /** Reads the breakdown alone again, after its own read failed. */
  const loadBreakdown = useCallback(async () => {
    const mine = run.current;
    setRowsError(null);
    const interfaces = await getInterfaceMetrics();
    if (mine === run.current) keepRows(interfaces);
  }, [keepRows]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    return () => {
      run.current += 1;
    };
  }, [load]);

  return { summary, rows, skippedRows, error, rowsError, isLoading, load, loadBreakdown };
}
