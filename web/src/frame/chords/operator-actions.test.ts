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
    expect(await copyCliMirror()).toBe(CLI_MIRROR_FALLBACK);
    publishCliMirror('  corvane norv watch --path /x  ');
    expect(await copyCliMirror()).toBe('corvane norv watch --path /x');
    expect(writeText).toHaveBeenLastCalledWith('corvane norv watch --path /x');
    publishCliMirror('   ');
    expect(getCliMirror()).toBeNull();
  });

  it('still resolves to the text when the clipboard refuses it', async () => {
    vi.stubGlobal('navigator', { clipboard: { writeText: vi.fn().mockRejectedValue(new Error('denied')) } });
    await expect(copyCliMirror()).resolves.toBe('corvane --help');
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
