import { useCallback, useRef, useState } from 'react';
import type { BridgeEnvelope, RecordList } from '@/client-core';

/**
 * One list of the case (its occurrences or its activity), read on its own so that a
 * read that fails or never answers costs only its own tab.
 */
export interface CaseList<T> {
  /** The records of the last good read; null until a read answered with them. */
  records: T[] | null;
  /** How many records of that read could not be read and are left out. */
  skipped: number;
  isLoading: boolean;
  /** Why the latest read failed; null when it did not. */
  error: string | null;
  /** When the records held were read; null until they were. */
  readAt: number | null;
}

// A list before its first read has answered.
export const UNREAD_LIST: CaseList<never> = {
  records: null,
  skipped: 0,
  isLoading: true,
  error: null,
  readAt: null,
};

/**
 * The list after a read's answer. A failed read keeps the records already held and says
 * why; so does a success that carries no list, or a list none of whose records can be
 * read, since neither says anything true about the records.
 */
export function settleList<T>(
  list: CaseList<T>,
  answer: BridgeEnvelope<RecordList<T>>,
  noun: { list: string; records: string },
): CaseList<T> {
  let error: string;
  if (answer.success && answer.data) {
    const { records, skipped } = answer.data;
    if (records.length > 0 || skipped === 0) {
      return { records, skipped, isLoading: false, error: null, readAt: Date.now() };
    }
    error = `None of the ${skipped} ${noun.records} the Bridge sent could be read.`;
  } else {
    error = answer.success
      ? `The Bridge answered without the ${noun.list}.`
      : answer.error?.message || `The ${noun.list} could not be read.`;
  }
  return { ...list, isLoading: false, error };
}

export const OCCURRENCE_NOUNS = { list: 'occurrences', records: 'occurrences' };
export const ACTIVITY_NOUNS = { list: 'activity', records: 'activity entries' };

/**
 * One list of the case and the read that fills it. Each read takes the next number, so
 * only the latest answer is applied and a read that never answers holds back nothing but
 * itself.
 */
export function useCaseList<T>(
  read: () => Promise<BridgeEnvelope<RecordList<T>>>,
  noun: { list: string; records: string },
): [CaseList<T>, () => Promise<void>] {
  const [list, setList] = useState<CaseList<T>>(UNREAD_LIST);
  const sequence = useRef(0);
  const reload = useCallback(async () => {
    const mine = ++sequence.current;
    setList((held) => ({ ...held, isLoading: true }));
    const answer = await read();
    if (mine !== sequence.current) return;
    setList((held) => settleList(held, answer, noun));
  }, [read, noun]);
  return [list, reload];
}
