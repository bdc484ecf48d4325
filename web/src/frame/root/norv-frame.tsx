'use client';

import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useRouter } from 'next/navigation';
import { X } from 'lucide-react';
import { NorvCopilotPanel, useAssistantPaneMount, useCopilotUiStore } from '@/assistant';
import {
  interceptLeave,
  shellInvokeCommand,
  signOutUnlessHeld,
  useAlertFeedStatus,
  useNorvStore,
} from '@/client-core';
import {
  BrandMark,
  ErrorBoundary,
  ErrorState,
  ExternalOpenerProvider,
  ProductAccentProvider,
  ToastProvider,
  useWriteGuard,
  type ProductAccent,
} from '@/design-system';
import { ChordProvider } from '../chords/chord-provider';
import { publishCliMirror } from '../chords/cli-mirror';
import { buildWatchCommand } from '../chords/operator-actions';
import { CliMirrorChord, SurfaceChords } from '../chords/surface-chords';
import { BridgeOffline, useBridgeLinkStatus } from '../gate';
import { FIRST_VISIT_KEY } from '../onboarding/journeys';
import { NORV_WELCOME } from '../onboarding/norv-welcome';
import { useNorvOnboarding } from '../onboarding/onboarding-provider';
import { usePaletteKey } from '../palette/use-palette-key';
import { usePaletteCommands } from '../palette/use-palette-commands';
import { AppShell } from '../shell/app-shell';
import { AmbientBoundaryWatcher } from './ambient-boundary-watcher';
import { NORV_ACTIVITY_SECTIONS } from './activity-sections';
import { ConnectionModeChip } from './connection-mode-chip';
import { FleetMiniMap } from './fleet-mini-map';
import { LazyCommandPalette, LazyHelpFeedback, LazyOnboardingSequence } from './lazy-frame-parts';
import { LIVE_ALERT_TAIL_ID, LiveAlertTail, LiveAlertTailBadge } from './live-alert-tail';
import { RECENT_EVENTS_ID, RecentEvents } from './recent-events';
import { openThroughShell } from './shell-opener';

export const BOTTOM_DOCK_KEY = 'norv:bottom-dock';
export const ACTIVITY_BAR_EXPANDED_KEY = 'corvane:norv-activity-bar-expanded';

/** The title bar shows a fixed name: the cloud sign-in carries no display name of its own. */
const USER = { name: 'Operator' };
const JOURNEY_AFTER_WELCOME = 'deviations-remediation';
const PRODUCT_ACCENT: ProductAccent = 'cyan';

/** Stays false until `isWanted` first turns true, then stays true: code loaded once is kept. */
function useOnceWanted(isWanted: boolean): boolean {
  const [wasWanted, setWasWanted] = useState(isWanted);
  if (isWanted && !wasWanted) setWasWanted(true);
  return wasWanted || isWanted;
}

/** The assistant's place in the right pane; a failure inside it stays inside it. */
function AssistantPane({ onClose }: { onClose: () => void }) {
  useAssistantPaneMount();
  return (
    <div data-testid="assistant-pane" className="flex h-full flex-col">
      <ErrorBoundary
        fallback={(_error, reset) => (
          <div className="flex h-full flex-col">
            <div className="flex items-center justify-between border-b border-border-subtle px-3 py-2">
              <span className="text-desktop-sm font-semibold">Brisa</span>
              <button
                type="button"
                aria-label="Close assistant"
                onClick={onClose}
                className="rounded p-1 text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
              >
                <X aria-hidden size={14} />
              </button>
            </div>
            <ErrorState onRetry={reset} />
          </div>
        )}
      >
        <NorvCopilotPanel onClose={onClose} />
      </ErrorBoundary>
    </div>
  );
}

/** Closing the assistant gives focus back to the title bar's toggle that opens it again. */
function focusAssistantToggle(): void {
  requestAnimationFrame(() =>
    document.querySelector<HTMLButtonElement>('button[aria-label="Show right panel"]')?.focus(),
  );
}

/**
 * Keeps the command-line equivalent of the current view up to date for the copy chord.
 * A component of its own, drawing nothing: the interface list changes with every refresh
 * of it, and following it here redraws this alone rather than the whole frame.
 */
function CliMirror(): null {
  const interfaces = useNorvStore((state) => state.interfaces);
  const selectedInterfaceId = useNorvStore((state) => state.selectedInterfaceId);
  useEffect(() => {
    publishCliMirror(buildWatchCommand());
  }, [interfaces, selectedInterfaceId]);
  return null;
}

