import { describe, expect, it, vi } from 'vitest';
import type { BridgeEnvelope } from '@/client-core';
import { KEYS, memoryStorage, fakeRequests, storeWith, storedThread } from './fixtures/ai-store';
import { PHI_WARNING } from './ai-store';

const NOW = Date.parse('2026-03-10T12:00:00Z');
const daysAgo = (days: number) => new Date(NOW - days * 86_400_000).toISOString();
const clock = () => NOW;
const threadMap = (...threads: ReturnType<typeof storedThread>[]) =>
  Object.fromEntries(threads.map((t) => [t.id, t]));

describe('loading the stored history', () => {
  it('starts with one unsaved empty thread when nothing usable is stored', () => {
    for (const stored of [undefined, 'not json', [1, 2], null]) {
      const storage = memoryStorage(stored === undefined ? {} : { [KEYS.threads]: stored });
      if (stored === 'not json') storage.setItem(KEYS.threads, '{');
      const state = storeWith({ storage, now: clock }).getState();
      expect(Object.values(state.threads)).toHaveLength(1);
      expect(state.getActiveThread().title).toBe('New thread');
      expect(storage.json(KEYS.active)).toBeUndefined();
    }
  });

  it('drops stored entries of the wrong shape instead of failing, and normalises modes', () => {
    const storage = memoryStorage({
      [KEYS.threads]: {
        nothing: null,
        list: [1],
        noMessages: {
          id: 'noMessages',
          title: 'x',
          mode: 'ask',
          createdAt: daysAgo(1),
          updatedAt: daysAgo(1),
        },
        noDate: { ...storedThread('noDate', daysAgo(1)), updatedAt: undefined },
        triage: storedThread('triage', daysAgo(1), { mode: 'triage' as never }),
        agent: storedThread('agent', daysAgo(2), { mode: 'agent' as never }),
        other: storedThread('other', daysAgo(3), { mode: 'poetry' as never }),
      },
      [KEYS.active]: 'agent',
    });
    const state = storeWith({ storage, now: clock }).getState();
    expect(Object.fromEntries(Object.values(state.threads).map((t) => [t.id, t.mode]))).toEqual({
      triage: 'explain',
      agent: 'run',
      other: 'ask',
    });
    expect(state.activeThreadId).toBe('agent');
  });

  it('prunes with the policy last applied on this device, not the default', () => {
    const old = storedThread('old', daysAgo(60));
    const storage = memoryStorage({
      [KEYS.threads]: threadMap(storedThread('new', daysAgo(1)), old),
      [KEYS.active]: 'old',
      [KEYS.policy]: { retentionDays: 90, maxThreads: 200 },
    });
    const state = storeWith({ storage, now: clock }).getState();
    expect(Object.keys(state.threads).sort()).toEqual(['new', 'old']);
    expect(state.historyPolicy).toEqual({ retentionDays: 90, maxThreads: 200 });
    expect(state.activeThreadId).toBe('old');

    const fresh = memoryStorage({ [KEYS.threads]: threadMap(storedThread('new', daysAgo(1)), old) });
    expect(Object.keys(storeWith({ storage: fresh, now: clock }).getState().threads)).toEqual(['new']);
  });

  it('writes nothing on a device that keeps no history, before the settings answer', () => {
    const storage = memoryStorage({ [KEYS.policy]: { retentionDays: 0, maxThreads: 50 } });
    const store = storeWith({ storage, now: clock });
    store.getState().createThread();
    store.getState().setMode('explain');
    expect(storage.json(KEYS.threads)).toBeUndefined();
    expect(Object.keys(store.getState().threads)).toHaveLength(2);
  });
});

