'use client';

import type { ReactNode } from 'react';
import { Tabs, type TabItem } from '@/design-system';

export interface SettingsShellProps {
  tabs: readonly TabItem[];
  activeTab: string;
  onTabChange: (id: string) => void;
  header: ReactNode;
}

/**
 * The settings page's frame: its header, then the tab list and the active tab.
 * An active id that names no tab shows the first one; a single tab needs no list.
 */
export function SettingsShell({ tabs, activeTab, onTabChange, header }: SettingsShellProps) {
  const active = tabs.some((tab) => tab.id === activeTab) ? activeTab : (tabs[0]?.id ?? '');
  return (
    <div className="flex min-h-0 flex-col gap-4">
      {header}
      {tabs.length === 1 ? (
        tabs[0]!.content
      ) : (
        <Tabs tabs={tabs} value={active} onValueChange={onTabChange} label="Settings sections" />
      )}
    </div>
  );
}
