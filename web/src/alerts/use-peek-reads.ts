'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { getAlertCase, getAlertEvidence } from './alert-case-client';
import type { AlertCaseDetail, OccurrenceEvidence } from './alert-case-records';

/** One read of the peek: still waiting, answered, or failed with the reason to show. */
export type PeekRead<T> =
  { state: 'loading' } | { state: 'read'; value: T } | { state: 'failed'; reason: string };

const CASE_UNREAD = 'The Alert could not be read.';
const EVIDENCE_UNREAD = 'The evidence could not be read.';
const LOADING = { state: 'loading' } as const;

export interface PeekReads {
  detail: PeekRead<AlertCaseDetail>;
  /** The latest occurrence's evidence; null when the Bridge kept none for it. */
  evidence: PeekRead<OccurrenceEvidence | null>;
  /** Reads again what failed: the case (and then its evidence), or the evidence alone. */
  retry: () => void;
  /** Puts a case the peek read again after a write in place of the one it showed. */
  showDetail: (detail: AlertCaseDetail) => void;
}

/**
 * The case and its latest occurrence's evidence, read when the peek opens. A read that has
 * not answered is loading and one that failed says why, so neither shows as a case without
 * a finding or an occurrence without evidence. Answers that arrive after the peek closed,
 * or after a later read started, are dropped.
 */
export function usePeekReads(caseId: string): PeekReads {
  const [detail, setDetail] = useState<PeekRead<AlertCaseDetail>>(LOADING);
  const [evidence, setEvidence] = useState<PeekRead<OccurrenceEvidence | null>>(LOADING);
  const sequence = useRef(0);

  const readEvidence = useCallback(async (occurrenceId: string, mine: number) => {
    setEvidence(LOADING);
    const answer = await getAlertEvidence(occurrenceId);
    if (mine !== sequence.current) return;
    if (answer.success) setEvidence({ state: 'read', value: answer.data ?? null });
    // Only the Bridge can say that nothing was kept for the occurrence.
    else if (answer.error?.code === 'NOT_FOUND') setEvidence({ state: 'read', value: null });
    else setEvidence({ state: 'failed', reason: answer.error?.message || EVIDENCE_UNREAD });
  }, []);

  const readCase = useCallback(async () => {
    const mine = ++sequence.current;
    setDetail(LOADING);
    setEvidence(LOADING);
    const answer = await getAlertCase(caseId);
    if (mine !== sequence.current) return;
    if (!answer.success || !answer.data) {
      setDetail({ state: 'failed', reason: (!answer.success && answer.error?.message) || CASE_UNREAD });
      return;
    }
    setDetail({ state: 'read', value: answer.data });
    await readEvidence(answer.data.latestOccurrence.id, mine);
  }, [caseId, readEvidence]);

  useEffect(() => {
    // The first read starts as the peek opens; its answers land after this effect.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void readCase();
    return () => {
      sequence.current += 1;
    };
  }, [readCase]);

  const retry = useCallback(() => {
    if (detail.state === 'read' && evidence.state === 'failed') {
      void readEvidence(detail.value.latestOccurrence.id, ++sequence.current);
    } else if (detail.state === 'failed') {
      void readCase();
    }
  }, [detail, evidence.state, readCase, readEvidence]);

  const showDetail = useCallback((next: AlertCaseDetail) => setDetail({ state: 'read', value: next }), []);

  return { detail, evidence, retry, showDetail };
}
