import { beforeEach, describe, expect, it, vi } from 'vitest';
import { kvStore, useNorvStore, type MonitoredInterface } from '@/client-core';
import { alertItem } from '@/test-support';
import { CLI_MIRROR_FALLBACK, copyCliMirror, getCliMirror, publishCliMirror } from './cli-mirror';
import {
  SOURCE_DENSITY_KEY,
  acknowledgeVisibleAlerts,
  buildWatchCommand,
  cycleSourceDensity,
} from './operator-actions';

beforeEach(() => {
  useNorvStore.getState().reset();
  kvStore.remove(SOURCE_DENSITY_KEY);
  publishCliMirror(null);
});

describe('cycleSourceDensity', () => {
  it.each([
    [null, 'dense'],
    ['huge', 'dense'],
    ['dense', 'default'],
    ['default', 'comfortable'],
    ['comfortable', 'dense'],
  ])('turns %j into %j', (stored, expected) => {
    if (stored !== null) kvStore.set(SOURCE_DENSITY_KEY, stored);
    cycleSourceDensity();
    expect(kvStore.getString(SOURCE_DENSITY_KEY)).toBe(expected);
  });
});

describe('buildWatchCommand', () => {
  const feed = (vendorProfile?: string) =>
    ({ id: 'adt', name: 'ADT', directoryPath: 'C:\\feeds\\adt', vendorProfile }) as MonitoredInterface;

  it.each([
    [null, [feed()], 'corvane norv watch --path /mirth/pickup'],
    ['adt', [feed()], 'corvane norv watch --path C:\\feeds\\adt'],
    ['adt', [feed('epic')], 'corvane norv watch --path C:\\feeds\\adt --profile epic'],
    ['gone', [feed()], 'corvane norv watch --path /mirth/pickup'],
  ])('with selection %j', (selected, interfaces, expected) => {
    useNorvStore.getState().setInterfaces(interfaces);
    useNorvStore.getState().setSelectedInterfaceId(selected);
    expect(buildWatchCommand()).toBe(expected);
  });
});

describe('the CLI mirror', () => {
  it('copies the fallback before anything is published, then the trimmed text, and clears on blank', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    expect(await copyCliMirror()).toEqual({ text: CLI_MIRROR_FALLBACK, refusal: null });
    publishCliMirror('  corvane norv watch --path /x  ');
    expect(await copyCliMirror()).toEqual({ text: 'corvane norv watch --path /x', refusal: null });
    expect(writeText).toHaveBeenLastCalledWith('corvane norv watch --path /x');
    publishCliMirror('   ');
    expect(getCliMirror()).toBeNull();
  });

  it.each([
    {
      clipboard: 'refuses it',
      navigator: { clipboard: { writeText: () => Promise.reject(new Error('denied')) } },
      refusal: 'denied',
    },
    {
      clipboard: 'refuses it without a word',
      navigator: { clipboard: { writeText: () => Promise.reject(new Error('')) } },
      refusal: 'The clipboard refused the text.',
    },
    { clipboard: 'is missing', navigator: {}, refusal: 'The clipboard is not available here.' },
  ])('resolves to the text and the reason when the clipboard $clipboard', async ({ navigator, refusal }) => {
    vi.stubGlobal('navigator', navigator);
    await expect(copyCliMirror()).resolves.toEqual({ text: 'corvane --help', refusal });
  });
});

describe('acknowledgeVisibleAlerts', () => {
  const T = '2026-03-01T12:00:00Z';
  // Every hundredth alert is already acknowledged, and the last id comes twice: once
  // acknowledged, once not, as a feed list and a later hub alert can leave it.
  const mixed = (size: number) => [
    ...Array.from({ length: size }, (_, index) =>
      alertItem(`a${index}`, T, { acknowledged: index % 100 === 0 }),
    ),
    alertItem(`a${size - 1}`, T, { acknowledged: true }),
  ];

  it.each([
    { list: 'ten thousand alerts, some acknowledged', alerts: mixed(10_000), updates: 1 },
    { list: 'one unacknowledged alert', alerts: [alertItem('only', T)], updates: 1 },
    { list: 'only acknowledged alerts', alerts: [alertItem('done', T, { acknowledged: true })], updates: 0 },
    { list: 'no alerts', alerts: [], updates: 0 },
  ])(
    'acknowledges $list in $updates store update(s), keeping what it does not change',
    ({ alerts, updates }) => {
      const interfaces = [{ id: 'adt', name: 'ADT', directoryPath: '/x' } as MonitoredInterface];
      useNorvStore.getState().setInterfaces(interfaces);
      useNorvStore.getState().setAlerts(alerts);
      const before = useNorvStore.getState();
      let notified = 0;
      const unsubscribe = useNorvStore.subscribe(() => (notified += 1));

      acknowledgeVisibleAlerts();
      unsubscribe();

      const after = useNorvStore.getState();
      expect(notified).toBe(updates);
      expect(after.unacknowledgedCount()).toBe(0);
      expect(after.alerts.filter((item) => !item.acknowledged)).toEqual([]);
      // Same alerts in the same order, with only the flag changed.
      expect(after.alerts.map(({ acknowledged: _, ...rest }) => rest)).toEqual(
        alerts.map(({ acknowledged: _, ...rest }) => rest),
      );
      // Alerts already acknowledged stay the very same records, and so does the rest of the store.
      alerts.forEach((item, index) => {
        if (item.acknowledged) expect(after.alerts[index]).toBe(item);
      });
      if (updates === 0) expect(after).toBe(before);
      expect(after.interfaces).toBe(interfaces);
      expect(after.alertFilters).toBe(before.alertFilters);
      expect(after.selectedAlertIds).toBe(before.selectedAlertIds);
    },
  );
});
