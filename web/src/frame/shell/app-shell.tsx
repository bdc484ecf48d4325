'use client';

import 'allotment/dist/style.css';
import { Allotment, LayoutPriority } from 'allotment';
import { usePathname } from 'next/navigation';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { applyPersistedHighContrast, kvStore } from '@/client-core';
import { ProductAccentProvider, type ProductAccent } from '@/design-system';
import { useChord } from '../chords/chord-provider';
import { ActivityBar } from './activity-bar';
import { BottomDock } from './bottom-dock';
import { useIsNarrowViewport, useSettingsShortcut } from './frame-hooks';
import {
  ACTIVITY_BAR_EXPANDED_WIDTH,
  ACTIVITY_BAR_WIDTH,
  readStoredDockOpen,
  readStoredExpanded,
  writeDockOpen,
  type ActivitySection,
  type DockTab,
  type FrameLinkStatus,
} from './frame-model';
import { NarrowOverlay } from './narrow-overlay';
import { StatusBar } from './status-bar';
import { Titlebar } from './titlebar';
import type { UserInfo } from './titlebar-menus';

export interface BottomDockConfig {
  storageKey: string;
  tabs: readonly DockTab[];
  isOpenByDefault: boolean;
  defaultTabId?: string;
}

export interface AppShellProps {
  productAccent: ProductAccent;
  productName: string;
  appIcon?: ReactNode;
  sections: readonly ActivitySection[];
  onSelectSection: (href: string) => void;
  activityBarExpandedKey: string;
  bridgeStatus: FrameLinkStatus;
  user?: UserInfo;
  onSignOut?: () => void;
  onOpenSettings?: () => void;
  onOpenHelp?: () => void;
  onOmniboxSubmit?: (text: string) => void;
  statusBarRight?: ReactNode;
  rightPane?: ReactNode;
  /** False while the right pane is not offered: it keeps its place in the split but shows nothing and has no toggle. */
  isRightPaneOffered?: boolean;
  isRightPaneVisible?: boolean;
  onToggleRightPane?: () => void;
  bottomDock?: BottomDockConfig;
  children: ReactNode;
}

