import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get, post } from './bridge-client';
import { __resetBridgeConnectionCache } from './bridge-connection';
import { createBridgeRequester } from './bridge-request';
import { jsonResponse } from './fixtures/fetch';
import { installFakeShell, removeFakeShell } from './fixtures/shell';
import { READ_TIME_LIMIT_MS } from './read-time-limit';

const BASE = 'http://127.0.0.1:5123';
const NO_ANSWER = { success: false, error: { code: 'TIMEOUT_ERROR', message: 'The Bridge did not answer' } };

/** A fetch that answers only when the test says so, and keeps each request's abort signal. */
function holdFetch() {
  const held: { signal: AbortSignal | undefined; answer: (response: Response) => void }[] = [];
  const fetchMock = vi.fn(
    (_input: RequestInfo | URL, init?: RequestInit) =>
      new Promise<Response>((answer) => held.push({ signal: init?.signal ?? undefined, answer })),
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
