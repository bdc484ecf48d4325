'use client';

import type { ReactNode } from 'react';
import Link from 'next/link';
import { usePathname } from 'next/navigation';
import { Bot, Settings, X } from 'lucide-react';
import { useNorvStore } from '@/client-core';
import { ErrorBoundary, ErrorState, ToastProvider, cn } from '@/design-system';
import { useBridgeLinkStatus, type BridgeLinkStatus } from '../gate';
import { NORV_ACTIVITY_SECTIONS } from './activity-sections';
import { BottomDock } from './bottom-dock';
import { ConnectionModeChip } from './connection-mode-chip';
import { useCopilotUiStore } from './copilot-ui-store';
import { FleetMiniMap } from './fleet-mini-map';
import { LIVE_ALERT_TAIL_ID, LiveAlertTail } from './live-alert-tail';
import { RECENT_EVENTS_ID, RecentEvents } from './recent-events';

export const BOTTOM_DOCK_KEY = 'norv:bottom-dock';

const LINK_TEXT: Record<BridgeLinkStatus, string> = {
  connecting: 'Connecting to Bridge…',
  online: 'Bridge connected',
  degraded: 'Realtime offline',
  offline: 'Bridge offline',
};
const LINK_DOT: Record<BridgeLinkStatus, string> = {
  connecting: 'bg-text-tertiary',
  online: 'bg-status-success',
  degraded: 'bg-status-warning',
  offline: 'bg-status-error',
};

/** The window's frame: activity bar, page area, assistant pane, bottom dock and status bar. */
export function NorvFrame({ children }: { children: ReactNode }) {
  const pathname = usePathname() ?? '/';
  const { bridgeStatus, connectionMode } = useBridgeLinkStatus();
  const unacknowledged = useNorvStore((state) => state.alerts.filter((alert) => !alert.acknowledged).length);
  const assistantOpen = useCopilotUiStore((state) => state.open);
  const toggleAssistant = useCopilotUiStore((state) => state.toggle);

  return (
    <ToastProvider>
      <div data-testid="norv-frame" className="flex h-screen flex-col bg-surface-app text-text-primary">
        <header className="flex h-10 shrink-0 items-center gap-3 border-b border-border-subtle px-3">
          <Link prefetch={false} href="/" aria-label="Norv home" className="text-desktop-sm font-semibold">
            Norv
          </Link>
          <div className="ml-auto flex items-center gap-1">
            <Link
              prefetch={false}
              href="/settings"
              aria-label="Settings"
              className="p-1.5 text-text-secondary hover:text-text-primary"
            >
              <Settings aria-hidden size={16} />
            </Link>
            <button
              type="button"
              aria-label="Assistant"
              aria-pressed={assistantOpen}
              onClick={toggleAssistant}
              className="p-1.5 text-text-secondary hover:text-text-primary"
            >
              <Bot aria-hidden size={16} />
            </button>
          </div>
        </header>
        <div className="flex min-h-0 flex-1">
          <nav
            aria-label="Activity bar"
            className="w-48 shrink-0 overflow-y-auto border-r border-border-subtle py-2"
          >
            {NORV_ACTIVITY_SECTIONS.map((section) => (
              <div key={section.id} className="mb-2">
                <p className="px-3 py-1 text-[10px] tracking-wide text-text-tertiary uppercase">
                  {section.label}
                </p>
                {section.items.map((item) => (
                  <Link
                    prefetch={false}
                    key={item.id}
                    href={item.route}
                    aria-current={pathname === item.route ? 'page' : undefined}
                    className={cn(
                      'block px-3 py-1 text-desktop-xs',
                      pathname === item.route
                        ? 'bg-accent-current/10 text-text-primary'
                        : 'text-text-secondary hover:text-text-primary',
                    )}
                  >
                    {item.label}
                  </Link>
                ))}
              </div>
            ))}
          </nav>
          <div className="flex min-w-0 flex-1 flex-col">
            <main className="min-h-0 flex-1 overflow-y-auto">{children}</main>
            <BottomDock
              storageKey={BOTTOM_DOCK_KEY}
              defaultTabId={LIVE_ALERT_TAIL_ID}
              tabs={[
                {
                  id: LIVE_ALERT_TAIL_ID,
                  label: 'Live alert tail',
                  badge: unacknowledged,
                  content: <LiveAlertTail />,
                },
                { id: RECENT_EVENTS_ID, label: 'Recent events', content: <RecentEvents /> },
              ]}
            />
          </div>
          {assistantOpen && (
            <aside
              aria-label="Assistant"
              data-testid="assistant-pane"
              className="flex w-80 shrink-0 flex-col border-l border-border-subtle bg-surface-panel"
            >
              <div className="flex items-center justify-between border-b border-border-subtle px-3 py-2">
                <span className="text-desktop-sm font-semibold">Brisa</span>
                <button type="button" aria-label="Close assistant" onClick={toggleAssistant}>
                  <X aria-hidden size={14} />
                </button>
              </div>
              <ErrorBoundary fallback={(_error, reset) => <ErrorState onRetry={reset} />}>
                <p className="p-3 text-desktop-xs text-text-secondary">The assistant opens here.</p>
              </ErrorBoundary>
            </aside>
          )}
        </div>
        <footer
          data-testid="status-bar"
          className="flex h-7 shrink-0 items-center gap-3 border-t border-border-subtle px-3 text-desktop-xs text-text-secondary"
        >
          <span
            data-testid="bridge-link-status"
            data-status={bridgeStatus}
            className="inline-flex items-center gap-1.5"
          >
            <span aria-hidden className={cn('h-2 w-2 rounded-full', LINK_DOT[bridgeStatus])} />
            {LINK_TEXT[bridgeStatus]}
          </span>
          <div className="ml-auto flex items-center gap-3">
            <ConnectionModeChip mode={connectionMode} />
            <FleetMiniMap />
          </div>
        </footer>
      </div>
    </ToastProvider>
  );
}
