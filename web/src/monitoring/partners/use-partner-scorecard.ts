'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  getPartnerMetrics,
  getPartnerScorecard,
  type PartnerMetrics,
  type PartnerScorecard,
} from '@/client-core';

const SCORECARD_FAILED = 'Could not reach the partner metrics.';
const PART_FAILED = 'The Bridge did not return this part of the scorecard.';

const failure = (answer: { success: boolean; error?: { message: string } }) =>
  answer.success ? null : answer.error?.message || PART_FAILED;

/** Reads a partner's metrics and scorecard together; an error only when both fail. */
export function usePartnerScorecard(partnerId: string | null) {
  const [metrics, setMetrics] = useState<PartnerMetrics | null>(null);
  const [scorecard, setScorecard] = useState<PartnerScorecard | null>(null);
  const [error, setError] = useState<string | null>(null);
  // Why each read failed, so the part that did answer can stand beside the other's failure.
  const [metricsError, setMetricsError] = useState<string | null>(null);
  const [scorecardError, setScorecardError] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const run = useRef(0);

  const load = useCallback(async () => {
    if (!partnerId) return;
    const mine = ++run.current;
    setIsLoading(true);
    setError(null);
    const [metricsAnswer, scorecardAnswer] = await Promise.all([
      getPartnerMetrics(partnerId),
      getPartnerScorecard(partnerId),
    ]);
    if (mine !== run.current) return;
    const keptMetrics = metricsAnswer.success ? (metricsAnswer.data ?? null) : null;
    const keptScorecard = scorecardAnswer.success ? (scorecardAnswer.data ?? null) : null;
    setMetrics(keptMetrics);
    setScorecard(keptScorecard);
    setMetricsError(failure(metricsAnswer));
    setScorecardError(failure(scorecardAnswer));
    const hasSomething = (keptMetrics?.totalMessages ?? 0) > 0 || (keptScorecard?.interfaces.length ?? 0) > 0;
    if (!metricsAnswer.success && !scorecardAnswer.success) {
      setError(metricsAnswer.error?.message || scorecardAnswer.error?.message || SCORECARD_FAILED);
    } else if (!hasSomething && (!metricsAnswer.success || !scorecardAnswer.success)) {
      // One read failed and the other had nothing to show: that is a failure, not an idle partner.
      const failed = metricsAnswer.success ? scorecardAnswer : metricsAnswer;
      setError(failed.error?.message || SCORECARD_FAILED);
    }
    setIsLoading(false);
  }, [partnerId]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    return () => {
      run.current += 1;
    };
  }, [load]);

  /** Reads the totals alone again, after their own read failed. */
  const loadMetrics = useCallback(async () => {
    if (!partnerId) return;
    const mine = run.current;
    setMetricsError(null);
    const answer = await getPartnerMetrics(partnerId);
    if (mine !== run.current) return;
    setMetrics(answer.success ? (answer.data ?? null) : null);
    setMetricsError(failure(answer));
  }, [partnerId]);

  /** Reads the scorecard alone again, after its own read failed. */
  const loadScorecard = useCallback(async () => {
    if (!partnerId) return;
    const mine = run.current;
    setScorecardError(null);
    const answer = await getPartnerScorecard(partnerId);
    if (mine !== run.current) return;
    setScorecard(answer.success ? (answer.data ?? null) : null);
    setScorecardError(failure(answer));
  }, [partnerId]);

  return {
    metrics,
    scorecard,
    error,
    metricsError,
    scorecardError,
    isLoading: Boolean(partnerId) && isLoading,
    load,
    loadMetrics,
    loadScorecard,
  };
}
