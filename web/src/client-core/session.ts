'use client';

import { useEffect, useState } from 'react';
import { z } from 'zod';
import { create } from 'zustand';
import { getSession, listenShellEvent, type GetSessionOptions } from './shell-bridge';

// The session snapshot the shell serves; extra members are kept as sent.
const sessionSchema = z
  .object({
    access_token: z.string(),
    expires_at: z.number(),
    user: z
      .object({
        id: z.string(),
        email: z.string(),
        email_verified: z.boolean(),
        created_at: z.string(),
      })
      .passthrough(),
  })
  .passthrough();

export type Session = z.infer<typeof sessionSchema>;

export type SessionStatus =
  | { status: 'loading' }
  | { status: 'error'; message: string }
  | { status: 'signed-out' }
  | { status: 'signed-in'; session: Session };

export const CLOUD_AUTH_CHANGED = 'cloud-auth-changed';

// The status the shell sends with "cloud-auth-changed"; only a failure's message is read.
const cloudAuthStatusSchema = z.object({ type: z.string(), message: z.unknown().optional() }).passthrough();

/** Said when the shell reports a failure without a message of its own. */
export const SIGN_IN_FAILED_MESSAGE = 'Sign-in failed. Try signing in again.';

/**
 * The shell's reason from a "cloud-auth-changed" payload when it reports a failure (a sign-in
 * link that could not be redeemed, a keyring that refused the tokens, an expired session);
 * null for every other status.
 */
export function authFailureOf(payload: unknown): string | null {
  const parsed = cloudAuthStatusSchema.safeParse(payload);
  if (!parsed.success || parsed.data.type !== 'Error') return null;
  const { message } = parsed.data;
  return typeof message === 'string' && message.trim() !== '' ? message : SIGN_IN_FAILED_MESSAGE;
}

/** Why the last sign-in failed or the session ended, as the shell said it; null when it did not. */
export const useSignInFailure = create<{ reason: string | null }>()(() => ({ reason: null }));

/** Keeps the reason of a reported failure; any other status (signed in, signed out) clears it. */
export function noteCloudAuthStatus(payload: unknown): void {
  const reason = authFailureOf(payload);
  if (useSignInFailure.getState().reason !== reason) useSignInFailure.setState({ reason });
}

/** Forgets the reported failure, as a new attempt to sign in starts. */
export function clearSignInFailure(): void {
  noteCloudAuthStatus(null);
}

/** Reads the session once and turns the shell's answer into a `SessionStatus`. */
export async function readSessionStatus(options: GetSessionOptions = {}): Promise<SessionStatus> {
  const result = await getSession(options);
  if (!result.ok) return { status: 'error', message: result.error.message };
  if (result.value === null) return { status: 'signed-out' };
  const parsed = sessionSchema.safeParse(result.value);
  if (!parsed.success)
    return { status: 'error', message: 'The shell returned a session of an unexpected shape.' };
  return { status: 'signed-in', session: parsed.data };
}

/**
 * Listens for "cloud-auth-changed", then reads the session once the listener is in place and
 * again on every change, so a sign-in that lands while the page subscribes is never missed.
 * Calls `onRead` with each read's answer; the latest read started wins. `refresh` reads
 * again on demand (after a failed read), in the same order. `onChange`, when given, hears
 * each event's payload (the shell's sign-in status) before the read it starts.
 */
export function followSessionStatus(
  read: () => Promise<SessionStatus>,
  onRead: (status: SessionStatus) => void,
  onChange?: (payload: unknown) => void,
): { refresh: () => void; release: () => void } {
  let isActive = true;
  let latest = 0;
  let unlisten: (() => void) | null = null;
  const refresh = () => {
    const ticket = ++latest;
    void read().then((next) => {
      if (isActive && ticket === latest) onRead(next);
    });
  };
  const handleChange = (payload: unknown) => {
    if (isActive) onChange?.(payload);
    refresh();
  };
  void listenShellEvent(CLOUD_AUTH_CHANGED, handleChange).then((release) => {
    // A subscription that arrives after the release is released at once.
    if (!isActive) {
      release?.();
      return;
    }
    unlisten = release;
    refresh();
  });
  return {
    refresh,
    release: () => {
      isActive = false;
      unlisten?.();
    },
  };
}

/** Follows the signed-in session: read on mount and again on every "cloud-auth-changed". */
export function useSession(options: GetSessionOptions = {}): SessionStatus {
  const missingShellMeansSignedOut = options.missingShellMeansSignedOut ?? false;
  const [status, setStatus] = useState<SessionStatus>({ status: 'loading' });

  useEffect(
    () => followSessionStatus(() => readSessionStatus({ missingShellMeansSignedOut }), setStatus).release,
    [missingShellMeansSignedOut],
  );

  return status;
}
