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

/** The metrics of one range; the latest started load wins. */
export function useMetrics(range: TimeRange) {
  const [summary, setSummary] = useState<MetricsSummary | null>(null);
  const [rows, setRows] = useState<InterfaceMetrics[]>([]);
  // How many interfaces could not be read and were left out of the breakdown.
  const [skippedRows, setSkippedRows] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const run = useRef(0);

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
    if (interfaces.success && interfaces.data) {
      setRows(interfaces.data.records);
      setSkippedRows(interfaces.data.skipped);
    }
    setIsLoading(false);
  }, [range]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    return () => {
      run.current += 1;
    };
  }, [load]);

  return { summary, rows, skippedRows, error, isLoading, load };
}