/** The application's chrome: title bar, activity bar, page area, panes and status bar. */
export function AppShell(props: AppShellProps) {
  const { activityBarExpandedKey: expandedKey, bottomDock: dock, rightPane, onToggleRightPane } = props;
  const pathname = usePathname() ?? '/';
  const isNarrow = useIsNarrowViewport();
  const [isExpanded, setIsExpanded] = useState(false);
  const [isOverlayOpen, setIsOverlayOpen] = useState(false);
  const [isDockOpen, setIsDockOpen] = useState(dock?.isOpenByDefault ?? false);
  const activityToggleRef = useRef<HTMLButtonElement>(null);
  const rightToggleRef = useRef<HTMLButtonElement>(null);
  const isRightOffered = rightPane !== undefined && props.isRightPaneOffered !== false;
  const isRightVisible = isRightOffered && props.isRightPaneVisible === true;

  useEffect(() => {
    applyPersistedHighContrast();
    // Stored preferences exist only in the page, so they are read after hydration.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    setIsExpanded(readStoredExpanded(expandedKey));
    const storedOpen = dock ? readStoredDockOpen(dock.storageKey) : undefined;
    if (storedOpen !== undefined) setIsDockOpen(storedOpen);
    // Preferences are read once, when the frame mounts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Turning narrow (at mount or later) brings the bar back as an overlay when it was kept expanded.
  const [wasNarrow, setWasNarrow] = useState(false);
  if (isNarrow !== wasNarrow) {
    setWasNarrow(isNarrow);
    setIsOverlayOpen(isNarrow && readStoredExpanded(expandedKey));
  }

  const toggleActivityBar = () => {
    if (isNarrow) {
      setIsOverlayOpen((open) => !open);
      return;
    }
    const next = !isExpanded;
    setIsExpanded(next);
    kvStore.set(expandedKey, next ? 'true' : 'false');
  };

  // The split keeps the snap handler it was first given, so it reads the flag from here.
  const dockOpenRef = useRef(isDockOpen);
  useEffect(() => {
    dockOpenRef.current = isDockOpen;
  }, [isDockOpen]);

  // A right pane dragged shut is closed the way its toggle closes it, so the next press opens it.
  const rightVisibleRef = useRef(isRightVisible);
  const toggleRightRef = useRef(onToggleRightPane);
  useEffect(() => {
    rightVisibleRef.current = isRightVisible;
    toggleRightRef.current = onToggleRightPane;
  }, [isRightVisible, onToggleRightPane]);
  const rightPaneIndex = isNarrow ? -1 : 2;

  const changeDockOpen = (open: boolean) => {
    if (!dock) return;
    setIsDockOpen(open);
    writeDockOpen(dock.storageKey, open);
  };

  useChord({
    chord: 'ctrl+b',
    label: 'Toggle left pane',
    scope: 'global',
    testId: 'toggle-left-pane',
    handler: toggleActivityBar,
  });
  useChord(
    {
      chord: 'ctrl+j',
      label: 'Toggle bottom dock',
      scope: 'global',
      testId: 'toggle-dock',
      handler: () => changeDockOpen(!isDockOpen),
    },
    { enabled: dock !== undefined },
  );
  useChord(
    {
      chord: 'ctrl+alt+b',
      label: 'Toggle right pane',
      scope: 'global',
      testId: 'toggle-right-pane',
      handler: () => onToggleRightPane?.(),
    },
    { enabled: isRightOffered && onToggleRightPane !== undefined },
  );
  useSettingsShortcut(props.onOpenSettings);

  const barWidth = isExpanded ? ACTIVITY_BAR_EXPANDED_WIDTH : ACTIVITY_BAR_WIDTH;
  const page = (
    <main id="main-content" tabIndex={-1} className="h-full overflow-auto outline-none">
      {props.children}
    </main>
  );

  return (
    <ProductAccentProvider accent={props.productAccent}>
      <div
        data-product-accent={props.productAccent}
        data-layout={isNarrow ? 'compact' : 'workspace'}
        className="flex h-screen flex-col overflow-hidden bg-surface-app text-text-primary"
      >
        <Titlebar
          productName={props.productName}
          appIcon={props.appIcon}
          pathname={pathname}
          activityBar={{
            isOn: isNarrow ? isOverlayOpen : isExpanded,
            onToggle: toggleActivityBar,
            buttonRef: activityToggleRef,
          }}
          dock={dock && { isOn: isDockOpen, onToggle: () => changeDockOpen(!isDockOpen) }}
          rightPane={
            isRightOffered && onToggleRightPane
              ? { isOn: isRightVisible, onToggle: onToggleRightPane, buttonRef: rightToggleRef }
              : undefined
          }
          user={props.user}
          onSignOut={props.onSignOut}
          onOpenSettings={props.onOpenSettings}
          onOpenHelp={props.onOpenHelp}
          onOmniboxSubmit={props.onOmniboxSubmit}
        />
        <div className="min-h-0 flex-1">
          <Allotment
            proportionalLayout={false}
            onVisibleChange={(index, visible) => {
              if (index === rightPaneIndex && !visible && rightVisibleRef.current) toggleRightRef.current?.();
            }}
          >
            {!isNarrow && (
              <Allotment.Pane
                key={`activity-${barWidth}`}
                minSize={barWidth}
                maxSize={barWidth}
                preferredSize={barWidth}
              >
                <ActivityBar
                  sections={props.sections}
                  pathname={pathname}
                  isExpanded={isExpanded}
                  onSelect={props.onSelectSection}
                  accent={props.productAccent}
                />
              </Allotment.Pane>
            )}
            <Allotment.Pane key="centre" priority={LayoutPriority.High}>
              {dock ? (
                <Allotment
                  vertical
                  proportionalLayout={false}
                  onVisibleChange={(index, visible) => {
                    if (index === 1 && !visible && dockOpenRef.current) changeDockOpen(false);
                  }}
                >
                  <Allotment.Pane priority={LayoutPriority.High}>{page}</Allotment.Pane>
                  <Allotment.Pane minSize={120} maxSize={600} preferredSize={240} snap visible={isDockOpen}>
                    {/* The closed dock's pane has no height: its tabs and toggle must not take the
                        focus or be read while nobody can see them (the title bar opens it). */}
                    <div inert={!isDockOpen} className="h-full">
                      <BottomDock
                        storageKey={dock.storageKey}
                        tabs={dock.tabs}
                        isOpen={isDockOpen}
                        onOpenChange={changeDockOpen}
                        defaultTabId={dock.defaultTabId}
                      />
                    </div>
                  </Allotment.Pane>
                </Allotment>
              ) : (
                page
              )}
            </Allotment.Pane>
            {!isNarrow && rightPane !== undefined && (
              <Allotment.Pane
                key="right"
                minSize={288}
                maxSize={560}
                preferredSize={360}
                snap
                visible={isRightVisible}
              >
                {/* A closed pane keeps its content (drafts, scroll) but nothing in it can take the
                    focus or be read until it opens again. A pane not offered keeps its place in the
                    split, so the split's layout stays as it was made, but holds nothing. */}
                <aside
                  aria-label="Right pane"
                  inert={!isRightVisible}
                  className="h-full border-l border-border-subtle bg-surface-panel"
                >
                  {isRightOffered ? rightPane : null}
                </aside>
              </Allotment.Pane>
            )}
          </Allotment>
        </div>
        <StatusBar bridgeStatus={props.bridgeStatus} rightSlot={props.statusBarRight} />
        {isNarrow && isOverlayOpen && (
          <NarrowOverlay
            side="left"
            label="Activity bar"
            onClose={() => setIsOverlayOpen(false)}
            returnFocusRef={activityToggleRef}
            className="w-[200px]"
          >
            <ActivityBar
              sections={props.sections}
              pathname={pathname}
              isExpanded
              onSelect={(href) => {
                setIsOverlayOpen(false);
                props.onSelectSection(href);
              }}
            />
          </NarrowOverlay>
        )}
        {isNarrow && isRightVisible && (
          <NarrowOverlay
            side="right"
            label="Brisa assistant"
            onClose={() => onToggleRightPane?.()}
            returnFocusRef={rightToggleRef}
            className="w-full max-w-[28rem]"
          >
            {rightPane}
          </NarrowOverlay>
        )}
      </div>
    </ProductAccentProvider>
  );
}
