'use client';

import { useCallback, useEffect, useRef } from 'react';
import { usePathname } from 'next/navigation';
import {
  norvAmbientWatcher,
  setNorvAmbientOnboardingActive,
  useNorvSuggestionStore,
  type AmbientBoundary,
} from '@/assistant';
import {
  getReviewItems,
  onSessionEnd,
  useNorvStore,
  type BridgeEnvelope,
  type RecordList,
  type ReviewItem,
} from '@/client-core';

export interface AmbientBoundaryWatcherProps {
  isOnboardingActive: boolean;
}

async function readReviewItems(): Promise<BridgeEnvelope<RecordList<ReviewItem>>> {
  try {
    return await getReviewItems();
  } catch {
    return { success: false };
  }
}

/**
 * Lets the ambient rules look at the stores when the user arrives: at start,
 * after each change of route and on return to the window. Renders nothing.
 */
export function AmbientBoundaryWatcher({ isOnboardingActive }: AmbientBoundaryWatcherProps) {
  const pathname = usePathname();
  const lastPathname = useRef(pathname);
  // Each evaluation waits for the review queue; only the latest one started
  // may write its answer, so an old read cannot replace newer items or
  // overwrite the suggestions of a later boundary.
  const latestEvaluation = useRef(0);
  const isMounted = useRef(false);

  const evaluate = useCallback(async (boundary: AmbientBoundary) => {
    latestEvaluation.current += 1;
    const evaluation = latestEvaluation.current;
    const answer = await readReviewItems();
    if (!isMounted.current || evaluation !== latestEvaluation.current) return;
    // A failed read keeps the review items the store already has.
    if (answer.success && answer.data) useNorvStore.getState().setReviewItems(answer.data.records);
    useNorvSuggestionStore.getState().clearVisible();
    const { reviewItems, alerts, deviations } = useNorvStore.getState();
    norvAmbientWatcher.evaluateBoundary(boundary, {
      nowMs: Date.now(),
      reviewQueue: reviewItems,
      alerts,
      deviations,
    });
  }, []);

  // An evaluation still reading when the session ends belongs to it: its answer is dropped.
  useEffect(
    () =>
      onSessionEnd(() => {
        latestEvaluation.current += 1;
      }),
    [],
  );

  useEffect(() => {
    setNorvAmbientOnboardingActive(isOnboardingActive);
  }, [isOnboardingActive]);

  useEffect(() => {
    isMounted.current = true;
    void evaluate('app-start');
    return () => {
      isMounted.current = false;
    };
  }, [evaluate]);

  useEffect(() => {
    if (lastPathname.current === pathname) return;
    lastPathname.current = pathname;
    void evaluate('route-change');
  }, [pathname, evaluate]);

  useEffect(() => {
    const handleFocus = () => void evaluate('focus-regain');
    const handleVisibility = () => {
      if (document.visibilityState === 'visible') void evaluate('focus-regain');
    };
    window.addEventListener('focus', handleFocus);
    document.addEventListener('visibilitychange', handleVisibility);
    return () => {
      window.removeEventListener('focus', handleFocus);
      document.removeEventListener('visibilitychange', handleVisibility);
    };
  }, [evaluate]);

  return null;
}