describe('thread actions', () => {
  it('persists members newest first and falls back to the newest for a pruned active thread', () => {
    const storage = memoryStorage({
      [KEYS.threads]: threadMap(
        storedThread('a', daysAgo(3)),
        storedThread('b', daysAgo(1)),
        storedThread('c', daysAgo(2)),
      ),
      [KEYS.active]: 'a',
    });
    const store = storeWith({ storage, now: clock });
    store.getState().setHistoryPolicy({ retentionDays: 7, maxThreads: 2 });
    expect(Object.keys(storage.json(KEYS.threads) as object)).toEqual(['b', 'c']);
    expect(store.getState().activeThreadId).toBe('b');
    expect(Object.keys(store.getState().threads).sort()).toEqual(['b', 'c']);
    expect(storage.json(KEYS.active)).toBe('b');
    expect(storage.json(KEYS.policy)).toEqual({ retentionDays: 7, maxThreads: 2 });
  });

  it('with sixty recent threads and a limit of fifty drops the ten oldest', () => {
    const threads = Array.from({ length: 60 }, (_, i) =>
      storedThread(`t${i}`, new Date(NOW - i * 60_000).toISOString()),
    );
    const storage = memoryStorage({
      [KEYS.threads]: threadMap(...threads),
      [KEYS.policy]: { retentionDays: 90, maxThreads: 200 },
    });
    const store = storeWith({ storage, now: clock });
    store.getState().setHistoryPolicy({ retentionDays: 30, maxThreads: 50 });
    expect(Object.keys(store.getState().threads)).toHaveLength(50);
    expect(store.getState().threads.t50).toBeUndefined();
  });

  it('keeps threads in memory but removes both keys under a policy with a 0', () => {
    const storage = memoryStorage({
      [KEYS.threads]: threadMap(storedThread('a', daysAgo(1))),
      [KEYS.active]: 'a',
    });
    const store = storeWith({ storage, now: clock });
    store.getState().setHistoryPolicy({ retentionDays: 0, maxThreads: 50 });
    expect(storage.json(KEYS.threads)).toBeUndefined();
    expect(storage.json(KEYS.active)).toBeUndefined();
    expect(store.getState().threads.a).toBeDefined();
  });

  it('archives the active thread into a new one when every other thread is archived', () => {
    const storage = memoryStorage({
      [KEYS.threads]: threadMap(
        storedThread('a', daysAgo(1)),
        storedThread('b', daysAgo(2), { archived: true }),
      ),
      [KEYS.active]: 'a',
    });
    const store = storeWith({ storage, now: clock });
    store.getState().archiveThread('a');
    const state = store.getState();
    expect(state.threads.a?.archived).toBe(true);
    expect(state.activeThreadId).not.toMatch(/^[ab]$/);
    expect(state.getActiveThread()).toMatchObject({ title: 'New thread', mode: 'ask', messages: [] });
    state.unarchiveThread('b');
    expect(store.getState().threads.b?.archived).toBe(false);
    expect(store.getState().activeThreadId).toBe(state.activeThreadId);
  });

  it('creates threads in the active mode, clearing the pins, and switches only to threads that exist', () => {
    const onCreateThread = vi.fn();
    const store = storeWith({ storage: memoryStorage(), now: clock, onCreateThread });
    store.getState().setMode('explain');
    const first = store.getState().activeThreadId;
    const id = store.getState().createThread();
    expect(onCreateThread).toHaveBeenCalledTimes(1);
    expect(store.getState().threads[id]?.mode).toBe('explain');
    store.getState().switchThread('missing');
    expect(store.getState().activeThreadId).toBe(id);
    store.getState().switchThread(first);
    expect(store.getState().activeThreadId).toBe(first);
  });

  it('clearCurrent brings back "New thread" so the next message names it again', async () => {
    const store = storeWith({ storage: memoryStorage(), now: clock });
    await store.getState().submit('first words', { ambient: {}, pins: [] });
    expect(store.getState().getActiveThread().title).toBe('first words');
    store.getState().clearCurrent();
    expect(store.getState().getActiveThread()).toMatchObject({ title: 'New thread', messages: [] });
    await store.getState().submit('second words', { ambient: {}, pins: [] });
    expect(store.getState().getActiveThread().title).toBe('second words');
  });

  it('exports every thread, archived ones too, newest first, with the PHI warning', () => {
    const storage = memoryStorage({
      [KEYS.threads]: threadMap(
        storedThread('a', daysAgo(2), { archived: true }),
        storedThread('b', daysAgo(1)),
      ),
    });
    const exported = storeWith({ storage, now: clock }).getState().exportHistory();
    expect(exported).toMatchObject({
      exportVersion: 1,
      exportedAt: new Date(NOW).toISOString(),
      product: 'Norv',
      scope: 'device-product',
      phiWarning: PHI_WARNING,
      policy: { retentionDays: 30, maxThreads: 50 },
    });
    expect(exported.threads.map((t) => t.id)).toEqual(['b', 'a']);
    expect(PHI_WARNING).toBe(
      'This export can contain PHI and message content. Store and share it according to your organization policy.',
    );
  });

  it('refuses to clear all history while a background run is stored, even after a reload', () => {
    const storage = memoryStorage({
      [KEYS.threads]: threadMap(storedThread('a', daysAgo(1))),
      [KEYS.backgroundRun]: { runId: 'run-1', threadId: 'a', messageId: 'm-1' },
    });
    const store = storeWith({ storage, now: clock });
    expect(store.getState().clearAllHistory()).toBe(false);
    expect(store.getState().threads.a).toBeDefined();
    storage.removeItem(KEYS.backgroundRun);
    store.getState().setMode('guide');
    expect(store.getState().clearAllHistory()).toBe(true);
    const state = store.getState();
    expect(Object.values(state.threads)).toEqual([expect.objectContaining({ mode: 'guide', messages: [] })]);
    expect(storage.json(KEYS.threads)).toEqual({
      [state.activeThreadId]: state.threads[state.activeThreadId],
    });
  });

  it('counts a background start still on its way as a run in progress', async () => {
    let answer: (value: BridgeEnvelope<{ runId: string }>) => void = () => undefined;
    const requests = fakeRequests({
      startAgentRun: vi.fn(
        () => new Promise<BridgeEnvelope<{ runId: string }>>((resolve) => (answer = resolve)),
      ),
    });
    const store = storeWith({ storage: memoryStorage(), now: clock, requests });
    const first = store.getState().submitAgentBackground('watch the lab feed', { ambient: {}, pins: [] });
    await store.getState().submitAgentBackground('and the pharmacy feed', { ambient: {}, pins: [] });
    expect(store.getState().clearAllHistory()).toBe(false);
    expect(requests.startAgentRun).toHaveBeenCalledTimes(1);
    expect(store.getState().getActiveThread().messages.at(-1)?.error).toBe(
      'A background run is already in progress. Wait for it to finish.',
    );
    answer({ success: true, data: { runId: 'run-1' } });
    await first;
  });
});
