'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  acknowledgeAlertCase,
  addAlertNote,
  assignAlertCase,
  getAlertActivity,
  getAlertCase,
  getAlertEvidence,
  getAlertOccurrences,
  getAlertWorkspaceMembers,
  resolveAlertCase,
  revealAlertEvidence,
  setAlertStatus,
  silenceAlertCase,
} from './alert-case-client';
import {
  LOCAL_WORKSPACE,
  RESOLUTION_CODE_OTHER,
  type AlertActivityEntry,
  type AlertCase,
  type AlertCaseDetail,
  type AlertOccurrence,
  type OccurrenceEvidence,
} from './alert-case-records';
import type { BridgeEnvelope } from '@/client-core';
import { useWriteGuard } from '@/design-system';
import { ACTIVITY_NOUNS, OCCURRENCE_NOUNS, useCaseList, type CaseList } from './case-list';

export type { CaseList } from './case-list';

export type PromptKind = 'note' | 'silence' | 'resolve';

export interface PendingPrompt {
  kind: PromptKind;
  text: string;
  error: string | null;
}

export interface AlertWorkspace {
  detail: AlertCaseDetail | null;
  occurrences: CaseList<AlertOccurrence>;
  activity: CaseList<AlertActivityEntry>;
  currentOccurrence: AlertOccurrence | null;
  evidence: OccurrenceEvidence | null;
  /** True while the current occurrence's evidence is being read. */
  isEvidenceLoading: boolean;
  /** Why the current occurrence's evidence could not be read; null when it was, or when the Bridge kept none. */
  evidenceError: string | null;
  /** True until the case itself has answered; the lists and the evidence load on their own. */
  isLoading: boolean;
  /** Why the case could not be read, when the Bridge did not say it has no such case. */
  caseError: string | null;
  /** Reads the case again from the start. */
  reload: () => void;
  isBusy: boolean;
  /** The write that runs now ("acknowledge", "status", "assign", ...), or null. */
  busyAction: string | null;
  actionError: string | null;
  revealError: string | null;
  prompt: PendingPrompt | null;
  chooseOccurrence: (id: string) => void;
  acknowledge: () => void;
  toggleInvestigating: () => void;
  toggleAssignment: () => void;
  openPrompt: (kind: PromptKind) => void;
  closePrompt: (text: string | null) => void;
  reveal: () => void;
  /** Reads the current occurrence's evidence again. */
  retryEvidence: () => void;
  /** Reads the occurrences again, and only them. */
  retryOccurrences: () => void;
  /** Reads the activity again, and only it. */
  retryActivity: () => void;
}

const EVIDENCE_UNREAD = 'The evidence could not be read.';

/**
 * The evidence of an answer, or why it could not be read. Only the Bridge can say that
 * nothing was kept: an answer without evidence, or its "not found".
 */
function evidenceOf(answer: BridgeEnvelope<OccurrenceEvidence>): {
  evidence: OccurrenceEvidence | null;
  error: string | null;
} {
  if (answer.success) return { evidence: answer.data ?? null, error: null };
  if (answer.error?.code === 'NOT_FOUND') return { evidence: null, error: null };
  return { evidence: null, error: answer.error?.message || EVIDENCE_UNREAD };
}

const CASE_WRITE = 'case';

const FALLBACK: Record<string, string> = {
  acknowledge: 'The Alert could not be acknowledged.',
  status: 'The status could not be changed.',
  assign: 'The owner could not be changed.',
  note: 'The note could not be added.',
  silence: 'The Alert could not be silenced.',
  resolve: 'The Alert could not be resolved.',
  reveal: 'The evidence could not be revealed.',
};

/**
 * One alert case with its occurrences, activity and the current occurrence's
 * evidence, and the versioned writes on it. A refused write says why, reads the
 * case again so the next press carries its new version, and never retries.
 */