function FrameContent({ children, hasAssistant }: { children: ReactNode; hasAssistant: boolean }) {
  const router = useRouter();
  const onboarding = useNorvOnboarding();
  const { bridgeStatus, connectionMode, port, retry } = useBridgeLinkStatus();
  const [isPaletteOpen, setIsPaletteOpen] = useState(false);
  const [isHelpOpen, setIsHelpOpen] = useState(false);
  // Sign-out is sent to the shell once, however often it is chosen while it runs.
  const signOut = useWriteGuard();
  const isAssistantOpen = useCopilotUiStore((state) => state.open);
  const toggleAssistant = useCopilotUiStore((state) => state.toggle);
  const setAssistantOpen = useCopilotUiStore((state) => state.setOpen);

  // The Bridge's link coming back may end a feed failure the live tail shows.
  useEffect(() => {
    if (bridgeStatus === 'online') useAlertFeedStatus.getState().bridgeAnswered();
  }, [bridgeStatus]);
  usePaletteKey(() => setIsPaletteOpen((open) => !open));

  // A page holding unsaved work may take the navigation over to ask first.
  const navigate = useCallback(
    (route: string) => {
      if (!interceptLeave(route)) router.push(route);
    },
    [router],
  );
  const commands = usePaletteCommands(navigate, isPaletteOpen);
  const isPaletteWanted = useOnceWanted(isPaletteOpen);
  const isHelpWanted = useOnceWanted(isHelpOpen);

  // The dialogs open beside the frame, not inside it, and carry the same accent.
  return (
    <ProductAccentProvider accent={PRODUCT_ACCENT}>
      <AppShell
        productAccent={PRODUCT_ACCENT}
        productName="Norv"
        appIcon={<BrandMark src="/brand-mark.png" size={36} />}
        sections={NORV_ACTIVITY_SECTIONS}
        onSelectSection={navigate}
        activityBarExpandedKey={ACTIVITY_BAR_EXPANDED_KEY}
        bridgeStatus={bridgeStatus}
        user={USER}
        onSignOut={() => signOutUnlessHeld(() => void signOut.run(() => shellInvokeCommand('sign_out')))}
        onOpenSettings={() => router.push('/settings')}
        onOpenHelp={() => setIsHelpOpen(true)}
        onOmniboxSubmit={() => setIsPaletteOpen(true)}
        statusBarRight={
          <>
            <ConnectionModeChip mode={connectionMode} />
            <FleetMiniMap />
          </>
        }
        rightPane={
          <AssistantPane
            onClose={() => {
              setAssistantOpen(false);
              focusAssistantToggle();
            }}
          />
        }
        isRightPaneOffered={hasAssistant}
        isRightPaneVisible={isAssistantOpen}
        onToggleRightPane={toggleAssistant}
        bottomDock={{
          storageKey: BOTTOM_DOCK_KEY,
          isOpenByDefault: false,
          defaultTabId: LIVE_ALERT_TAIL_ID,
          tabs: [
            {
              id: LIVE_ALERT_TAIL_ID,
              label: 'Live alert tail',
              badge: <LiveAlertTailBadge />,
              content: <LiveAlertTail />,
            },
            { id: RECENT_EVENTS_ID, label: 'Recent events', content: <RecentEvents /> },
          ],
        }}
      >
        {children}
      </AppShell>
      {isPaletteWanted && (
        <LazyCommandPalette
          open={isPaletteOpen}
          onOpenChange={setIsPaletteOpen}
          commands={commands}
          placeholder="Type a Norv command…"
        />
      )}
      {isHelpWanted && <LazyHelpFeedback open={isHelpOpen} onOpenChange={setIsHelpOpen} />}
      <LazyOnboardingSequence
        firstVisitKey={FIRST_VISIT_KEY}
        appName="Norv"
        welcome={NORV_WELCOME}
        onComplete={(useSampleData) => {
          if (useSampleData) onboarding.startJourney(JOURNEY_AFTER_WELCOME);
          else router.push('/sources');
        }}
        bridgeStatus={bridgeStatus}
        bridgePort={port}
        onRetry={() => void retry()}
        onOpenSettings={() => router.push('/settings')}
        onActiveChange={onboarding.setOnboardingActive}
        renderBridgeStep={(step) => (
          <BridgeOffline
            appName={step.appName}
            port={step.port}
            onStartBridge={step.onStartBridge}
            onRetry={step.onRetry}
            onOpenSettings={step.onOpenSettings}
          />
        )}
      />
    </ProductAccentProvider>
  );
}

/**
 * The window's frame around every page: keyboard layer, toasts, panes, palette, help and onboarding.
 * The assistant's pane is offered only with `hasAssistant`, while an account is signed in: its
 * answers belong to the session, so none of them stands beside the sign-in screen. Its open
 * state and its history stay on the device and come back with the next sign-in.
 */
export function NorvFrame({ children, hasAssistant }: { children: ReactNode; hasAssistant: boolean }) {
  const { onboardingActive } = useNorvOnboarding();
  return (
    <ChordProvider>
      <ToastProvider>
        <SurfaceChords />
        <AmbientBoundaryWatcher isOnboardingActive={onboardingActive} />
        <CliMirrorChord />
        <CliMirror />
        <ExternalOpenerProvider opener={openThroughShell}>
          <FrameContent hasAssistant={hasAssistant}>{children}</FrameContent>
        </ExternalOpenerProvider>
      </ToastProvider>
    </ChordProvider>
  );
}
