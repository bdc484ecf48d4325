import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get, post } from './bridge-client';
import { __resetBridgeConnectionCache } from './bridge-connection';
import { createBridgeRequester } from './bridge-request';
import { jsonResponse } from './fixtures/fetch';
import { installFakeShell, removeFakeShell } from './fixtures/shell';
import { getDownload } from './bridge-download';
import { READ_TIME_LIMIT_MS } from './read-time-limit';

const BASE = 'http://127.0.0.1:5123';
const NO_ANSWER = { success: false, error: { code: 'TIMEOUT_ERROR', message: 'The Bridge did not answer' } };

/**
 * A fetch that answers only when the test says so, and keeps each request's abort signal;
 * like the real one, it rejects when that signal aborts before the answer.
 */
function holdFetch() {
  const held: { signal: AbortSignal | undefined; answer: (response: Response) => void }[] = [];
  const fetchMock = vi.fn(
    (_input: RequestInfo | URL, init?: RequestInit) =>
      new Promise<Response>((answer, reject) => {
        const signal = init?.signal ?? undefined;
        signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        held.push({ signal, answer });
      }),
  );
  vi.stubGlobal('fetch', fetchMock);
  return held;
}

/** Follows a promise so a test can look at its state without waiting for it. */
function track<T>(promise: Promise<T>) {
  const state: { settled: boolean; value?: T } = { settled: false };
  void promise.then((value) => Object.assign(state, { settled: true, value }));
  return state;
}

beforeEach(() => {
  vi.useFakeTimers();
  __resetBridgeConnectionCache();
  installFakeShell(async () => ({ mode: 'sidecar', apiBase: BASE }));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  removeFakeShell();
});

const readers = [
  ['get', (path: string) => get(path)],
  ['a strict requester GET', (path: string) => createBridgeRequester()({ method: 'GET', path })],
] as const;

describe.each(readers)('the read time limit of %s', (_name, read) => {
  it('fails a read with no answer at the limit, not before, and lets go of the request', async () => {
    const held = holdFetch();
    const pending = track(read('/api/norv/sources'));
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS - 1);
    expect(pending.settled).toBe(false);
    expect(held[0]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(pending.value).toEqual(NO_ANSWER);
    expect(held[0]?.signal?.aborted).toBe(true);
  });

  it('leaves an answer that comes before the limit as it was', async () => {
    const held = holdFetch();
    const pending = track(read('/api/norv/sources'));
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS - 1_000);
    held[0]?.answer(jsonResponse({ success: true, data: [1] }));
    await vi.advanceTimersByTimeAsync(2_000);
    expect(pending.value).toEqual({ success: true, data: [1] });
  });
});

describe('writes', () => {
  it.each([
    ['post', () => post('/api/norv/sources/reload', {})],
    [
      'a strict requester PUT',
      () => createBridgeRequester()({ method: 'PUT', path: '/api/ai/config', body: { a: 1 } }),
    ],
  ])('are never given up: %s', async (_name, write) => {
    const held = holdFetch();
    const pending = track(write());
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS * 4);
    expect(pending.settled).toBe(false);
    held[0]?.answer(jsonResponse({ success: true, data: { count: 2 } }));
    await vi.advanceTimersByTimeAsync(0);
    expect(pending.value).toEqual({ success: true, data: { count: 2 } });
  });
});

describe('a read the operator started', () => {
  const operatorRead = (signal?: AbortSignal) =>
    get('/api/norv/traces?patient_id=1', undefined, { operatorStarted: true, ...(signal ? { signal } : {}) });

  it('waits past the limit and keeps the answer that comes after it', async () => {
    const held = holdFetch();
    const pending = track(operatorRead());
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS * 4);
    expect(pending.settled).toBe(false);
    expect(held[0]?.signal?.aborted ?? false).toBe(false);
    held[0]?.answer(jsonResponse({ success: true, data: { events: [] } }));
    await vi.advanceTimersByTimeAsync(0);
    expect(pending.value).toEqual({ success: true, data: { events: [] } });
  });

  it('ends when its caller cancels it, as cancelled rather than unreachable', async () => {
    const held = holdFetch();
    const controller = new AbortController();
    const pending = track(operatorRead(controller.signal));
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS + 5_000);
    controller.abort();
    await vi.advanceTimersByTimeAsync(0);
    expect(held[0]?.signal?.aborted).toBe(true);
    expect(pending.value).toEqual({
      success: false,
      error: { code: 'CANCELLED', message: 'The request was cancelled' },
    });
  });
});

describe('a download', () => {
  /** A body the test feeds chunk by chunk. */
  function feedBody() {
    let feed!: ReadableStreamDefaultController<Uint8Array>;
    const body = new ReadableStream<Uint8Array>({ start: (controller) => void (feed = controller) });
    const bytes = (text: string) => feed.enqueue(new TextEncoder().encode(text));
    return { response: new Response(body, { status: 200 }), bytes, end: () => feed.close() };
  }

  it('is never given up, and says when nothing has come for the limit and when bytes come again', async () => {
    const held = holdFetch();
    const stalls: boolean[] = [];
    const pending = track(getDownload('/api/norv/analytics/export/csv', { onStall: (s) => stalls.push(s) }));
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS - 1);
    expect(stalls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(stalls).toEqual([true]);
    const body = feedBody();
    held[0]?.answer(body.response);
    await vi.advanceTimersByTimeAsync(0);
    expect(stalls).toEqual([true, false]);
    // Bytes that keep coming, however slowly, are no stall.
    for (const line of ['bucket,value\n', '1,2\n']) {
      await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS - 1_000);
      body.bytes(line);
    }
    expect(stalls).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS * 3);
    expect(stalls).toEqual([true, false, true]);
    expect(pending.settled).toBe(false);
    body.bytes('3,4\n');
    body.end();
    await vi.advanceTimersByTimeAsync(0);
    expect(stalls).toEqual([true, false, true, false]);
    expect(pending.value?.success).toBe(true);
    expect(await pending.value?.data?.text()).toBe('bucket,value\n1,2\n3,4\n');
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS * 2);
    expect(stalls).toHaveLength(4);
  });

  it.each([
    ['before the answer', false],
    ['part way through the body', true],
  ])('ends as cancelled when its caller cancels it %s', async (_when, isAnswered) => {
    const held = holdFetch();
    const controller = new AbortController();
    const stalls: boolean[] = [];
    const pending = track(
      getDownload('/api/norv/analytics/export/csv', {
        signal: controller.signal,
        onStall: (s) => stalls.push(s),
      }),
    );
    if (isAnswered) {
      const body = feedBody();
      held[0]?.answer(body.response);
      body.bytes('bucket,value\n');
    }
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS);
    controller.abort();
    await vi.advanceTimersByTimeAsync(READ_TIME_LIMIT_MS * 2);
    expect(pending.value).toEqual({
      success: false,
      error: { code: 'CANCELLED', message: 'The request was cancelled' },
    });
    expect(stalls).toEqual([true]);
  });
});
