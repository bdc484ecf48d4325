import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { removeFakeShell } from '../fixtures/shell';
import type { ShellStore } from '../shell-globals';
import {
  __resetKvStoreForTests,
  KV_HYDRATE_LIMIT_MS,
  KV_STORE_LATE_MESSAGE,
  kvStorage,
  kvStore,
} from './kv-store';
import { getHighContrast, getNorvAppearancePreferences, setHighContrast } from './preferences';

/** A stand-in for the shell's store file, recording what reaches it. */
function installShellStoreFile(
  initial: Record<string, unknown>,
  options: { failOpen?: boolean; neverAnswers?: boolean; refuseSave?: string } = {},
) {
  const entries = new Map(Object.entries(initial));
  const saves: Record<string, unknown>[] = [];
  const file: ShellStore = {
    get: async (key) => entries.get(key),
    set: async (key, value) => void entries.set(key, value),
    delete: async (key) => entries.delete(key),
    has: async (key) => entries.has(key),
    keys: async () => [...entries.keys()],
    values: async () => [...entries.values()],
    entries: async () => [...entries.entries()],
    length: async () => entries.size,
    clear: async () => entries.clear(),
    reset: async () => undefined,
    reload: async () => undefined,
    save: async () => {
      // The shell answers a refused write with its error text and keeps its last good file.
      if (options.refuseSave) throw options.refuseSave;
      saves.push(Object.fromEntries(entries));
    },
  };
  const load = vi.fn(async () => {
    if (options.neverAnswers) return new Promise<ShellStore>(() => undefined);
    if (options.failOpen) throw new Error('store plugin missing');
    return file;
  });
  window.__NORV__ = { core: { invoke: async () => null }, store: { load } };
  window.__NORV_INTERNALS__ = { invoke: async () => null };
  return { entries, saves, load };
}

async function settle() {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

beforeEach(() => {
  window.localStorage.clear();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  __resetKvStoreForTests();
});

afterEach(removeFakeShell);

describe('kvStore values', () => {
  it('stores objects as JSON text and text unchanged', () => {
    kvStore.set('norv:fleet:density', { rows: 'compact' });
    kvStore.set('corvane:norv:copilot-open', 'open');
    expect(kvStore.getString('norv:fleet:density')).toBe('{"rows":"compact"}');
    expect(kvStore.getJSON('norv:fleet:density')).toEqual({ rows: 'compact' });
    expect(kvStore.getString('corvane:norv:copilot-open')).toBe('open');
    expect(kvStore.getJSON('corvane:norv:copilot-open')).toBeNull();
    expect(window.localStorage.getItem('norv:fleet:density')).toBe('{"rows":"compact"}');
    kvStorage.removeItem('norv:fleet:density');
    expect(kvStore.getString('norv:fleet:density')).toBeNull();
    expect(window.localStorage.getItem('norv:fleet:density')).toBeNull();
  });

  it('keeps serving a value when local storage refuses the write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    kvStore.set('norv:bottom-dock', 'open');
    expect(kvStore.getString('norv:bottom-dock')).toBe('open');
    expect(console.warn).toHaveBeenCalledWith(expect.stringContaining('norv:bottom-dock'), expect.anything());
  });

  it('reads high contrast only from the exact text "true"', () => {
    kvStore.set('corvane:shell:high-contrast', 'TRUE');
    expect(getHighContrast()).toBe(false);
    setHighContrast(true);
    expect(getHighContrast()).toBe(true);
    expect(document.documentElement.getAttribute('data-contrast')).toBe('high');
    setHighContrast(false);
    expect(document.documentElement.hasAttribute('data-contrast')).toBe(false);
  });

  it.each([
    [null, 'scroll'],
    ['{"alertPeekMessageLayout":"wrap"}', 'wrap'],
    ['{"alertPeekMessageLayout":"WRAP"}', 'scroll'],
    ['not json', 'scroll'],
  ])('reads the appearance %j as %s', (stored, layout) => {
    if (stored !== null) window.localStorage.setItem('norv:appearance', stored);
    expect(getNorvAppearancePreferences()).toEqual({ alertPeekMessageLayout: layout });
  });
});

