import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { z } from 'zod';
import { cancelledErr, malformedErr, networkErr, toApiResponse } from './bridge-envelope';
import type { LargeAnswerReply, LargeAnswerRequest } from './large-answer-protocol';
import { inThreadWorker } from './fixtures/in-thread-worker';
import { installFakeShell, removeFakeShell } from './fixtures/shell';

const BASE = 'http://127.0.0.1:5123';

/** What the worker was asked, in order. */
const workerRequests: LargeAnswerRequest[] = [];
const asked = () => workerRequests.map((request) => request.type);
const { scope: workerScope, InThreadWorker } = inThreadWorker<LargeAnswerRequest, LargeAnswerReply>({
  requests: workerRequests,
});

vi.stubGlobal('self', workerScope);
await import('./large-answer.worker');
vi.unstubAllGlobals();
vi.stubGlobal('Worker', InThreadWorker);
const { get, post } = await import('./bridge-client');
const { __resetBridgeConnectionCache } = await import('./bridge-connection');
vi.unstubAllGlobals();

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const brokenOff = () =>
  new Response(
    new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('{"success":tr'));
        controller.error(new TypeError('network error'));
      },
    }),
  );

beforeEach(() => {
  __resetBridgeConnectionCache();
  installFakeShell(async () => ({ mode: 'sidecar', apiBase: BASE }));
  workerRequests.length = 0;
});
afterEach(() => {
  removeFakeShell();
  vi.unstubAllGlobals();
});

describe('a read, fetched and parsed in the worker', () => {
  const schema = z.object({ n: z.number() });
  const refusal = { success: false, error: { code: 'NOT_FOUND', message: 'gone' } };
  it.each<[string, () => Response | Promise<Response>, unknown]>([
    ['a success', () => json({ success: true, data: { n: 1 } }), { success: true, data: { n: 1 } }],
    [
      'a success of the wrong shape',
      () => json({ success: true, data: { n: 'one' } }),
      toApiResponse({ success: true, data: { n: 'one' } }, schema),
    ],
    ['a refusal', () => json(refusal, 404), refusal],
    ['no content', () => new Response(null, { status: 204 }), { success: true }],
    [
      'a page that is not JSON',
      () => new Response('<html>', { status: 502 }),
      malformedErr('HTTP 502 body is not JSON'),
    ],
    [
      'a byte-order mark and letters beyond one byte',
      () => new Response('\ufeff{"success":true,"data":{"n":2,"é":"一"}}'),
      { success: true, data: { n: 2, é: '一' } },
    ],
    ['an answer that breaks off', brokenOff, networkErr()],
    // The probe that follows finds no Bridge either.
    ['no answer', () => Promise.reject(new TypeError('Failed to fetch')), networkErr()],
  ])('reads %s as the page reads it', async (_, answer, expected) => {
    const fetchMock = vi.fn(async () => answer());
    vi.stubGlobal('fetch', fetchMock);
    expect(await get('/api/x', schema)).toEqual(expected);
    expect(fetchMock).toHaveBeenCalledWith(`${BASE}/api/x`, expect.anything());
    expect(asked()).toEqual(['get']);
  });

  it('is cancelled by its signal while the answer is awaited', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(
        (_url: string, init: RequestInit) =>
          new Promise<Response>((_, reject) =>
            init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
          ),
      ),
    );
    const controller = new AbortController();
    const read = get('/api/x', undefined, { operatorStarted: true, signal: controller.signal });
    await new Promise((resolve) => setTimeout(resolve, 10));
    controller.abort();
    expect(await read).toEqual(cancelledErr());
    expect(asked()).toEqual(['get', 'abort']);
  });

  it('leaves writes to the page', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => json({ success: true, data: { n: 3 } })),
    );
    expect(await post('/api/x', { a: 1 })).toEqual({ success: true, data: { n: 3 } });
    expect(asked()).toEqual([]);
  });
});
