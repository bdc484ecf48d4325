'use client';

import { useState, useSyncExternalStore } from 'react';
import { clearSignInFailure, shellAccountHost, startRelay, useSignInFailure } from '@/client-core';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/design-system';

/** The account service's host set at build time; the note names it outside the shell. */
export const ACCOUNT_HOST = process.env.NEXT_PUBLIC_ACCOUNT_HOST || 'account.corvane.health';

const noSubscription = () => () => {};

/**
 * The host the sign-in button opens: the shell's when it names one, since it may have
 * been started with another account service, else the build's. The prerendered page
 * and its hydration use the build's.
 */
function useAccountHost(): string {
  return useSyncExternalStore(
    noSubscription,
    () => shellAccountHost() ?? ACCOUNT_HOST,
    () => ACCOUNT_HOST,
  );
}

/** Starts the browser sign-in; the shell finishes it when the deep link comes back. */
export function SignInScreen() {
  const [isBusy, setIsBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Why the shell's last sign-in failed (or the session ended), shown until the next attempt.
  const reason = useSignInFailure((state) => state.reason);
  const shown = error ?? reason;
  const accountHost = useAccountHost();

  const handleSignIn = async () => {
    setError(null);
    clearSignInFailure();
    setIsBusy(true);
    const result = await startRelay('/');
    setIsBusy(false);
    if (!result.ok) setError(result.error.message);
  };

  return (
    <div data-testid="sign-in-screen" className="flex min-h-[60vh] items-center justify-center p-desktop-lg">
      <Card className="w-full max-w-md">
        <CardHeader>
          <CardTitle>Norv by Corvane Health</CardTitle>
          <CardDescription>
            Sign in with your Corvane account to monitor live healthcare interface traffic.
          </CardDescription>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <Button onClick={() => void handleSignIn()} disabled={isBusy} loading={isBusy}>
            {isBusy ? 'Opening browser…' : 'Sign in with Corvane'}
          </Button>
          {shown && (
            <p role="alert" className="text-desktop-sm text-status-error">
              {shown}
            </p>
          )}
          <p className="text-desktop-xs text-text-secondary">
            We&apos;ll open your default browser to{' '}
            <code className="font-mono text-text-primary">{accountHost}</code> and finish the handshake here
            once you&apos;re signed in.
          </p>
        </CardContent>
      </Card>
    </div>
  );
}