describe('kvStore with the shell store file', () => {
  it('loads the file, then writes through to both targets', async () => {
    const shell = installShellStoreFile({
      'corvane:norv-activity-bar-expanded': true,
      'norv:bottom-dock': 'open',
    });
    await kvStore.hydrate();
    await kvStore.hydrate();
    expect(shell.load).toHaveBeenCalledTimes(1);
    expect(shell.load).toHaveBeenCalledWith('corvane-layout.json', { autoSave: false });
    expect(kvStore.getString('corvane:norv-activity-bar-expanded')).toBe('true');

    kvStore.set('norv:bottom-dock', 'closed');
    await settle();
    expect(shell.entries.get('norv:bottom-dock')).toBe('closed');
    expect(shell.saves.at(-1)).toMatchObject({ 'norv:bottom-dock': 'closed' });
    expect(window.localStorage.getItem('norv:bottom-dock')).toBe('closed');
  });

  it('never lets a write made before loading replace a value held only in the file', async () => {
    const shell = installShellStoreFile({ 'corvane:norv:first-visit-seen': 'true' });
    // A screen that saw no value yet writes its default before the file is read.
    kvStore.set('corvane:norv:first-visit-seen', 'false');
    kvStore.set('norv:fleet:density', 'comfortable');
    await kvStore.hydrate();
    await settle();
    expect(kvStore.getString('corvane:norv:first-visit-seen')).toBe('true');
    expect(shell.entries.get('corvane:norv:first-visit-seen')).toBe('true');
    expect(window.localStorage.getItem('corvane:norv:first-visit-seen')).toBe('true');
    // Keys the file did not hold are carried into it.
    expect(shell.entries.get('norv:fleet:density')).toBe('comfortable');
  });

  it('tells the writer, and the listeners, when the file refuses a write', async () => {
    const refusal = 'cannot write store file corvane-layout.json: it would be larger than 33554432 bytes';
    installShellStoreFile({}, { refuseSave: refusal });
    await kvStore.hydrate();
    const failures: [string, string][] = [];
    kvStore.onWriteFailed((key, error) => failures.push([key, error]));

    const outcome = await kvStore.set('corvane:norv:paid-value-history-v1', 'x'.repeat(100));
    expect(outcome).toEqual({ ok: false, error: expect.stringContaining(refusal) });
    expect(failures).toEqual([['corvane:norv:paid-value-history-v1', expect.stringContaining(refusal)]]);
    // The page keeps the value for the rest of its life.
    expect(kvStore.getString('corvane:norv:paid-value-history-v1')).toBe('x'.repeat(100));
    expect(await kvStore.remove('norv:bottom-dock')).toMatchObject({ ok: false });
  });

  it('reports a write the file took as written', async () => {
    installShellStoreFile({});
    await kvStore.hydrate();
    expect(await kvStore.set('norv:bottom-dock', 'open')).toEqual({ ok: true });
  });

  it('falls back to local storage alone when the file cannot be opened', async () => {
    installShellStoreFile({}, { failOpen: true });
    window.localStorage.setItem('norv:sources:density', 'compact');
    await kvStore.hydrate();
    expect(kvStore.getString('norv:sources:density')).toBe('compact');
    expect(kvStore.isHydrated()).toBe(true);
    expect(console.warn).toHaveBeenCalled();
  });

  it('gives up on a file that never answers and runs on local storage alone', async () => {
    vi.useFakeTimers();
    const shell = installShellStoreFile({}, { neverAnswers: true });
    window.localStorage.setItem('norv:sources:density', 'compact');
    const listener = vi.fn();
    kvStore.onHydrated(listener);
    const hydration = kvStore.hydrate();
    await vi.advanceTimersByTimeAsync(KV_HYDRATE_LIMIT_MS - 1);
    expect(listener).not.toHaveBeenCalled();
    expect(kvStore.loadError()).toBeNull();

    await vi.advanceTimersByTimeAsync(1);
    await hydration;
    vi.useRealTimers();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(kvStore.isHydrated()).toBe(true);
    expect(kvStore.loadError()).toBe(KV_STORE_LATE_MESSAGE);
    expect(kvStore.getString('norv:sources:density')).toBe('compact');
    kvStore.set('norv:bottom-dock', 'open');
    await settle();
    expect(window.localStorage.getItem('norv:bottom-dock')).toBe('open');
    expect(shell.entries.size).toBe(0);
  });

  it('tells listeners when the values are loaded', async () => {
    installShellStoreFile({});
    const listener = vi.fn();
    kvStore.onHydrated(listener);
    expect(listener).not.toHaveBeenCalled();
    await kvStore.hydrate();
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
