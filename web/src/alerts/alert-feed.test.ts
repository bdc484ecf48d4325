import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bridgeAlert } from '@/test-support';
import type * as ClientCore from '@/client-core';

const INTERFACES = [{ id: 'lab', name: 'Lab results', status: 'healthy' }];

// The feed's body as the Bridge would send it; each test sets how it answers.
let answerFeed: (signal?: AbortSignal) => Promise<string | null>;
const answerWithInterfaces = async () => ({ success: true, data: INTERFACES });
let answerInterfaces: () => Promise<unknown> = answerWithInterfaces;
const feedBody = (data: unknown) => Promise.resolve(JSON.stringify({ success: true, data }));

vi.mock('@/client-core', async (importOriginal) => {
  const actual = await importOriginal<typeof ClientCore>();
  return {
    ...actual,
    getText: (_path: string, signal?: AbortSignal) => answerFeed(signal),
    getInterfaces: () => answerInterfaces(),
  };
});

const { forgetSessionData, useNorvStore } = await import('@/client-core');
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
  answerInterfaces = answerWithInterfaces;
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

  it('reads the feed without waiting for an interface list that does not answer, naming by the last good one', async () => {
    const feed = { alerts: [bridgeAlert('a')] };
    liveBridge(feed);
    const refresher = new AlertFeed(1_000);
    await refresher.refresh();
    answerInterfaces = () => new Promise(() => undefined);
    feed.alerts = [bridgeAlert('a'), bridgeAlert('b')];
    expect(await refresher.refresh()).toBe('applied');
    expect(useNorvStore.getState().alerts.map((alert) => alert.interfaceName)).toEqual([
      'Lab results',
      'Lab results',
    ]);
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

describe('alerts acknowledged in the page', () => {
  type Store = ReturnType<typeof useNorvStore.getState>;
  const everyAlert = (store: Store) => store.acknowledgeAlerts(store.alerts.map((alert) => alert.id));
  // The store's alerts in order, each acknowledged one marked with a star.
  const flags = () =>
    useNorvStore
      .getState()
      .alerts.map((alert) => `${alert.id}${alert.acknowledged ? '*' : ''}`)
      .join(' ');
  const mapped = (id: string, summary?: string) => ({
    ...useNorvStore.getState().alerts.find((alert) => alert.id === id)!,
    acknowledged: false,
    ...(summary === undefined ? {} : { summary }),
  });

  interface Case {
    case: string;
    acknowledge: (store: Store) => void;
    then: () => void;
    feed: ReturnType<typeof bridgeAlert>[];
    hub?: () => void;
    held: string;
  }

  // Each case reads a, b and c from the feed, acknowledges in the page, lets the feed and
  // the hub bring alerts again, and reads what the store then holds.
  it.each<Case>([
    {
      case: 'all acknowledged, then a refresh brings them back with a new one',
      acknowledge: everyAlert,
      then: () => undefined,
      feed: [bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('c'), bridgeAlert('d')],
      held: 'a* b* c* d',
    },
    {
      case: 'one acknowledged, then a refresh brings it back with a new one',
      acknowledge: (store) => store.acknowledgeAlert('b'),
      then: () => undefined,
      feed: [bridgeAlert('d'), bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('c')],
      held: 'd a b* c',
    },
    {
      case: 'one acknowledged, then a refresh brings it back changed',
      acknowledge: (store) => store.acknowledgeAlert('b'),
      then: () => undefined,
      feed: [bridgeAlert('a'), bridgeAlert('b', 'Seen again'), bridgeAlert('c')],
      held: 'a b* c',
    },
    {
      case: 'all acknowledged, then the hub brings one again with a new one',
      acknowledge: everyAlert,
      then: () => undefined,
      feed: [bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('c')],
      hub: () =>
        useNorvStore.getState().addAlerts([mapped('c', 'Pushed again'), { ...mapped('a'), id: 'e' }]),
      // The alert brought again takes the place of the one held, and is still acknowledged.
      held: 'e c* a* b*',
    },
    {
      case: 'all acknowledged, then the session ends',
      acknowledge: everyAlert,
      then: forgetSessionData,
      feed: [bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('c')],
      held: 'a b c',
    },
    {
      case: 'all acknowledged, then the store is reset',
      acknowledge: everyAlert,
      then: () => useNorvStore.getState().reset(),
      feed: [bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('c')],
      held: 'a b c',
    },
  ])('$case', async ({ acknowledge, then, feed, hub, held }) => {
    const bridge = { alerts: [bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('c')] };
    liveBridge(bridge);
    const refresher = new AlertFeed();
    await refresher.refresh();
    acknowledge(useNorvStore.getState());
    then();
    bridge.alerts = feed;
    await refresher.refresh();
    hub?.();

    expect(flags()).toBe(held);
    const unacknowledged = held.split(' ').filter((alert) => !alert.endsWith('*')).length;
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(unacknowledged);
  });

  it('tells nobody of a refresh that brings back only what was acknowledged, and keeps those records', async () => {
    const bridge = { alerts: [bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('c')] };
    liveBridge(bridge);
    const refresher = new AlertFeed();
    await refresher.refresh();
    useNorvStore.getState().acknowledgeAlert('b');
    const acknowledged = useNorvStore.getState().alerts;
    let notified = 0;
    const unsubscribe = useNorvStore.subscribe(() => (notified += 1));

    expect(await refresher.refresh()).toBe('unchanged');
    expect(await refresher.refresh()).toBe('unchanged');
    expect(notified).toBe(0);
    expect(useNorvStore.getState().alerts).toBe(acknowledged);

    // A new alert is one change, and the alerts around it stay the records they were.
    bridge.alerts = [bridgeAlert('n'), ...bridge.alerts];
    expect(await refresher.refresh()).toBe('applied');
    unsubscribe();
    expect(notified).toBe(1);
    const [added, ...kept] = useNorvStore.getState().alerts;
    expect(added).toMatchObject({ id: 'n', acknowledged: false });
    kept.forEach((alert, index) => expect(alert).toBe(acknowledged[index]));
  });
});
