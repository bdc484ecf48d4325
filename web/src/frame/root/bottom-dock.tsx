'use client';

import { useState, type ReactNode } from 'react';
import { ChevronDown, ChevronUp } from 'lucide-react';
import { kvStore } from '@/client-core';
import { cn } from '@/design-system';

export interface DockTab {
  id: string;
  label: string;
  badge?: number;
  content: ReactNode;
}

interface DockState {
  open: boolean;
  activeTabId: string;
  height: number;
}

const DEFAULT_HEIGHT = 240;

function readDockState(storageKey: string, defaultTabId: string): DockState {
  const stored = kvStore.getJSON(storageKey);
  const fallback = { open: false, activeTabId: defaultTabId, height: DEFAULT_HEIGHT };
  if (!stored || typeof stored !== 'object') return fallback;
  const value = stored as Partial<DockState>;
  return {
    open: typeof value.open === 'boolean' ? value.open : fallback.open,
    activeTabId: typeof value.activeTabId === 'string' ? value.activeTabId : fallback.activeTabId,
    height: typeof value.height === 'number' && value.height > 0 ? value.height : fallback.height,
  };
}

/** The tabbed dock under the page; its open state, tab and height are kept under `storageKey`. */
export function BottomDock({
  storageKey,
  tabs,
  defaultTabId,
}: {
  storageKey: string;
  tabs: DockTab[];
  defaultTabId: string;
}) {
  const [state, setState] = useState<DockState>(() => readDockState(storageKey, defaultTabId));
  const update = (next: Partial<DockState>) => {
    const merged = { ...state, ...next };
    setState(merged);
    kvStore.set(storageKey, merged);
  };
  const active = tabs.find((tab) => tab.id === state.activeTabId) ?? tabs[0];

  return (
    <section
      data-testid="bottom-dock"
      data-open={state.open}
      className="border-t border-border-subtle bg-surface-panel"
    >
      <div role="tablist" aria-label="Bottom dock" className="flex items-center gap-1 px-2">
        {tabs.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            data-testid={`dock-tab-${tab.id}`}
            aria-selected={state.open && tab.id === active?.id}
            onClick={() =>
              update(
                state.open && tab.id === active?.id ? { open: false } : { open: true, activeTabId: tab.id },
              )
            }
            className={cn(
              'flex items-center gap-1.5 border-b-2 px-2 py-1.5 text-desktop-xs',
              state.open && tab.id === active?.id
                ? 'border-accent-current text-text-primary'
                : 'border-transparent text-text-secondary hover:text-text-primary',
            )}
          >
            {tab.label}
            {tab.badge !== undefined && tab.badge > 0 && (
              <span
                data-testid={`dock-badge-${tab.id}`}
                className="rounded-full bg-status-error px-1.5 text-[10px] font-semibold text-text-inverse"
              >
                {tab.badge}
              </span>
            )}
          </button>
        ))}
        <button
          type="button"
          aria-label={state.open ? 'Close dock' : 'Open dock'}
          onClick={() => update({ open: !state.open })}
          className="ml-auto p-1 text-text-secondary hover:text-text-primary"
        >
          {state.open ? <ChevronDown aria-hidden size={14} /> : <ChevronUp aria-hidden size={14} />}
        </button>
      </div>
      {state.open && active && (
        <div role="tabpanel" className="overflow-auto" style={{ height: state.height }}>
          {active.content}
        </div>
      )}
    </section>
  );
}
