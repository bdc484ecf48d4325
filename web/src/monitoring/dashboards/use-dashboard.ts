'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { getDashboardData, type DashboardAnswer, type TimeRange } from '@/client-core';

export interface DashboardLoadFailure {
  range: TimeRange;
  message: string;
}

/**
 * One dashboard document for the chosen range. A failed load keeps the last
 * document and says which range that document shows; the latest started load wins.
 */
export function useDashboard(template: string) {
  const [range, setRange] = useState<TimeRange>('24h');
  const [document, setDocument] = useState<{ data: DashboardAnswer; range: TimeRange } | null>(null);
  const [failure, setFailure] = useState<DashboardLoadFailure | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const run = useRef(0);

  const load = useCallback(async () => {
    const mine = ++run.current;
    setIsLoading(true);
    const answer = await getDashboardData(template, range);
    if (mine !== run.current) return;
    if (answer.success && answer.data) {
      setDocument({ data: answer.data, range });
      setFailure(null);
    } else {
      setFailure({ range, message: answer.error?.message || 'The dashboard could not be loaded.' });
    }
    setIsLoading(false);
  }, [template, range]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    return () => {
      run.current += 1;
    };
  }, [load]);

  return { range, setRange, document, failure, isLoading, load };
}
