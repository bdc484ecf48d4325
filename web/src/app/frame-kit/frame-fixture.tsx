'use client';

import { BellOff, Gauge, Radio, Search, TriangleAlert } from 'lucide-react';
import { useRouter, useSearchParams } from 'next/navigation';
import { useEffect, useState } from 'react';
import { useCopilotUiStore } from '@/assistant';
import { useNorvStore, type AlertItem, type MonitoredInterface } from '@/client-core';
import { ToastProvider } from '@/design-system';
import {
  AppShell,
  ChordProvider,
  CliMirrorChord,
  CommandPalette,
  DockBadge,
  FIRST_VISIT_KEY,
  NORV_WELCOME,
  NorvHelpFeedback,
  OnboardingProvider,
  OnboardingSequence,
  SurfaceChords,
  useNorvOnboarding,
  usePaletteCommands,
  usePaletteKey,
  type ActivitySection,
  type FrameLinkStatus,
} from '@/frame';

const SECTIONS: ActivitySection[] = [
  {
    id: 'monitor',
    label: 'Monitor',
    glyph: 'monitor',
    items: [
      { id: 'sources', label: 'Sources', href: '/sources', icon: Radio },
      { id: 'metrics', label: 'Metrics', href: '/metrics', icon: Gauge },
      { id: 'alerts', label: 'Alerts', href: '/alerts', icon: TriangleAlert },
      { id: 'silences', label: 'Silences', href: '/silences', icon: BellOff },
    ],
  },
  {
    id: 'investigate',
    label: 'Investigate',
    glyph: 'investigate',
    items: [{ id: 'query', label: 'Query', href: '/query', icon: Search }],
  },
];

const SAMPLE_ALERTS: AlertItem[] = [
  {
    id: 'a1',
    severity: 'critical',
    timestamp: '2026-01-01T00:00:00Z',
    interfaceId: 'pharmacy',
    interfaceName: 'Pharmacy orders',
    summary: 'RXE-2 drug code missing',
    errorCount: 3,
    acknowledged: false,
  },
];

const SAMPLE_INTERFACES = [
  { id: 'pharmacy', name: 'Pharmacy orders', directoryPath: '/feeds/pharmacy', status: 'healthy' },
] as MonitoredInterface[];

const LINK_STATUSES: FrameLinkStatus[] = ['online', 'degraded', 'connecting', 'offline'];

function FixtureFrame() {
  const router = useRouter();
  const params = useSearchParams();
  const onboarding = useNorvOnboarding();
  const [isPaletteOpen, setIsPaletteOpen] = useState(false);
  const [isHelpOpen, setIsHelpOpen] = useState(false);
  const [picked, setPicked] = useState('');
  const isRightOpen = useCopilotUiStore((state) => state.open);
  const toggleRight = useCopilotUiStore((state) => state.toggle);
  const bridgeParam = params.get('bridge');
  const bridgeStatus = LINK_STATUSES.find((status) => status === bridgeParam) ?? 'online';
  const feedbackBase = params.get('feedback') ?? undefined;

  useEffect(() => {
    useNorvStore.getState().setAlerts(SAMPLE_ALERTS);
    useNorvStore.getState().setInterfaces(SAMPLE_INTERFACES);
  }, []);

  usePaletteKey(() => setIsPaletteOpen((open) => !open));

  const commands = usePaletteCommands(setPicked, isPaletteOpen);

  return (
    <>
      <SurfaceChords />
      <CliMirrorChord />
      <AppShell
        productAccent="cyan"
        productName="Norv"
        appIcon={<span className="text-desktop-sm font-bold">N</span>}
        sections={SECTIONS}
        onSelectSection={(href) => setPicked(href)}
        activityBarExpandedKey="corvane:norv-activity-bar-expanded"
        bridgeStatus={bridgeStatus}
        user={{ name: 'Operator' }}
        onSignOut={() => undefined}
        onOpenSettings={() => setPicked('/settings')}
        onOpenHelp={() => setIsHelpOpen(true)}
        onOmniboxSubmit={() => setIsPaletteOpen(true)}
        statusBarRight={<span>Fleet</span>}
        rightPane={<div className="p-4">Assistant</div>}
        isRightPaneVisible={isRightOpen}
        onToggleRightPane={toggleRight}
        bottomDock={{
          storageKey: 'norv:bottom-dock',
          tabs: [
            {
              id: 'live-alert-tail',
              label: 'Live alert tail',
              badge: <DockBadge tabId="live-alert-tail">1</DockBadge>,
              content: <p className="p-2">Tail</p>,
            },
            { id: 'recent-events', label: 'Recent events', content: <p className="p-2">Events</p> },
          ],
          isOpenByDefault: false,
          defaultTabId: 'live-alert-tail',
        }}
      >
        <div className="p-6">
          <h1 className="text-desktop-lg font-semibold">Frame kit</h1>
          <p>
            Last picked: <output data-testid="picked">{picked}</output>
          </p>
          <button
            type="button"
            className="mt-2 rounded-data border px-2"
            onClick={() => setIsPaletteOpen(true)}
          >
            Open palette
          </button>
        </div>
      </AppShell>
      <CommandPalette
        open={isPaletteOpen}
        onOpenChange={setIsPaletteOpen}
        commands={commands}
        placeholder="Type a Norv command…"
      />
      <NorvHelpFeedback open={isHelpOpen} onOpenChange={setIsHelpOpen} feedbackBaseUrl={feedbackBase} />
      {params.get('onboarding') === '1' && (
        <OnboardingSequence
          firstVisitKey={FIRST_VISIT_KEY}
          appName="Norv"
          welcome={NORV_WELCOME}
          onComplete={(useSample) => setPicked(useSample ? 'tour' : '/sources')}
          bridgeStatus={bridgeStatus}
          bridgePort={5100}
          onRetry={() => undefined}
          onOpenSettings={() => router.push('/settings')}
          onActiveChange={onboarding.setOnboardingActive}
        />
      )}
    </>
  );
}

export function FrameFixture() {
  return (
    <OnboardingProvider>
      <ChordProvider>
        <ToastProvider>
          <FixtureFrame />
        </ToastProvider>
      </ChordProvider>
    </OnboardingProvider>
  );
}
