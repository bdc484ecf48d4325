import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useSignInFailure } from '@/client-core';
import { installFakeShell, removeFakeShell } from '@/test-support';
import { SessionBridgeGate } from './session-bridge-gate';
import { useReloadableSession } from './use-reloadable-session';

vi.mock('next/navigation', () => ({ usePathname: () => '/', useRouter: () => ({ push: vi.fn() }) }));

afterEach(() => {
  removeFakeShell();
  useSignInFailure.setState({ reason: null });
});

function Root() {
  const { session, reload } = useReloadableSession();
  return (
    <SessionBridgeGate session={session} onRetrySession={reload}>
      <p>The page</p>
    </SessionBridgeGate>
  );
}

const REFUSED = 'Authentication failed: Relay token is invalid';

describe('the sign-in screen after a failed sign-in', () => {
  it('says why until the next attempt, and a sign-in or sign-out clears it', async () => {
    const shell = installFakeShell(async () => null);
    render(<Root />);
    await screen.findByTestId('sign-in-screen');
    expect(screen.queryByRole('alert')).toBeNull();

    act(() => shell.emit('cloud-auth-changed', { type: 'Error', message: REFUSED }));
    expect((await screen.findByRole('alert')).textContent).toBe(REFUSED);
    // The session read the event starts changes nothing of it.
    await act(async () => undefined);
    expect(screen.getByRole('alert').textContent).toBe(REFUSED);

    act(() => shell.emit('cloud-auth-changed', { type: 'Disconnected' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());

    act(() =>
      shell.emit('cloud-auth-changed', { type: 'Error', message: 'Session expired — sign in again' }),
    );
    expect((await screen.findByRole('alert')).textContent).toBe('Session expired — sign in again');
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with Corvane' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(shell.invoke).toHaveBeenCalledWith('start_relay', { redirectAfter: '/' });
  });

  it('shows the reason when the failure ends the session the page was showing', async () => {
    let current: unknown = {
      access_token: 'token',
      expires_at: 1_900_000_000,
      user: { id: 'u1', email: 'ops@example.org', email_verified: true, created_at: '' },
    };
    const shell = installFakeShell(async (command) => (command === 'get_session' ? current : null));
    render(<Root />);
    await screen.findByText('The page');
    current = null;
    act(() =>
      shell.emit('cloud-auth-changed', { type: 'Error', message: 'Session expired — sign in again' }),
    );
    await screen.findByTestId('sign-in-screen');
    expect(screen.getByRole('alert').textContent).toBe('Session expired — sign in again');
  });
});
