import { beforeEach, describe, expect, it, vi } from 'vitest';
import { kvStore, useNorvStore, type AlertItem, type MonitoredInterface } from '@/client-core';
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
  it('acknowledges every alert of the store', () => {
    const alert = (id: string, acknowledged: boolean) => ({ id, acknowledged, summary: id }) as AlertItem;
    useNorvStore.getState().setAlerts([alert('a', false), alert('b', true), alert('c', false)]);
    acknowledgeVisibleAlerts();
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(0);
  });
});
