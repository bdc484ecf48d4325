import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { del, get, post } from './bridge-client';
import { __resetBridgeConnectionCache } from './bridge-connection';
import { getDownload } from './bridge-download';
import { __resetBridgeLink, noteBridgeLink, REFUSED_MESSAGE } from './bridge-link';
import { createBridgeRequester } from './bridge-request';
import { BridgeStreamError, postStream } from './bridge-stream';
import { installFakeShell, removeFakeShell } from './fixtures/shell';

// A request that ends without an answer the page can read is blamed on the connection only
// when the Bridge cannot be reached; while it answers its probe, the request was refused
// (a request line too long for it, say, which a server refuses before CORS lets the page
// read anything).

const BASE = 'http://127.0.0.1:5123';

/** Whether the Bridge's health probe answers; every other request fails unread. */
let probeAnswers = true;

beforeEach(() => {
  __resetBridgeConnectionCache();
  __resetBridgeLink();
  installFakeShell(async () => ({ mode: 'sidecar', apiBase: BASE }));
  vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
    const path = new URL(String(input)).pathname;
    if (path === '/api/health' && probeAnswers) return new Response(null, { status: 200 });
    throw new TypeError('Failed to fetch');
  });
});

afterEach(() => {
  removeFakeShell();
  vi.unstubAllGlobals();
});

const NETWORK = { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" };
const REFUSED = { code: 'REQUEST_REFUSED', message: REFUSED_MESSAGE };

/** The code and message each kind of request ends with. */
const REQUESTS: [string, () => Promise<{ code: string; message: string } | undefined>][] = [
  ['a read', async () => (await get('/api/norv/traces?patient_id=x')).error],
  ['a write', async () => (await post('/api/norv/silences', { name: 'x' })).error],
  ['a removal', async () => (await del('/api/norv/silences/x')).error],
  [
    "a settings client's request",
    async () => (await createBridgeRequester()({ method: 'PUT', path: '/api/ai/config', body: {} })).error,
  ],
  ['a download', async () => (await getDownload('/api/norv/analytics/export')).error],
  [
    'a stream',
    async () => {
      try {
        for await (const item of postStream('/api/ai/chat-stream', {})) void item;
      } catch (error) {
        if (error instanceof BridgeStreamError)
          return {
            code: error.kind === 'refused' ? 'REQUEST_REFUSED' : 'NETWORK_ERROR',
            message: error.message,
          };
      }
      return undefined;
    },
  ],
];

const LINKS = [
  { link: 'no probe has reached the Bridge', isUp: false, answers: true, says: NETWORK },
  { link: 'the link is up and the Bridge answers its probe', isUp: true, answers: true, says: REFUSED },
  { link: 'the link was up but the Bridge has just gone', isUp: true, answers: false, says: NETWORK },
];

describe('a request that fails unread', () => {
  it.each(REQUESTS.flatMap(([request, send]) => LINKS.map((link) => ({ request, send, ...link }))))(
    'says so for $request when $link',
    async ({ send, isUp, answers, says }) => {
      noteBridgeLink(isUp);
      probeAnswers = answers;
      expect(await send()).toEqual(says);
    },
  );
});
