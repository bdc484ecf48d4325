'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import type { BridgeEnvelope, EnvelopeError } from './bridge-envelope';

export interface BridgeCallState<T> {
  data: T | null;
  loading: boolean;
  error: EnvelopeError | null;
  refetch: () => Promise<void>;
}

const UNEXPECTED: BridgeEnvelope<never> = {
  success: false,
  error: { code: 'UNEXPECTED_ERROR', message: 'Bridge request failed unexpectedly' },
};

const FAILED: EnvelopeError = { code: 'UNKNOWN_ERROR', message: 'Bridge request failed' };

/**
 * Runs one Bridge call on mount and whenever `call` changes identity, keeping
 * only the latest run's result. A failure keeps the data of the last success.
 */
export function useBridgeCall<T>(call: () => Promise<BridgeEnvelope<T>>): BridgeCallState<T> {
  const [data, setData] = useState<T | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<EnvelopeError | null>(null);
  const runCounter = useRef(0);
  const isMounted = useRef(true);

  const run = useCallback(async () => {
    const runId = ++runCounter.current;
    setLoading(true);
    setError(null);
    let envelope: BridgeEnvelope<T>;
    try {
      envelope = await call();
    } catch {
      envelope = UNEXPECTED;
    }
    if (runId !== runCounter.current || !isMounted.current) return;
    if (envelope.success) setData(envelope.data ?? null);
    else setError(envelope.error ?? FAILED);
    setLoading(false);
  }, [call]);

  useEffect(() => {
    isMounted.current = true;
    // Each run marks itself as loading before it asks the Bridge, so a changed
    // call shows its loading state at once instead of the previous call's result.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void run();
    return () => {
      isMounted.current = false;
    };
  }, [run]);

  return { data, loading, error, refetch: run };
}
