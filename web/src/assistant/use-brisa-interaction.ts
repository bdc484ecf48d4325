'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import type { AISettingsClient } from './ai-settings-client';
import { approvalPolicyFromSettings, type ApprovalPolicy } from './approval-policy';
import { brisaShellPreflights, type BrisaDataClass, type TopologyVerdict } from './topology-verdict';

export interface InteractionState {
  loading: boolean;
  interpretation?: TopologyVerdict;
  run?: TopologyVerdict;
  policy?: ApprovalPolicy;
  error?: string;
  refresh: () => void;
}

type InteractionData = Omit<InteractionState, 'refresh'>;

export const VERDICT_UNVERIFIED = 'The execution host could not verify Brisa capability.';

/** Wait before the n-th retry (from 0): 1, 2, 4, 8, 8, … seconds. */
export function verdictRetryDelay(attempt: number): number {
  return Math.min(1000 * 2 ** Math.min(attempt, 3), 10_000);
}

/**
 * Asks for both verdicts and the approval ceiling, and keeps asking with a
 * growing pause while neither verdict came back.
 */
export function useBrisaInteraction(
  client: AISettingsClient,
  product: string,
  dataClass: BrisaDataClass = 'D0',
): InteractionState {
  const [state, setState] = useState<InteractionData>({ loading: true });
  // Each round of requests is one value of `round`; a retry or a refresh starts the next.
  const [round, setRound] = useState(0);
  const attempt = useRef(0);

  useEffect(() => {
    let isCurrent = true;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const scheduleRetry = () => {
      const delay = verdictRetryDelay(attempt.current);
      attempt.current += 1;
      timer = setTimeout(() => setRound((value) => value + 1), delay);
    };
    const ask = async () => {
      setState((previous) => {
        const next: InteractionData = { ...previous, loading: true };
        delete next.error;
        return next;
      });
      try {
        const requests = brisaShellPreflights(product, dataClass);
        const [interpretation, runVerdict, settings] = await Promise.all([
          client.evaluateTopology(requests.interpretation),
          client.evaluateTopology(requests.run),
          client.getEffective(),
        ]);
        if (!isCurrent) return;
        const next: InteractionData = { loading: false };
        if (interpretation.success && interpretation.data) next.interpretation = interpretation.data;
        if (runVerdict.success && runVerdict.data) next.run = runVerdict.data;
        if (settings.success && settings.data) next.policy = approvalPolicyFromSettings(settings.data);
        const failed = [interpretation, runVerdict, settings].find((envelope) => !envelope.success);
        if (failed) next.error = failed.error?.message ?? 'Bridge request failed';
        setState(next);
        if (!next.interpretation && !next.run) scheduleRetry();
      } catch {
        if (!isCurrent) return;
        setState({ loading: false, error: VERDICT_UNVERIFIED });
        scheduleRetry();
      }
    };
    void ask();
    return () => {
      isCurrent = false;
      if (timer !== null) clearTimeout(timer);
    };
  }, [client, product, dataClass, round]);

  const refresh = useCallback(() => {
    attempt.current = 0;
    setRound((value) => value + 1);
  }, []);

  return { ...state, refresh };
}
