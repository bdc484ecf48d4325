import { beforeEach, describe, expect, it } from 'vitest';
import { kvStore } from '@/client-core';
import {
  breadcrumbSegments,
  initialsOf,
  isRouteActive,
  readStoredDockOpen,
  readStoredExpanded,
  restoreDock,
  writeDockOpen,
  type DockTab,
} from './frame-model';

const DOCK_KEY = 'test:dock';
const EXPANDED_KEY = 'test:expanded';
const tabs: DockTab[] = [
  { id: 'live-alert-tail', label: 'Live alert tail', content: null },
  { id: 'recent-events', label: 'Recent events', content: null },
];

beforeEach(() => {
  kvStore.remove(DOCK_KEY);
  kvStore.remove(EXPANDED_KEY);
});

describe('isRouteActive', () => {
  it.each([
    ['/alerts', '/alerts', true],
    ['/alerts/42', '/alerts', true],
    ['/alertsx', '/alerts', false],
    ['/alerts-archive', '/alerts', false],
    ['/', '/alerts', false],
  ])('%s under %s is %s', (path, href, expected) => {
    expect(isRouteActive(path, href)).toBe(expected);
  });
});

describe('breadcrumbSegments', () => {
  it.each([
    ['/', []],
    ['/circuit-breakers', [{ href: '/circuit-breakers', label: 'Circuit Breakers' }]],
    [
      '/analytics/query/',
      [
        { href: '/analytics', label: 'Analytics' },
        { href: '/analytics/query', label: 'Query' },
      ],
    ],
  ])('%s', (path, expected) => {
    expect(breadcrumbSegments(path)).toEqual(expected);
  });
});

describe('initialsOf', () => {
  it.each([
    ['Ada Lovelace', undefined, 'AL'],
    ['  grace  brewster hopper ', undefined, 'GB'],
    ['Ada', undefined, 'A'],
    ['', 'ops@clinic.example', 'O'],
    ['', undefined, '?'],
    [undefined, '   ', '?'],
  ])('%j / %j gives %s', (name, email, expected) => {
    expect(initialsOf(name, email)).toBe(expected);
  });
});

describe('stored frame preferences', () => {
  it.each([
    ['true', true],
    ['TRUE', false],
    ['1', false],
    [null, false],
  ])('the expanded key holding %j gives %s', (stored, expected) => {
    if (stored !== null) kvStore.set(EXPANDED_KEY, stored);
    expect(readStoredExpanded(EXPANDED_KEY)).toBe(expected);
  });

  it('takes the open flag from a partial record but keeps the default tab and height', () => {
    kvStore.set(DOCK_KEY, JSON.stringify({ open: true }));
    expect(readStoredDockOpen(DOCK_KEY)).toBe(true);
    expect(restoreDock(DOCK_KEY, tabs, 'live-alert-tail')).toEqual({
      activeTabId: 'live-alert-tail',
      height: 240,
    });
  });

  it.each([
    [
      { open: false, activeTabId: 'recent-events', height: 300 },
      { activeTabId: 'recent-events', height: 300 },
    ],
    [
      { open: false, activeTabId: 'nope', height: 600 },
      { activeTabId: 'live-alert-tail', height: 240 },
    ],
    [
      { open: false, activeTabId: 'recent-events', height: 159 },
      { activeTabId: 'recent-events', height: 240 },
    ],
    [
      { open: 'yes', activeTabId: 'recent-events', height: 300 },
      { activeTabId: 'live-alert-tail', height: 240 },
    ],
  ])('restores %j as %j', (record, expected) => {
    kvStore.set(DOCK_KEY, JSON.stringify(record));
    expect(restoreDock(DOCK_KEY, tabs, 'live-alert-tail')).toEqual(expected);
  });

  it('falls back to the first tab when the default is not one of the tabs', () => {
    expect(restoreDock(DOCK_KEY, tabs, 'missing').activeTabId).toBe('live-alert-tail');
  });

  it('ignores an unreadable record and writes only the open member over what is stored', () => {
    kvStore.set(DOCK_KEY, '{broken');
    expect(readStoredDockOpen(DOCK_KEY)).toBeUndefined();
    writeDockOpen(DOCK_KEY, true);
    expect(kvStore.getJSON(DOCK_KEY)).toEqual({ open: true });
    kvStore.set(DOCK_KEY, JSON.stringify({ open: true, activeTabId: 'recent-events', height: 300 }));
    writeDockOpen(DOCK_KEY, false);
    expect(kvStore.getJSON(DOCK_KEY)).toEqual({ open: false, activeTabId: 'recent-events', height: 300 });
  });
});