export function useAlertWorkspace(caseId: string): AlertWorkspace {
  const [detail, setDetail] = useState<AlertCaseDetail | null>(null);
  const [occurrences, readOccurrences] = useCaseList<AlertOccurrence>(
    useCallback(() => getAlertOccurrences(caseId), [caseId]),
    OCCURRENCE_NOUNS,
  );
  const [activity, readActivity] = useCaseList<AlertActivityEntry>(
    useCallback(() => getAlertActivity(caseId), [caseId]),
    ACTIVITY_NOUNS,
  );
  const [currentId, setCurrentId] = useState<string | null>(null);
  const [evidence, setEvidence] = useState<OccurrenceEvidence | null>(null);
  const [isEvidenceLoading, setIsEvidenceLoading] = useState(true);
  const [evidenceError, setEvidenceError] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const [caseError, setCaseError] = useState<string | null>(null);
  // Every write of the case carries its version, so one runs at a time: a second press
  // (of any action) would send the same version again and be refused as stale.
  const writes = useWriteGuard();
  const busyAction = writes.busyAs(CASE_WRITE);
  const [actionError, setActionError] = useState<string | null>(null);
  const [revealError, setRevealError] = useState<string | null>(null);
  const [prompt, setPrompt] = useState<PendingPrompt | null>(null);
  const currentRef = useRef<string | null>(null);
  // One sequence per read, so that only the latest answer of each is applied and a
  // read that never answers holds back nothing but itself.
  const caseSequence = useRef(0);
  const evidenceSequence = useRef(0);

  const readEvidence = useCallback(async (occurrenceId: string) => {
    const mine = ++evidenceSequence.current;
    setIsEvidenceLoading(true);
    setEvidenceError(null);
    const read = evidenceOf(await getAlertEvidence(occurrenceId));
    // A choice of another occurrence, or a reveal, meanwhile has its own evidence.
    if (mine !== evidenceSequence.current) return;
    setEvidence(read.evidence);
    setEvidenceError(read.error);
    setRevealError(null);
    setIsEvidenceLoading(false);
  }, []);

  const readCase = useCallback(
    async (chosen: string | null, withEvidence: boolean) => {
      const mine = ++caseSequence.current;
      const answer = await getAlertCase(caseId);
      if (mine !== caseSequence.current) return;
      if (answer.success && answer.data) {
        const read = answer.data;
        const occurrenceId = chosen ?? read.latestOccurrence.id;
        setCaseError(null);
        setDetail(read);
        currentRef.current = occurrenceId;
        setCurrentId(occurrenceId);
        if (withEvidence) void readEvidence(occurrenceId);
      } else if (answer.success) {
        // A success that carries no case says nothing of whether the case exists.
        setCaseError('The Bridge answered without the Alert.');
      } else {
        // Only the Bridge's "not found" means there is no such case; any other failure
        // leaves the case unknown.
        setCaseError(
          answer.error?.code === 'NOT_FOUND' ? null : answer.error?.message || 'The Alert could not be read.',
        );
      }
      setIsLoading(false);
    },
    [caseId, readEvidence],
  );

  /**
   * Reads the case, occurrences and activity, each on its own; the evidence too, once the
   * case names the occurrence, unless it is to be kept. Resolves when the case has
   * answered, since the writes wait for its new version only; the lists land when they do.
   */
  const load = useCallback(
    async (chosen: string | null, withEvidence: boolean) => {
      void readOccurrences();
      void readActivity();
      await readCase(chosen, withEvidence);
    },
    [readCase, readOccurrences, readActivity],
  );

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- reads the Bridge, an outside system
    void load(null, true);
  }, [load]);

  const version = detail?.alert.version;

  /**
   * Runs one write of the case; on refusal shows the Bridge's message, reads the case
   * again and answers the message. The actions stay busy until the case is read again,
   * so the next press carries the new version.
   */
  const send = async <T>(
    action: string,
    request: () => Promise<BridgeEnvelope<T>>,
    onDone: (data: T | undefined) => Promise<void> | void,
  ): Promise<string | null> => {
    const answer = await request();
    if (answer.success) {
      setActionError(null);
      await onDone(answer.data);
      return null;
    }
    const message = answer.error?.message || FALLBACK[action] || 'The change was refused.';
    await load(currentRef.current, false);
    setActionError(message);
    return message;
  };

  /** One write from press to answer; a press while another write runs does nothing. */
  const write = async <T>(
    action: string,
    request: () => Promise<BridgeEnvelope<T>>,
    onDone: (data: T | undefined) => Promise<void> | void,
  ): Promise<string | null> =>
    (await writes.run(() => send(action, request, onDone), CASE_WRITE, action)) ?? null;

  const replaceCase = (updated: AlertCase | undefined) => {
    if (updated) setDetail((current) => (current ? { ...current, alert: updated } : current));
  };

  const acknowledge = () => {
    if (!detail) return;
    void write('acknowledge', () => acknowledgeAlertCase(detail.alert.id, version), replaceCase);
  };

  const toggleInvestigating = () => {
    if (!detail) return;
    const next = detail.alert.status === 'Investigating' ? 'Open' : 'Investigating';
    void write('status', () => setAlertStatus(detail.alert.id, next, version), replaceCase);
  };

  const toggleAssignment = async () => {
    if (!detail) return;
    // The members read is part of the press: the button is busy from the click on.
    await writes.run(() => assign(detail), CASE_WRITE, 'assign');
  };

  const assign = async (shown: AlertCaseDetail) => {
    const members = await getAlertWorkspaceMembers(shown.alert.workspaceId || LOCAL_WORKSPACE);
    const first = members.success ? members.data?.[0] : undefined;
    if (!first) {
      setActionError(
        members.success
          ? 'This workspace has no member to assign, so the owner was not changed.'
          : `The workspace members could not be read, so the owner was not changed: ${
              members.error?.message || 'no reason was given'
            }`,
      );
      return;
    }
    const member = shown.alert.assignee ? null : first;
    await send('assign', () => assignAlertCase(shown.alert.id, member, version), replaceCase);
  };

  const closePrompt = async (text: string | null) => {
    const pending = prompt;
    setPrompt(null);
    if (!pending || text === null || !detail) return;
    const id = detail.alert.id;
    let refusal: string | null;
    if (pending.kind === 'note') {
      refusal = await write(
        'note',
        () => addAlertNote(id, text, version),
        () => load(currentRef.current, false),
      );
    } else if (pending.kind === 'silence') {
      const expiresAt = new Date(Date.now() + 3_600_000).toISOString();
      refusal = await write(
        'silence',
        () => silenceAlertCase(id, text, expiresAt, version),
        () => load(currentRef.current, false),
      );
    } else {
      refusal = await write(
        'resolve',
        () => resolveAlertCase(id, RESOLUTION_CODE_OTHER, text, version),
        async (data) => {
          replaceCase(data);
          await load(currentRef.current, false);
        },
      );
    }
    // A refused text is not lost: its dialog opens again with it.
    if (refusal !== null) setPrompt({ kind: pending.kind, text, error: refusal });
  };

  const reveal = async () => {
    if (!detail || !evidence) return;
    await writes.run(() => revealShown(evidence.occurrenceId), CASE_WRITE, 'reveal');
  };

  const revealShown = async (occurrenceId: string) => {
    const answer = await revealAlertEvidence(occurrenceId, version);
    if (answer.success && answer.data && currentRef.current === occurrenceId) {
      // A plain read of the evidence still under way would bring the masked text back.
      evidenceSequence.current += 1;
      setIsEvidenceLoading(false);
      setEvidenceError(null);
      setRevealError(null);
      setEvidence(answer.data);
    } else if (!answer.success) {
      setRevealError(answer.error?.message || FALLBACK.reveal || null);
    }
    // The reveal is a recorded change of the case: read it and its activity again,
    // keeping the revealed text on screen.
    await load(currentRef.current, false);
  };

  // The evidence of the chosen occurrence is read at once, beside the case and its lists.
  const chooseOccurrence = (id: string) => {
    currentRef.current = id;
    setCurrentId(id);
    setEvidence(null);
    void readEvidence(id);
    void load(id, false);
  };

  const retryEvidence = () => {
    const occurrenceId = currentRef.current;
    if (occurrenceId !== null) void readEvidence(occurrenceId);
  };

  const currentOccurrence =
    occurrences.records?.find((occurrence) => occurrence.id === currentId) ??
    detail?.latestOccurrence ??
    null;

  return {
    detail,
    occurrences,
    activity,
    currentOccurrence,
    evidence,
    isEvidenceLoading,
    evidenceError,
    isLoading,
    caseError,
    reload: () => {
      setIsLoading(true);
      void load(currentRef.current, true);
    },
    isBusy: busyAction !== null,
    busyAction,
    actionError,
    revealError,
    prompt,
    chooseOccurrence,
    acknowledge,
    toggleInvestigating,
    toggleAssignment: () => void toggleAssignment(),
    openPrompt: (kind) => setPrompt({ kind, text: '', error: null }),
    closePrompt: (text) => void closePrompt(text),
    reveal: () => void reveal(),
    retryEvidence,
    retryOccurrences: () => void readOccurrences(),
    retryActivity: () => void readActivity(),
  };
}
