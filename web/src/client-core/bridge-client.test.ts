import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { z } from 'zod';
import { del, get, post, put } from './bridge-client';
import { __resetBridgeConnectionCache, resolveBridgeConnection } from './bridge-connection';
import { engineGap, toApiResponse } from './bridge-envelope';
import { jsonResponse, stubFetch } from './fixtures/fetch';
import { installFakeShell, removeFakeShell } from './fixtures/shell';

const BASE = 'http://127.0.0.1:5123';

beforeEach(() => {
  __resetBridgeConnectionCache();
  installFakeShell(async () => ({ mode: 'sidecar', apiBase: BASE }));
});

afterEach(removeFakeShell);

const MALFORMED_ENVELOPE = {
  success: false,
  error: {
    code: 'MALFORMED_RESPONSE',
    message: 'The Bridge returned an unexpected response (body is not a { success, data, error } envelope)',
  },
};

describe('toApiResponse', () => {
  it.each([
    ['a success with data', { success: true, data: [1] }, { success: true, data: [1] }],
    ['a success whose data is null', { success: true, data: null }, { success: true }],
    ['a success without data', { success: true }, { success: true }],
    [
      'a failure with a code',
      { success: false, error: { code: 'NOT_FOUND', message: 'gone', extra: 1 } },
      { success: false, error: { code: 'NOT_FOUND', message: 'gone' } },
    ],
    [
      'a failure without a code',
      { success: false, error: { message: 'boom' } },
      { success: false, error: { code: 'UNKNOWN_ERROR', message: 'boom' } },
    ],
    ['extra members', { success: true, data: 1, traceId: 'x' }, { success: true, data: 1 }],
    ['an error of null', { success: true, data: 1, error: null }, MALFORMED_ENVELOPE],
    ['a text success flag', { success: 'true' }, MALFORMED_ENVELOPE],
    ['an error without a message', { success: false, error: { code: 'X' } }, MALFORMED_ENVELOPE],
    ['an array', [], MALFORMED_ENVELOPE],
    ['null', null, MALFORMED_ENVELOPE],
  ])('handles %s', (_name, body, expected) => {
    expect(toApiResponse(body)).toEqual(expected);
  });

  it('checks the payload against a schema but hands it on as received', () => {
    const schema = z.object({ count: z.number().transform((n) => n * 2) });
    expect(toApiResponse({ success: true, data: { count: 2, more: 'kept' } }, schema)).toEqual({
      success: true,
      data: { count: 2, more: 'kept' },
    });
    expect(toApiResponse({ success: true, data: { count: 'two' } }, schema).error).toEqual({
      code: 'MALFORMED_RESPONSE',
      message: 'The Bridge returned an unexpected response (payload does not match the expected shape)',
    });
    // Failed envelopes and empty payloads are not checked against the schema.
    expect(toApiResponse({ success: false, error: { message: 'no' }, data: 'x' }, schema).success).toBe(
      false,
    );
    expect(toApiResponse({ success: true, data: null }, schema)).toEqual({ success: true });
  });
});

describe('connection resolution', () => {
  it('asks the shell once for concurrent callers and keeps the answer', async () => {
    const shell = installFakeShell(async () => ({ mode: 'service', apiBase: BASE }));
    const [a, b] = await Promise.all([resolveBridgeConnection(), resolveBridgeConnection()]);
    await resolveBridgeConnection();
    expect(a).toEqual({ mode: 'service', apiBase: BASE });
    expect(b).toBe(a);
    expect(shell.invoke).toHaveBeenCalledTimes(1);
  });

  it('falls back to the default sidecar address for an empty base, until reset', async () => {
    const shell = installFakeShell(async () => ({ mode: 'service', apiBase: '' }));
    expect(await resolveBridgeConnection()).toEqual({ mode: 'sidecar', apiBase: 'http://localhost:5100' });
    expect(await resolveBridgeConnection()).toEqual({ mode: 'sidecar', apiBase: 'http://localhost:5100' });
    expect(shell.invoke).toHaveBeenCalledTimes(1);
    __resetBridgeConnectionCache();
    shell.invoke.mockResolvedValue({ mode: 'service', apiBase: BASE });
    expect(await resolveBridgeConnection()).toEqual({ mode: 'service', apiBase: BASE });
  });

  it('uses the fallback outside the shell', async () => {
    removeFakeShell();
    expect(await resolveBridgeConnection()).toEqual({ mode: 'sidecar', apiBase: 'http://localhost:5100' });
  });
});

describe('requests', () => {
  it('sends each method as the Bridge expects', async () => {
    const { requests } = stubFetch(() => jsonResponse({ success: true }));
    await get('/api/norv/status');
    await post('/api/norv/silences', { name: 'night' });
    await put('/api/norv/sources/a/config', { profile: null });
    await del('/api/norv/silences/night');
    expect(requests).toEqual([
      { url: `${BASE}/api/norv/status`, method: 'GET', headers: {}, body: null },
      {
        url: `${BASE}/api/norv/silences`,
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: '{"name":"night"}',
      },
      {
        url: `${BASE}/api/norv/sources/a/config`,
        method: 'PUT',
        headers: { 'content-type': 'application/json' },
        body: '{"profile":null}',
      },
      { url: `${BASE}/api/norv/silences/night`, method: 'DELETE', headers: {}, body: null },
    ]);
  });

  it.each([
    ['a 204', () => new Response(null, { status: 204 }), { success: true }],
    [
      'a 500 with a failed envelope',
      () => jsonResponse({ success: false, error: { code: 'NOT_FOUND', message: 'No such rule' } }, 500),
      { success: false, error: { code: 'NOT_FOUND', message: 'No such rule' } },
    ],
    [
      'an HTML error page',
      () => new Response('<html>Bad gateway</html>', { status: 502 }),
      {
        success: false,
        error: {
          code: 'MALFORMED_RESPONSE',
          message: 'The Bridge returned an unexpected response (HTTP 502 body is not JSON)',
        },
      },
    ],
    [
      'a refused connection',
      () => Promise.reject(new TypeError('fetch failed')),
      { success: false, error: { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" } },
    ],
  ])('turns %s into an envelope', async (_name, respond, expected) => {
    stubFetch(respond);
    expect(await del('/api/norv/silences/x')).toEqual(expected);
  });

  it.each([431, 414])(
    'reads a request refused with %i as the refusal it is, not as an unreachable Bridge',
    async (status) => {
      stubFetch(() => new Response('', { status }));
      expect(await get('/api/norv/alerts/workbench?search=long')).toEqual({
        success: false,
        error: {
          code: 'MALFORMED_RESPONSE',
          message: `The Bridge returned an unexpected response (HTTP ${status} body is not JSON)`,
        },
      });
    },
  );

  it('answers an engine gap without sending anything', async () => {
    const { fetchMock } = stubFetch(() => jsonResponse({ success: true }));
    expect(await engineGap('Norv settings')).toEqual({
      success: false,
      error: { code: 'ENGINE_GAP', message: 'Norv settings has no Bridge endpoint yet' },
    });
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
