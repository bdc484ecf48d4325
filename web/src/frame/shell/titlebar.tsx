'use client';

import { PanelBottom, PanelLeft, PanelRight, Search } from 'lucide-react';
import Link from 'next/link';
import { useState, type ReactNode, type Ref } from 'react';
import { formatShortcutForPlatform, isApplePlatform } from '@/design-system';
import { Breadcrumb } from './breadcrumb';
import { useIsClient } from './frame-hooks';
import { ProfileMenu, SettingsMenu, type UserInfo } from './titlebar-menus';
import { TitlebarIconButton } from './titlebar-icon-button';
import { WindowControls } from './window-controls';

export interface PaneToggle {
  isOn: boolean;
  onToggle: () => void;
  buttonRef?: Ref<HTMLButtonElement>;
}

export interface TitlebarProps {
  productName: string;
  appIcon?: ReactNode;
  pathname: string;
  activityBar: PaneToggle;
  dock?: PaneToggle;
  rightPane?: PaneToggle;
  user?: UserInfo;
  onSignOut?: () => void;
  onOpenSettings?: () => void;
  onOpenHelp?: () => void;
  onOmniboxSubmit?: (text: string) => void;
}

const HIDDEN_WHEN_TINY = '[@media(max-width:480px)]:hidden';

function Divider() {
  return <span aria-hidden className="mx-1 h-5 w-px shrink-0 bg-border-subtle" />;
}

function Omnibox({ onSubmit }: { onSubmit?: (text: string) => void }) {
  const [text, setText] = useState('');
  const isClient = useIsClient();
  const hint = isClient ? formatShortcutForPlatform('mod+K', isApplePlatform()).replace(/\s+/g, '') : '⌘K';
  return (
    <form
      role="search"
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit?.(text);
      }}
      className={`flex h-8 w-[clamp(240px,40vw,480px)] items-center gap-2 rounded-data border border-border-default bg-surface-input px-2 ${HIDDEN_WHEN_TINY}`}
    >
      <Search aria-hidden size={14} className="shrink-0 text-text-secondary" />
      <input
        type="search"
        aria-label="Search"
        placeholder="Search"
        value={text}
        onChange={(event) => setText(event.target.value)}
        className="min-w-0 flex-1 bg-transparent text-desktop-sm outline-none placeholder:text-text-secondary"
      />
      <kbd className="font-mono text-desktop-xs text-text-secondary">{hint}</kbd>
    </form>
  );
}

/** The window's own title bar: it is the drag region, and its controls keep their clicks. */
export function Titlebar(props: TitlebarProps) {
  const { productName, appIcon, pathname, activityBar, dock, rightPane, user } = props;
  return (
    <header
      data-norv-drag-region
      className="flex h-14 shrink-0 items-center gap-1 border-b border-border-subtle bg-surface-panel pl-2"
    >
      <Link
        href="/"
        aria-label={`${productName} home`}
        className="flex size-9 shrink-0 items-center justify-center rounded-data focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none"
      >
        {appIcon}
      </Link>
      <Divider />
      <TitlebarIconButton
        icon={PanelLeft}
        label={activityBar.isOn ? 'Hide activity bar' : 'Show activity bar'}
        shortcut="Ctrl+B"
        keyShortcuts="Control+B"
        isPressed={activityBar.isOn}
        onClick={activityBar.onToggle}
        buttonRef={activityBar.buttonRef}
      />
      <div className={`flex min-w-0 flex-1 items-center ${HIDDEN_WHEN_TINY}`}>
        <Divider />
        <Breadcrumb path={pathname} linkComponent={Link} />
      </div>
      <Omnibox onSubmit={props.onOmniboxSubmit} />
      <div className="flex min-w-0 flex-1 items-center justify-end gap-1 pl-2">
        {dock && (
          <TitlebarIconButton
            icon={PanelBottom}
            label={dock.isOn ? 'Hide bottom dock' : 'Show bottom dock'}
            shortcut="Ctrl+J"
            keyShortcuts="Control+J"
            isPressed={dock.isOn}
            onClick={dock.onToggle}
            buttonRef={dock.buttonRef}
          />
        )}
        {rightPane && (
          <TitlebarIconButton
            icon={PanelRight}
            label={rightPane.isOn ? 'Hide right panel' : 'Show right panel'}
            shortcut="Ctrl+Alt+B"
            keyShortcuts="Control+Alt+B"
            isPressed={rightPane.isOn}
            onClick={rightPane.onToggle}
            buttonRef={rightPane.buttonRef}
          />
        )}
        <div className={`flex items-center gap-1 ${HIDDEN_WHEN_TINY}`}>
          <Divider />
          <SettingsMenu user={user} onOpenSettings={props.onOpenSettings} onOpenHelp={props.onOpenHelp} />
          <ProfileMenu user={user} onSignOut={props.onSignOut} />
        </div>
        <WindowControls />
      </div>
    </header>
  );
}
