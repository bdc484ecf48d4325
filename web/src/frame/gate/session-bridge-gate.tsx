'use client';

import { useEffect, type ReactNode } from 'react';
import { usePathname, useRouter } from 'next/navigation';
import {
  captureBridgeDiagnostics,
  collectBridgeDiagnostics,
  shellInvokeCommand,
  type SessionStatus,
} from '@/client-core';
import { ErrorState, SkeletonCard } from '@/design-system';
import { BridgeOffline } from './bridge-offline';
import { SignInScreen } from './sign-in-screen';
import { DEFAULT_BRIDGE_PORT, useBridgeLinkStatus } from './use-bridge-link-status';

export const GATE_OFFLINE_DESCRIPTION =
  'Norv monitors connected channels through the local Bridge service. Start the Bridge or verify its connection settings to continue.';

const UNGATED_ROUTES = ['/settings', '/sign-in'];

/** True for the routes the gate always lets through, and the paths below them. */
export function isUngatedPath(pathname: string): boolean {
  return UNGATED_ROUTES.some((route) => pathname === route || pathname.startsWith(`${route}/`));
}

export type GateOutcome = 'page' | 'loading' | 'session-error' | 'sign-in' | 'offline';

export interface SessionBridgeGateProps {
  session: SessionStatus;
  /** Reads the session again after a failed read. */
  onRetrySession?: () => void;
  children: ReactNode;
}

/** Marks the document once the first screen (not the loading placeholder) is on screen. */
function useMarkReady(outcome: GateOutcome): void {
  useEffect(() => {
    if (outcome !== 'loading') document.body.dataset.ready = 'true';
  }, [outcome]);
}

/** Decides what the page area shows: the page, a placeholder, the sign-in or the offline screen. */
export function SessionBridgeGate({ session, onRetrySession, children }: SessionBridgeGateProps) {
  const pathname = usePathname() ?? '/';
  const router = useRouter();
  const { bridgeStatus, retry } = useBridgeLinkStatus();

  let outcome: GateOutcome;
  if (isUngatedPath(pathname)) outcome = 'page';
  else if (session.status === 'loading') outcome = 'loading';
  else if (session.status === 'error') outcome = 'session-error';
  else if (session.status === 'signed-out') outcome = 'sign-in';
  else outcome = bridgeStatus === 'offline' ? 'offline' : 'page';
  useMarkReady(outcome);

  const handleStart = async () => {
    if (await shellInvokeCommand('retry_bridge')) await retry();
  };
  const handleCopyDiagnostics = () => {
    const report = collectBridgeDiagnostics({
      app: 'norv',
      connectivity: bridgeStatus === 'degraded' ? 'offline' : bridgeStatus,
      port: DEFAULT_BRIDGE_PORT,
    });
    void captureBridgeDiagnostics(report);
  };

  switch (outcome) {
    case 'page':
      return <>{children}</>;
    case 'loading':
      return (
        <div
          data-testid="gate-loading"
          className="grid grid-cols-1 gap-4 p-desktop-lg sm:grid-cols-2 xl:grid-cols-4"
        >
          {[0, 1, 2, 3].map((index) => (
            <SkeletonCard key={index} lines={2} />
          ))}
        </div>
      );
    case 'session-error':
      // A failed read of the sign-in is not a Bridge fault: offer to read it again.
      return (
        <ErrorState
          className="min-h-[50vh]"
          title="Couldn’t read your sign-in"
          description={session.status === 'error' ? session.message : undefined}
          onRetry={onRetrySession}
        />
      );
    case 'sign-in':
      return <SignInScreen />;
    case 'offline':
      return (
        <BridgeOffline
          appName="Norv"
          description={GATE_OFFLINE_DESCRIPTION}
          port={DEFAULT_BRIDGE_PORT}
          onStartBridge={() => void handleStart()}
          onRetry={() => void handleStart()}
          onOpenSettings={() => router.push('/settings')}
          onCopyDiagnostics={handleCopyDiagnostics}
        />
      );
  }
}
