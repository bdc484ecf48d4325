'use client';

import { useEffect, useState } from 'react';
import { Activity, Info, Lightbulb, Palette, Sparkles, TrendingUp } from 'lucide-react';
import { norvValueHistory } from '@/client-core';
import { Button, Modal, ModalFooter, ToolScreen, type TabItem } from '@/design-system';
import { MonitoringTab } from './monitoring/monitoring-tab';
import { useMonitoringSettings } from './monitoring/use-monitoring-settings';
import { AboutTab } from './pages/about-tab';
import { AmbientSuggestionsSettings } from './pages/ambient-suggestions-settings';
import { AppearanceTab } from './pages/appearance-tab';
import { SettingsHeader, SettingsLoading } from './settings-header';
import { SettingsShell } from './settings-shell';
import { NorvAiSettingsTab } from './ai/norv-ai-settings-tab';
import { useLeaveGuard } from './use-leave-guard';
import { PaidValueHistoryPanel } from './value-history/paid-value-history-panel';

export const SETTINGS_TAB_IDS = ['monitoring', 'appearance', 'ai', 'value', 'suggestions', 'about'] as const;
export type SettingsTabId = (typeof SETTINGS_TAB_IDS)[number];

/** The tab the address names, else Monitoring. */
export function initialSettingsTab(value: string | null | undefined): SettingsTabId {
  return SETTINGS_TAB_IDS.find((id) => id === value) ?? 'monitoring';
}

export interface NorvSettingsPageProps {
  /** The "tab" query value, read once. */
  tab?: string | null;
  /** The "returnTo" query value, read by the AI tab. */
  returnTo?: string | null;
}

export function NorvSettingsPage({ tab, returnTo }: NorvSettingsPageProps) {
  // Later tab changes stay out of the address, so Back leaves the page.
  const [activeTab, setActiveTab] = useState<string>(() => initialSettingsTab(tab));
  // A new address (the assistant's settings link while this page is open) picks the tab again.
  const [addressTab, setAddressTab] = useState(tab);
  if (addressTab !== tab) {
    setAddressTab(tab);
    setActiveTab(initialSettingsTab(tab));
  }
  const monitoring = useMonitoringSettings();
  const leaveGuard = useLeaveGuard(monitoring.isDirty, monitoring.discardChanges);
  // The question keeps its words while it closes.
  const pendingKind = leaveGuard.pendingTarget?.kind;
  const [isAskingSignOut, setIsAskingSignOut] = useState(false);
  if (pendingKind !== undefined && (pendingKind === 'sign-out') !== isAskingSignOut) {
    setIsAskingSignOut(pendingKind === 'sign-out');
  }

  // A link to a tab of this page whose address is already the current one (the assistant's
  // "Open AI settings" after the user moved to another tab) changes no address, so the click
  // itself picks the tab.
  useEffect(() => {
    const handleClick = (event: MouseEvent) => {
      const anchor = event.target instanceof Element ? event.target.closest('a[href]') : null;
      if (!(anchor instanceof HTMLAnchorElement)) return;
      const url = new URL(anchor.href, window.location.href);
      if (url.origin !== window.location.origin || url.pathname.replace(/\/$/, '') !== '/settings') return;
      const linked = SETTINGS_TAB_IDS.find((id) => id === url.searchParams.get('tab'));
      if (linked) setActiveTab(linked);
    };
    document.addEventListener('click', handleClick);
    return () => document.removeEventListener('click', handleClick);
  }, []);

  const tabs: TabItem[] = [
    {
      id: 'monitoring',
      label: 'Monitoring',
      icon: <Activity aria-hidden size={14} />,
      content: <MonitoringTab monitoring={monitoring} />,
    },
    {
      id: 'appearance',
      label: 'Appearance',
      icon: <Palette aria-hidden size={14} />,
      content: <AppearanceTab />,
    },
    {
      id: 'ai',
      label: 'AI',
      icon: <Sparkles aria-hidden size={14} />,
      content: <NorvAiSettingsTab returnTo={returnTo ?? null} />,
    },
    {
      id: 'value',
      label: 'Value history',
      icon: <TrendingUp aria-hidden size={14} />,
      content: <PaidValueHistoryPanel repository={norvValueHistory} productName="Norv" />,
    },
    {
      id: 'suggestions',
      label: 'Suggestions',
      icon: <Lightbulb aria-hidden size={14} />,
      content: <AmbientSuggestionsSettings />,
    },
    { id: 'about', label: 'About', icon: <Info aria-hidden size={14} />, content: <AboutTab /> },
  ];

  return (
    <ToolScreen data-testid="settings-page" className="overflow-y-auto">
      <div className="mx-auto w-full max-w-5xl p-6">
        {monitoring.isLoading ? (
          <SettingsLoading />
        ) : (
          <SettingsShell
            tabs={tabs}
            activeTab={activeTab}
            onTabChange={setActiveTab}
            header={<SettingsHeader monitoring={monitoring} />}
          />
        )}
      </div>
      <Modal
        open={leaveGuard.pendingTarget !== null}
        onOpenChange={(open) => !open && leaveGuard.stay()}
        size="sm"
        title="Leave without saving?"
        description={
          isAskingSignOut
            ? 'Your monitoring settings have unsaved changes. Signing out discards them.'
            : 'Your monitoring settings have unsaved changes. Leaving this page discards them.'
        }
      >
        <ModalFooter>
          <Button variant="secondary" onClick={leaveGuard.stay}>
            Stay
          </Button>
          <Button variant="danger" onClick={leaveGuard.leave}>
            Leave without saving
          </Button>
        </ModalFooter>
      </Modal>
    </ToolScreen>
  );
}
