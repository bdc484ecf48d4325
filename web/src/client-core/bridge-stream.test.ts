import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { __resetBridgeConnectionCache } from './bridge-connection';
import { BridgeStreamError, getStream, postStream } from './bridge-stream';
import { chunkedResponse, jsonResponse, stubFetch } from './fixtures/fetch';
import { installFakeShell, removeFakeShell } from './fixtures/shell';

const BASE = 'http://127.0.0.1:5123';
const encode = (text: string) => new TextEncoder().encode(text);

beforeEach(() => {
  __resetBridgeConnectionCache();
  installFakeShell(async () => ({ mode: 'sidecar', apiBase: BASE }));
});

afterEach(removeFakeShell);

async function collect(stream: AsyncIterable<unknown>): Promise<unknown[]> {
  const items: unknown[] = [];
  for await (const item of stream) items.push(item);
  return items;
}

async function failure(stream: AsyncIterable<unknown>, seen: unknown[] = []): Promise<BridgeStreamError> {
  try {
    for await (const item of stream) seen.push(item);
  } catch (error) {
    if (error instanceof BridgeStreamError) return error;
    throw error;
  }
  throw new Error('the stream ended without an error');
}

describe('NDJSON streams', () => {
  it('joins lines and characters split across chunks', async () => {
    const bytes = encode('{"text":"café"}\r\n\n{"n":1}\n  \n{"n":2}');
    // Cut inside the two bytes of "é" and inside the second object.
    const cut = bytes.indexOf(0xc3) + 1;
    stubFetch(() => chunkedResponse([bytes.slice(0, cut), bytes.slice(cut, cut + 9), bytes.slice(cut + 9)]));
    expect(await collect(getStream('/api/ai/chat'))).toEqual([{ text: 'café' }, { n: 1 }, { n: 2 }]);
  });

  it('posts the JSON body and reads a body that is not streamed', async () => {
    const { requests } = stubFetch(() => new Response('{"a":1}\n{"b":2}\n'));
    expect(await collect(postStream('/api/ai/plan', { goal: 'x' }))).toEqual([{ a: 1 }, { b: 2 }]);
    expect(requests[0]).toMatchObject({ method: 'POST', body: '{"goal":"x"}' });
  });

  it('ends with a malformed failure at a line that is not JSON, after the lines before it', async () => {
    stubFetch(() => chunkedResponse([encode('{"ok":true}\nnot json\n{"never":1}\n')]));
    const seen: unknown[] = [];
    const error = await failure(getStream('/api/ai/runs/1/events'), seen);
    expect(error.kind).toBe('malformed');
    expect(seen).toEqual([{ ok: true }]);
  });

  it.each([
    [
      'an error status with an envelope',
      () => jsonResponse({ success: false, error: { code: 'AUTONOMY_BLOCKED', message: 'No tools.' } }, 403),
      {
        kind: 'status',
        status: 403,
        message: 'No tools.',
        envelopeError: { code: 'AUTONOMY_BLOCKED', message: 'No tools.' },
      },
    ],
    [
      'an error status with an HTML page',
      () => new Response('<html>Bad gateway</html>', { status: 502 }),
      { kind: 'status', status: 502, message: 'The Bridge answered HTTP 502.' },
    ],
    [
      'a refused connection',
      () => Promise.reject(new TypeError('fetch failed')),
      { kind: 'network', message: "Can't reach the Bridge" },
    ],
  ])('rejects with a typed error on %s', async (_name, respond, expected) => {
    stubFetch(respond);
    const error = await failure(postStream('/api/ai/chat-stream', {}));
    expect(error).toMatchObject(expected);
  });

  it('passes the signal on and reports an abort as such', async () => {
    const controller = new AbortController();
    const { fetchMock } = stubFetch(
      () =>
        new Response(
          new ReadableStream<Uint8Array>({
            start(stream) {
              stream.enqueue(encode('{"delta":"a"}\n'));
              controller.signal.addEventListener('abort', () =>
                stream.error(new DOMException('aborted', 'AbortError')),
              );
            },
          }),
        ),
    );
    const seen: unknown[] = [];
    const pending = failure(getStream('/api/ai/agent-runs/r1/stream', controller.signal), seen);
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort();
    expect((await pending).kind).toBe('aborted');
    expect(seen).toEqual([{ delta: 'a' }]);
    expect(fetchMock.mock.calls[0]?.[1]).toMatchObject({ signal: controller.signal });
  });
});
