import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { kvStore } from '@/client-core';

export const ACTIVITY_BAR_WIDTH = 56;
export const ACTIVITY_BAR_EXPANDED_WIDTH = 200;
export const DOCK_DEFAULT_HEIGHT = 240;
const DOCK_MIN_RESTORED_HEIGHT = 160;
const DOCK_MAX_RESTORED_HEIGHT = 480;

/** How the frame reads the Bridge: reachable, reachable without realtime, probing, or gone. */
export type FrameLinkStatus = 'online' | 'degraded' | 'connecting' | 'offline';

export interface ActivityItem {
  id: string;
  label: string;
  href: string;
  icon: LucideIcon;
  badge?: ReactNode;
  disabled?: boolean;
  children?: ActivityItem[];
}

export interface ActivitySection {
  id: string;
  label: string;
  glyph: string;
  items: ActivityItem[];
}

export interface DockTab {
  id: string;
  label: string;
  /**
   * Drawn after the label: a `DockBadge`, or a component that draws one while it has
   * something to count, so that a count changing often redraws only itself.
   */
  badge?: ReactNode;
  content: ReactNode;
}

export interface DockRecord {
  open: boolean;
  activeTabId: string;
  height: number;
}

export interface BreadcrumbSegment {
  href: string;
  label: string;
}

/** An item is active on its own route and on every route below it. */
export function isRouteActive(pathname: string, href: string): boolean {
  return pathname === href || pathname.startsWith(`${href}/`);
}

export function breadcrumbSegments(pathname: string): BreadcrumbSegment[] {
  const parts = pathname.split('/').filter((part) => part !== '');
  return parts.map((part, index) => ({
    href: `/${parts.slice(0, index + 1).join('/')}`,
    label: part
      .split('-')
      .map((piece) => piece.charAt(0).toUpperCase() + piece.slice(1))
      .join(' '),
  }));
}

export function initialsOf(name?: string, email?: string): string {
  const source = name?.trim() || email?.trim() || '';
  if (source === '') return '?';
  const words = source.split(/\s+/);
  if (words.length >= 2) return (words[0]!.charAt(0) + words[1]!.charAt(0)).toUpperCase();
  return source.charAt(0).toUpperCase();
}

export function readStoredExpanded(key: string): boolean {
  return kvStore.getString(key) === 'true';
}

function storedObject(key: string): Record<string, unknown> | null {
  const value = kvStore.getJSON(key);
  return typeof value === 'object' && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

/** The stored open flag of the dock, when the record holds one. */
export function readStoredDockOpen(key: string): boolean | undefined {
  const open = storedObject(key)?.open;
  return typeof open === 'boolean' ? open : undefined;
}

/** Sets only the open member, keeping whatever else the record holds. */
export function writeDockOpen(key: string, open: boolean): void {
  kvStore.set(key, JSON.stringify({ ...(storedObject(key) ?? {}), open }));
}

export function defaultDockTabId(tabs: readonly DockTab[], defaultTabId?: string): string {
  return tabs.some((tab) => tab.id === defaultTabId) ? defaultTabId! : (tabs[0]?.id ?? '');
}

/** The dock's tab and height from a complete stored record; anything else keeps the defaults. */
export function restoreDock(
  key: string,
  tabs: readonly DockTab[],
  defaultTabId?: string,
): { activeTabId: string; height: number } {
  const fallback = { activeTabId: defaultDockTabId(tabs, defaultTabId), height: DOCK_DEFAULT_HEIGHT };
  const stored = storedObject(key);
  if (
    !stored ||
    typeof stored.open !== 'boolean' ||
    typeof stored.activeTabId !== 'string' ||
    typeof stored.height !== 'number'
  ) {
    return fallback;
  }
  const { activeTabId, height } = stored;
  return {
    activeTabId: tabs.some((tab) => tab.id === activeTabId) ? activeTabId : fallback.activeTabId,
    height:
      height >= DOCK_MIN_RESTORED_HEIGHT && height <= DOCK_MAX_RESTORED_HEIGHT ? height : DOCK_DEFAULT_HEIGHT,
  };
}
