'use client';

import { Fragment, useEffect, useRef, useState, type ReactNode } from 'react';
import { usePathname } from 'next/navigation';
import {
  forgetSessionData,
  holdsUnsavedWork,
  isInShell,
  kvStore,
  onNorvEvent,
  sessionAccount,
  startConnection,
  stopConnection,
  useAlertFeedStatus,
  useKvHydrated,
  useNorvStore,
  type AlertItem,
} from '@/client-core';
import { prefetchInterfaces } from '../fleet';
import { SessionBridgeGate, useReloadableSession } from '../gate';
import { OnboardingProvider } from '../onboarding/onboarding-provider';
import { AnnouncementBar } from '../shell/announcement-bar';
import { useCopilotUiStore } from '@/assistant';
import { batchPerFrame } from './frame-batch';
import { NorvFrame } from './norv-frame';

export const COPILOT_OPEN_KEY = 'corvane:norv:copilot-open';

// The component and frame galleries the browser checks drive (built only into their test
// export) and the chart benchmark's page; they render on their own, without the frame, the
// gate or any Bridge traffic.
const BARE_ROUTES = ['/design-kit', '/frame-kit', '/chart-kit'];

/**
 * Runs the realtime hub while an account is signed in inside the shell (`account` null when
 * none is); another account gets a connection of its own.
 */
export function useRealtimeFeed(account: string | null): void {
  useEffect(() => {
    if (account === null || !isInShell()) return;
    let isCurrent = true;
    const { setConnected, addAlerts } = useNorvStore.getState();
    // One store update a frame however fast alerts come, so a burst leaves the page time
    // to probe the Bridge and show what became of it.
    // Alerts coming through show the Bridge answering: a feed failure the live tail shows
    // is read again, so that it does not stand above alerts that came after it.
    const hubAlerts = batchPerFrame<AlertItem>((alerts) => {
      addAlerts(alerts);
      useAlertFeedStatus.getState().bridgeAnswered();
    });
    const unsubscribe = onNorvEvent((event) => {
      if (event.type === 'new_alert') hubAlerts.push(event.alert);
    });
    startConnection().then(
      () => {
        if (!isCurrent) return;
        setConnected(true);
        useAlertFeedStatus.getState().bridgeAnswered();
      },
      () => {
        if (isCurrent) setConnected(false);
      },
    );
    return () => {
      isCurrent = false;
      unsubscribe();
      // What came in for the session that ended is not wanted after it.
      hubAlerts.cancel();
      void stopConnection().catch(() => undefined);
      setConnected(false);
    };
  }, [account]);
}

/**
 * Drops what the Bridge sent for a session when it ends: on sign-out, and when another
 * account signs in over it. A status not yet known (loading, a failed read) changes nothing.
 * Answers a number that changes with each ended session, for remounting what showed it;
 * it stays the same while the page holds unsaved work. The user's own sign-out asked that
 * page first and dropped the work, so only an end without the user's doing (an expired
 * session, another account's sign-in link) finds it, and the work, which is the device's
 * (the settings), stays on screen.
 */
export function useSessionDataScope(account: string | null | undefined): number {
  const current = useRef<string | null>(null);
  const [ended, setEnded] = useState(0);
  useEffect(() => {
    if (account === undefined || account === current.current) return;
    const previous = current.current;
    current.current = account;
    if (previous === null) return;
    const isPageKept = holdsUnsavedWork();
    forgetSessionData();
    setEnded((count) => (isPageKept ? count : count + 1));
  }, [account]);
  return ended;
}

/** Restores the assistant pane's open state, then writes each later change. */
export function useAssistantPanePersistence(isHydrated: boolean): void {
  const open = useCopilotUiStore((state) => state.open);
  const restored = useRef(false);
  const lastWritten = useRef<boolean | null>(null);

  useEffect(() => {
    if (!isHydrated || restored.current) return;
    restored.current = true;
    const stored = kvStore.getJSON(COPILOT_OPEN_KEY);
    const isOpen =
      typeof stored === 'object' && stored !== null && (stored as { open?: unknown }).open === true;
    lastWritten.current = isOpen;
    if (isOpen) useCopilotUiStore.getState().setOpen(true);
  }, [isHydrated]);

  useEffect(() => {
    if (!restored.current) return;
    // The render that restored the pane still carries the old flag; the store has the new one.
    const current = useCopilotUiStore.getState().open;
    if (lastWritten.current === current) return;
    lastWritten.current = current;
    kvStore.set(COPILOT_OPEN_KEY, { open: current });
  }, [open]);
}

/** The client root of every route: the frame, the realtime feed and the gate around the page. */
export function NorvAppShell({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? '/';
  const { isHydrated, loadError } = useKvHydrated();
  const { session, reload } = useReloadableSession();

  useEffect(() => {
    void kvStore.hydrate();
    // The fleet overview is the start page; its list is asked for alongside the start-up checks.
    if (pathname === '/' && isInShell()) prefetchInterfaces();
    // Only the route the page started on counts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const account = sessionAccount(session);
  // The ended session's data goes before the next account's hub starts.
  const endedSessions = useSessionDataScope(account);
  useRealtimeFeed(account ?? null);
  useAssistantPanePersistence(isHydrated);

  if (BARE_ROUTES.includes(pathname)) return <>{children}</>;
  // Screens read their preferences from the store, so they wait for it.
  if (!isHydrated) return null;
  return (
    <OnboardingProvider>
      <NorvFrame hasAssistant={session.status === 'signed-in'}>
        {loadError && <AnnouncementBar variant="error" message={loadError} />}
        <SessionBridgeGate session={session} onRetrySession={reload}>
          {/* A page open when its session ended starts afresh, with nothing it had read. */}
          <Fragment key={endedSessions}>{children}</Fragment>
        </SessionBridgeGate>
      </NorvFrame>
    </OnboardingProvider>
  );
}
