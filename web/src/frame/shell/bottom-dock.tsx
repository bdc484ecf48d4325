'use client';

import { ChevronDown, ChevronUp } from 'lucide-react';
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { kvStore } from '@/client-core';
import { cn } from '@/design-system';
import { restoreDock, type DockTab } from './frame-model';

export interface BottomDockProps {
  storageKey: string;
  tabs: readonly DockTab[];
  isOpen: boolean;
  onOpenChange: (open: boolean) => void;
  defaultTabId?: string;
}

/** The count pill after a dock tab's label. */
export function DockBadge({ tabId, children }: { tabId: string; children: ReactNode }) {
  return (
    <span
      data-testid={`dock-badge-${tabId}`}
      className="rounded-full bg-surface-elevated px-1.5 text-[10px] text-text-primary"
    >
      {children}
    </span>
  );
}

/** Tabbed panel under the page; it keeps its tab and height under its key. */
export function BottomDock({ storageKey, tabs, isOpen, onOpenChange, defaultTabId }: BottomDockProps) {
  const [restored] = useState(() => restoreDock(storageKey, tabs, defaultTabId));
  const [activeTabId, setActiveTabId] = useState(restored.activeTabId);
  const height = restored.height;
  const baseId = useId();
  const isFirstWrite = useRef(true);

  useEffect(() => {
    // The mount only restores; writing starts with the first change after it.
    if (isFirstWrite.current) {
      isFirstWrite.current = false;
      return;
    }
    kvStore.set(storageKey, JSON.stringify({ open: isOpen, activeTabId, height }));
  }, [storageKey, isOpen, activeTabId, height]);

  const activeTab = tabs.find((tab) => tab.id === activeTabId) ?? tabs[0];
  return (
    <section
      aria-label="Bottom dock"
      data-testid="bottom-dock"
      className="flex h-full min-h-0 flex-col border-t border-border-subtle bg-surface-panel"
    >
      <div className="flex h-7 shrink-0 items-stretch">
        <div role="tablist" aria-label="Bottom dock tabs" className="flex min-w-0 flex-1 items-stretch">
          {tabs.map((tab) => {
            const isActive = isOpen && tab.id === activeTab?.id;
            return (
              <button
                key={tab.id}
                type="button"
                role="tab"
                id={`${baseId}-tab-${tab.id}`}
                data-testid={`dock-tab-${tab.id}`}
                aria-selected={isActive}
                aria-controls={isActive ? `${baseId}-panel` : undefined}
                onClick={() => {
                  setActiveTabId(tab.id);
                  if (!isOpen) onOpenChange(true);
                }}
                className={cn(
                  'relative flex items-center gap-1.5 px-3 text-desktop-xs font-medium tracking-wide uppercase focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none focus-visible:ring-inset',
                  isActive ? 'text-text-primary' : 'text-text-secondary hover:text-text-primary',
                )}
              >
                {isActive && (
                  <span aria-hidden className="absolute inset-x-0 top-0 h-0.5 bg-accent-current" />
                )}
                {tab.label}
                {tab.badge}
              </button>
            );
          })}
        </div>
        <button
          type="button"
          aria-label={isOpen ? 'Collapse bottom dock' : 'Expand bottom dock'}
          onClick={() => onOpenChange(!isOpen)}
          className="flex w-8 items-center justify-center text-text-secondary hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none focus-visible:ring-inset"
        >
          {isOpen ? <ChevronDown aria-hidden size={14} /> : <ChevronUp aria-hidden size={14} />}
        </button>
      </div>
      {isOpen && activeTab && (
        <div
          id={`${baseId}-panel`}
          role="tabpanel"
          aria-labelledby={`${baseId}-tab-${activeTab.id}`}
          className="min-h-0 flex-1 overflow-auto"
        >
          {activeTab.content}
        </div>
      )}
    </section>
  );
}
