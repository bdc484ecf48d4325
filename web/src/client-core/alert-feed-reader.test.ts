import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bridgeAlert } from '@/test-support';
import type { FeedWorkerReply, FeedWorkerRequest } from './alert-feed-protocol';
import { inThreadWorker } from './fixtures/in-thread-worker';

const NAMES = new Map([['lab', 'Lab results']]);
const feed: { alerts: unknown[] } = { alerts: [] };
const replies: FeedWorkerReply[] = [];

const { scope: workerScope, InThreadWorker } = inThreadWorker<FeedWorkerRequest, FeedWorkerReply>({
  replies,
});

vi.stubGlobal('self', workerScope);
vi.stubGlobal('Worker', InThreadWorker);
vi.stubGlobal('fetch', async () => new Response(JSON.stringify({ success: true, data: feed.alerts })));
await import('./alert-feed.worker');
vi.unstubAllGlobals();
const { AlertFeedReader } = await import('./alert-feed-reader');

const signal = () => new AbortController().signal;
const sentItems = () => replies.flatMap((reply) => (reply.type === 'items' ? reply.items : []));

beforeEach(() => {
  vi.stubGlobal('Worker', InThreadWorker);
  vi.stubGlobal('fetch', async () => new Response(JSON.stringify({ success: true, data: feed.alerts })));
  replies.length = 0;
});
afterEach(() => vi.unstubAllGlobals());

describe('the alert feed read in a worker', () => {
  it('sends the page only the alerts that changed, and nothing for an unchanged feed', async () => {
    const reader = AlertFeedReader.create()!;
    feed.alerts = [bridgeAlert('a'), bridgeAlert('b'), { id: 'broken', summary: null }];
    const first = await reader.read('/api/norv/alerts', NAMES, signal());
    expect(first.kind).toBe('changed');
    if (first.kind !== 'changed') return;
    const listed = first.alerts();
    expect(listed.map((alert) => [alert.id, alert.interfaceName])).toEqual([
      ['a', 'Lab results'],
      ['b', 'Lab results'],
    ]);

    replies.length = 0;
    const again = await reader.read('/api/norv/alerts', NAMES, signal());
    expect(again.kind).toBe('unchanged');
    expect(replies.map((reply) => reply.type)).toEqual(['unchanged']);

    replies.length = 0;
    feed.alerts = [bridgeAlert('c'), bridgeAlert('a'), bridgeAlert('b', 'Changed')];
    const next = await reader.read('/api/norv/alerts', NAMES, signal());
    expect(sentItems().map((alert) => alert.id)).toEqual(['c', 'b']);
    if (next.kind !== 'changed') throw new Error(`read ${next.kind}`);
    const relisted = next.alerts();
    expect(relisted.map((alert) => alert.id)).toEqual(['c', 'a', 'b']);
    // An unchanged alert keeps the very record the page already holds.
    expect(relisted[1]).toBe(listed[0]);
    expect(relisted[2]?.summary).toBe('Changed');
  });

  it('fills in interface names afresh when they change', async () => {
    const reader = AlertFeedReader.create()!;
    feed.alerts = [bridgeAlert('a')];
    await reader.read('/api/norv/alerts', NAMES, signal());
    const renamed = await reader.read('/api/norv/alerts', new Map([['lab', 'Lab (new)']]), signal());
    if (renamed.kind !== 'changed') throw new Error(`read ${renamed.kind}`);
    expect(renamed.alerts()[0]?.interfaceName).toBe('Lab (new)');
  });

  it('answers a failed read as failed and keeps the last list', async () => {
    const reader = AlertFeedReader.create()!;
    feed.alerts = [bridgeAlert('a')];
    await reader.read('/api/norv/alerts', NAMES, signal());
    vi.stubGlobal('fetch', async () => new Response('{"success":false,"error":{"message":"busy"}}'));
    expect((await reader.read('/api/norv/alerts', NAMES, signal())).kind).toBe('failed');
    vi.stubGlobal('fetch', async () => new Response(JSON.stringify({ success: true, data: feed.alerts })));
    const after = await reader.read('/api/norv/alerts', NAMES, signal());
    if (after.kind !== 'unchanged') throw new Error(`read ${after.kind}`);
    expect(after.alerts().map((alert) => alert.id)).toEqual(['a']);
  });

  it.each([
    [
      'a refusal',
      () => new Response('{"success":false,"error":{"message":"busy"}}', { status: 503 }),
      'busy',
    ],
    [
      'a body that is not JSON',
      () => new Response('Bad gateway', { status: 502 }),
      'The Bridge returned an unexpected response (HTTP 502 body is not JSON)',
    ],
    ['no Bridge', () => Promise.reject(new TypeError('Failed to fetch')), "Can't reach the Bridge"],
  ])('says why a read failed: %s', async (_what, answer, reason) => {
    const reader = AlertFeedReader.create()!;
    vi.stubGlobal('fetch', async () => answer());
    expect(await reader.read('/api/norv/alerts', NAMES, signal())).toEqual({ kind: 'failed', reason });
  });

  it('leaves the reading to the page when the worker cannot run', async () => {
    class BrokenWorker extends InThreadWorker {
      override postMessage() {
        setTimeout(() => this.onerror?.());
      }
    }
    vi.stubGlobal('Worker', BrokenWorker);
    const reader = AlertFeedReader.create()!;
    expect((await reader.read('/api/norv/alerts', NAMES, signal())).kind).toBe('unavailable');
    expect(reader.isAvailable).toBe(false);
  });
});
