'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  __resetBridgeConnectionCache,
  noteBridgeLink,
  probeBridge,
  resetConnection,
  resolveBridgeConnection,
  startConnection,
  useNorvStore,
  type BridgeConnection,
} from '@/client-core';
import { repeatWhileVisible } from '../shell/repeat-while-visible';

export type BridgeLinkStatus = 'connecting' | 'online' | 'degraded' | 'offline';

export const BRIDGE_PROBE_INTERVAL_MS = 5000;
/** The default sidecar port; shown to the user and put in the diagnostics report. */
export const DEFAULT_BRIDGE_PORT = 5100;

export interface BridgeLinkResult {
  bridgeStatus: BridgeLinkStatus;
  retry: () => Promise<void>;
  port: number;
  connectionMode: BridgeConnection['mode'] | null;
}

/**
 * Probes the Bridge at once and every five seconds while the window can be seen,
 * and combines the answer with the hub's state. The latest started probe or retry wins; results that arrive
 * after unmount are dropped.
 */
export function useBridgeLinkStatus(): BridgeLinkResult {
  const connected = useNorvStore((state) => state.connected);
  const [bridgeStatus, setBridgeStatus] = useState<BridgeLinkStatus>('connecting');
  const [connectionMode, setConnectionMode] = useState<BridgeConnection['mode'] | null>(null);
  const sequence = useRef(0);
  const mounted = useRef(false);
  const lastReachable = useRef(false);

  useEffect(() => {
    mounted.current = true;
    void resolveBridgeConnection().then((connection) => {
      if (mounted.current) setConnectionMode(connection.mode);
    });
    return () => {
      mounted.current = false;
    };
  }, []);

  // Runs again whenever the hub flag changes: the status follows the new flag at
  // once, and the cycle restarts with an immediate probe.
  useEffect(() => {
    if (lastReachable.current) setBridgeStatus(connected ? 'online' : 'degraded');
    const probe = () => {
      const ticket = ++sequence.current;
      void probeBridge().then((reachable) => {
        noteBridgeLink(reachable);
        if (!mounted.current || ticket !== sequence.current) return;
        lastReachable.current = reachable;
        setBridgeStatus(reachable ? (useNorvStore.getState().connected ? 'online' : 'degraded') : 'offline');
      });
    };
    // While the window is hidden nobody sees what the probes decide, and the shell's own
    // health monitor keeps the tray true meanwhile; the cycle waits, and starts again
    // with an immediate probe when the window shows.
    probe();
    return repeatWhileVisible(probe, BRIDGE_PROBE_INTERVAL_MS);
  }, [connected]);

  const retry = useCallback(async () => {
    if (mounted.current) setBridgeStatus('connecting');
    const ticket = ++sequence.current;
    const isCurrent = () => mounted.current && ticket === sequence.current;
    try {
      await resetConnection();
    } catch {
      // A hub that cannot be reset is rebuilt by the start below.
    }
    __resetBridgeConnectionCache();
    const connection = await resolveBridgeConnection();
    if (isCurrent()) setConnectionMode(connection.mode);
    const reachable = await probeBridge();
    noteBridgeLink(reachable);
    if (!isCurrent()) return;
    lastReachable.current = reachable;
    const { setConnected } = useNorvStore.getState();
    if (!reachable) {
      setConnected(false);
      setBridgeStatus('offline');
      return;
    }
    try {
      await startConnection();
      if (!isCurrent()) return;
      setConnected(true);
      setBridgeStatus('online');
    } catch {
      if (!isCurrent()) return;
      setConnected(false);
      setBridgeStatus('degraded');
    }
  }, []);

  return { bridgeStatus, retry, port: DEFAULT_BRIDGE_PORT, connectionMode };
}
