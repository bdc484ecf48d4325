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

/** Follows the signed-in session: read on mount and again on every "cloud-auth-changed". */
export function useSession(options: GetSessionOptions = {}): SessionStatus {
  const missingShellMeansSignedOut = options.missingShellMeansSignedOut ?? false;
  const [status, setStatus] = useState<SessionStatus>({ status: 'loading' });

  useEffect(() => {
    let isActive = true;
    let unlisten: (() => void) | null = null;
    const refresh = () => {
      void readSessionStatus({ missingShellMeansSignedOut }).then((next) => {
        if (isActive) setStatus(next);
      });
    };
    refresh();
    void listenShellEvent(CLOUD_AUTH_CHANGED, refresh).then((release) => {
      // A subscription that arrives after unmount is released at once.
      if (isActive) unlisten = release;
      else release?.();
    });
    return () => {
      isActive = false;
      unlisten?.();
    };
  }, [missingShellMeansSignedOut]);

  return status;
}
