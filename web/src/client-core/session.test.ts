import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell, removeFakeShell } from './fixtures/shell';
import { SHELL_UNAVAILABLE_MESSAGE } from './shell-bridge';
import {
  SIGN_IN_FAILED_MESSAGE,
  authFailureOf,
  followSessionStatus,
  readSessionStatus,
  useSession,
  type SessionStatus,
} from './session';

afterEach(removeFakeShell);

const SESSION = {
  access_token: 'token',
  expires_at: 1_900_000_000,
  user: { id: 'u1', email: 'ops@example.org', email_verified: true, created_at: '' },
};

describe('useSession', () => {
  it('settles outside the shell as signed out or as an error, depending on the option', async () => {
    const signedOut = renderHook(() => useSession({ missingShellMeansSignedOut: true }));
    await waitFor(() => expect(signedOut.result.current).toEqual({ status: 'signed-out' }));
    const failing = renderHook(() => useSession());
    await waitFor(() =>
      expect(failing.result.current).toEqual({ status: 'error', message: SHELL_UNAVAILABLE_MESSAGE }),
    );
  });

  it('reads the session again on every sign-in change and stops after unmount', async () => {
    let current: unknown = null;
    const shell = installFakeShell(async () => current);
    const { result, unmount } = renderHook(() => useSession());
    await waitFor(() => expect(result.current).toEqual({ status: 'signed-out' }));

    current = SESSION;
    act(() => shell.emit('cloud-auth-changed', { status: 'Connected' }));
    await waitFor(() => expect(result.current).toEqual({ status: 'signed-in', session: SESSION }));

    unmount();
    expect(shell.listenerCount('cloud-auth-changed')).toBe(0);
    const callsBefore = shell.invoke.mock.calls.length;
    shell.emit('cloud-auth-changed');
    expect(shell.invoke.mock.calls.length).toBe(callsBefore);
  });

  it('reports a rate-limited read as an error', async () => {
    installFakeShell(async () => {
      throw 'rate-limited: max 10 calls/sec for `get_session`';
    });
    const { result } = renderHook(() => useSession());
    await waitFor(() =>
      expect(result.current).toEqual({
        status: 'error',
        message: 'rate-limited: max 10 calls/sec for `get_session`',
      }),
    );
  });
});

describe('followSessionStatus', () => {
  it('shows a sign-in that lands while the page is still subscribing', async () => {
    let current: unknown = null;
    const shell = installFakeShell(async () => current);
    // The shell takes a while to register the listener; the sign-in lands meanwhile, and its
    // event reaches nobody.
    let registered!: () => void;
    const listen = shell.listen.getMockImplementation()!;
    shell.listen.mockImplementationOnce(async (event, handler) => {
      await new Promise<void>((resolve) => (registered = resolve));
      return listen(event, handler);
    });
    const seen: SessionStatus[] = [];
    const followed = followSessionStatus(
      () => readSessionStatus(),
      (status) => seen.push(status),
    );
    current = SESSION;
    shell.emit('cloud-auth-changed');
    registered();
    await waitFor(() => expect(seen.at(-1)).toEqual({ status: 'signed-in', session: SESSION }));
    followed.release();
  });

  it('keeps the answer of the latest read when an earlier one comes back last', async () => {
    const answers: ((value: unknown) => void)[] = [];
    installFakeShell(() => new Promise((resolve) => answers.push(resolve)));
    const seen: SessionStatus[] = [];
    const followed = followSessionStatus(
      () => readSessionStatus(),
      (status) => seen.push(status),
    );
    await waitFor(() => expect(answers).toHaveLength(1));
    followed.refresh();
    answers[1]!(SESSION);
    await waitFor(() => expect(seen).toEqual([{ status: 'signed-in', session: SESSION }]));
    answers[0]!(null);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(seen).toEqual([{ status: 'signed-in', session: SESSION }]);
    followed.release();
  });
});

describe('authFailureOf', () => {
  it.each<[string, unknown, string | null]>([
    [
      'a link the account service refused',
      { type: 'Error', message: 'Authentication failed: Relay token is invalid' },
      'Authentication failed: Relay token is invalid',
    ],
    [
      'a keyring that refused the tokens',
      { type: 'Error', message: 'Authentication failed: keychain store failed: the keyring is locked' },
      'Authentication failed: keychain store failed: the keyring is locked',
    ],
    [
      'an expired session',
      { type: 'Error', message: 'Session expired — sign in again' },
      'Session expired — sign in again',
    ],
    ['a failure without a message', { type: 'Error', message: '  ' }, SIGN_IN_FAILED_MESSAGE],
    ['a failure with a message that is not text', { type: 'Error', message: 7 }, SIGN_IN_FAILED_MESSAGE],
    ['a sign-in', { type: 'Connected', email: 'ops@example.org', provider: 'relay', expires_at: 1 }, null],
    ['a sign-out', { type: 'Disconnected' }, null],
    ['no payload', null, null],
    ['a payload that is not a status', 'Error', null],
  ])('reads %s', (_, payload, reason) => {
    expect(authFailureOf(payload)).toBe(reason);
  });

  it('reaches the follower with each event, before the read the event starts', async () => {
    const shell = installFakeShell(async () => null);
    const order: string[] = [];
    const followed = followSessionStatus(
      async () => {
        order.push('read');
        return { status: 'signed-out' };
      },
      () => undefined,
      (payload) => order.push(authFailureOf(payload) ?? 'no failure'),
    );
    await waitFor(() => expect(order).toEqual(['read']));
    shell.emit('cloud-auth-changed', { type: 'Error', message: 'Session expired — sign in again' });
    await waitFor(() => expect(order).toEqual(['read', 'Session expired — sign in again', 'read']));
    followed.release();
    shell.emit('cloud-auth-changed', { type: 'Disconnected' });
    expect(order).toHaveLength(3);
  });
});
