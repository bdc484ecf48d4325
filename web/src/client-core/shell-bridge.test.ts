import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './fixtures/shell';
import {
  SHELL_UNAVAILABLE_MESSAGE,
  getSession,
  hasShellGlobal,
  shellInvoke,
  shellInvokeCommand,
  startRelay,
  toShellError,
} from './shell-bridge';

afterEach(removeFakeShell);

describe('shell error mapping', () => {
  it.each([
    ['rate-limited: max 10 calls/sec for `get_session`', 'rate_limited'],
    ['Rate limit exceeded', 'rate_limited'],
    ['RATE_LIMIT', 'rate_limited'],
    ['ratelimit', 'rate_limited'],
    ['rate  limit', 'server'],
    ['Relay failed: 500', 'server'],
  ])('maps %j to %s', (text, code) => {
    expect(toShellError(text)).toEqual({ code, message: text });
  });

  it('takes the message of an error object and the text of anything else', () => {
    expect(toShellError(new Error('boom')).message).toBe('boom');
    expect(toShellError(42).message).toBe('42');
  });
});

describe('outside the shell', () => {
  it('has no shell, and the wrappers answer without throwing', async () => {
    expect(hasShellGlobal()).toBe(false);
    expect(await shellInvoke('get_bridge_connection')).toBeNull();
    expect(await shellInvokeCommand('retry_bridge')).toBe(false);
    expect(await getSession()).toEqual({
      ok: false,
      error: { code: 'network', message: SHELL_UNAVAILABLE_MESSAGE },
    });
    expect(await getSession({ missingShellMeansSignedOut: true })).toEqual({ ok: true, value: null });
    expect((await startRelay('/')).ok).toBe(false);
  });

  it('uses the internal object for the generic wrappers only', async () => {
    const invoke = vi.fn(async () => ({ mode: 'service', apiBase: 'http://127.0.0.1:9' }));
    window.__NORV_INTERNALS__ = { invoke };
    expect(hasShellGlobal()).toBe(true);
    expect(await shellInvoke('get_bridge_connection')).toEqual({
      mode: 'service',
      apiBase: 'http://127.0.0.1:9',
    });
    expect((await getSession()).ok).toBe(false);
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});

describe('inside the shell', () => {
  it('sends redirectAfter as null when no path is given', async () => {
    const shell = installFakeShell(async () => null);
    await startRelay();
    await startRelay('/');
    expect(shell.invoke.mock.calls).toEqual([
      ['start_relay', { redirectAfter: null }],
      ['start_relay', { redirectAfter: '/' }],
    ]);
  });

  it('swallows rejections in the generic wrappers and maps them in the session wrappers', async () => {
    installFakeShell(async () => {
      throw 'rate-limited: max 10 calls/sec for `get_session`';
    });
    expect(await shellInvoke('get_session')).toBeNull();
    expect(await shellInvokeCommand('retry_bridge')).toBe(false);
    expect(await getSession()).toEqual({
      ok: false,
      error: { code: 'rate_limited', message: 'rate-limited: max 10 calls/sec for `get_session`' },
    });
  });

  it('answers a resolved command with its value', async () => {
    installFakeShell(async () => ({ access_token: 't', expires_at: 1, user: { email: 'a@b.c' } }));
    expect(await getSession({ missingShellMeansSignedOut: true })).toEqual({
      ok: true,
      value: { access_token: 't', expires_at: 1, user: { email: 'a@b.c' } },
    });
    expect(await shellInvokeCommand('retry_bridge')).toBe(true);
  });
});
