'use client';

import { useEffect, useState } from 'react';
import { z } from 'zod';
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
 * again on demand (after a failed read), in the same order.
 */
export function followSessionStatus(
  read: () => Promise<SessionStatus>,
  onRead: (status: SessionStatus) => void,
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
  void listenShellEvent(CLOUD_AUTH_CHANGED, refresh).then((release) => {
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
