import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bridgeAlert } from '@/test-support';
import type * as ClientCore from '@/client-core';

const INTERFACES = [{ id: 'lab', name: 'Lab results', status: 'healthy' }];

// The feed's body as the Bridge would send it; each test sets how it answers.
let answerFeed: (signal?: AbortSignal) => Promise<string | null>;
const feedBody = (data: unknown) => Promise.resolve(JSON.stringify({ success: true, data }));

vi.mock('@/client-core', async (importOriginal) => {
  const actual = await importOriginal<typeof ClientCore>();
  return {
    ...actual,
    getText: (_path: string, signal?: AbortSignal) => answerFeed(signal),
    getInterfaces: async () => ({ success: true, data: INTERFACES }),
  };
});

const { useNorvStore } = await import('@/client-core');
const { AlertFeed } = await import('./alert-feed');

interface Pending {
  settle: (body: string) => void;
}

/** A Bridge whose feed answers wait until the test settles them. */
function heldBridge() {
  const pending: Pending[] = [];
  answerFeed = () => new Promise<string | null>((resolve) => pending.push({ settle: resolve }));
  return pending;
}

/** A Bridge whose feed answers with whatever `feed` holds at the time. */
function liveBridge(feed: { alerts: unknown[] }) {
  answerFeed = () => feedBody(feed.alerts);
}

const body = (data: unknown) => JSON.stringify({ success: true, data });
const ids = () => useNorvStore.getState().alerts.map((alert) => alert.id);
const flush = async () => {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

beforeEach(() => {
  useNorvStore.getState().reset();
});

describe('the alert feed refresh', () => {
  it('applies only the latest started refresh when an older answer lands last', async () => {
    const pending = heldBridge();
    const feed = new AlertFeed();
    const older = feed.refresh();
    await flush();
    const newer = feed.refresh();
    await flush();
    expect(pending).toHaveLength(2);
    pending[1]!.settle(body([bridgeAlert('new')]));
    expect(await newer).toBe('applied');
    pending[0]!.settle(body([bridgeAlert('old')]));
    expect(await older).toBe('superseded');
    expect(ids()).toEqual(['new']);
  });

  it('gives up a refresh past its time limit, so the next one can start', async () => {
    const pending = heldBridge();
    const feed = new AlertFeed(30);
    const slow = feed.refresh();
    expect(feed.isRunning).toBe(true);
    expect(await slow).toBe('timed-out');
    expect(feed.isRunning).toBe(false);
    pending[0]!.settle(body([bridgeAlert('late')]));
    await flush();
    expect(ids()).toEqual([]);
  });

  it('leaves the store alone when nothing changed, and keeps unchanged alerts as they were', async () => {
    const feed = { alerts: [bridgeAlert('a'), bridgeAlert('b')] };
    liveBridge(feed);
    const refresher = new AlertFeed();
    expect(await refresher.refresh()).toBe('applied');
    const first = useNorvStore.getState().alerts;
    expect(first[0]?.interfaceName).toBe('Lab results');

    expect(await refresher.refresh()).toBe('unchanged');
    expect(useNorvStore.getState().alerts).toBe(first);

    feed.alerts = [bridgeAlert('a'), bridgeAlert('b', 'Changed'), bridgeAlert('c')];
    expect(await refresher.refresh()).toBe('applied');
    const next = useNorvStore.getState().alerts;
    expect(next[0]).toBe(first[0]);
    expect(next[1]?.summary).toBe('Changed');
    expect(next.map((alert) => alert.id)).toEqual(['a', 'b', 'c']);
  });

  it('applies the same answer again when the store changed in between', async () => {
    liveBridge({ alerts: [bridgeAlert('a')] });
    const refresher = new AlertFeed();
    await refresher.refresh();
    useNorvStore.getState().addAlert({ ...useNorvStore.getState().alerts[0]!, id: 'from-hub' });
    expect(await refresher.refresh()).toBe('applied');
    expect(ids()).toEqual(['a']);
  });

  it('leaves out an unreadable alert and keeps the others', async () => {
    liveBridge({ alerts: [bridgeAlert('a'), { id: 'broken', summary: null }, bridgeAlert('c')] });
    await new AlertFeed().refresh();
    expect(ids()).toEqual(['a', 'c']);
  });

  it('changes nothing when the feed call fails', async () => {
    liveBridge({ alerts: [bridgeAlert('a')] });
    const refresher = new AlertFeed();
    await refresher.refresh();
    const before = useNorvStore.getState().alerts;
    answerFeed = () =>
      Promise.resolve(JSON.stringify({ success: false, error: { code: 'X', message: 'busy' } }));
    expect(await refresher.refresh()).toBe('failed');
    expect(useNorvStore.getState().alerts).toBe(before);
  });
});
