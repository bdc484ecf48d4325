'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import {
  followSessionStatus,
  noteCloudAuthStatus,
  readSessionStatus,
  type SessionStatus,
} from '@/client-core';

export interface ReloadableSession {
  session: SessionStatus;
  /** Reads the session again, for a read that failed. */
  reload: () => void;
}

/**
 * Follows the signed-in session like `useSession` (read at mount and on every
 * "cloud-auth-changed"), and also lets the user read it again after a failure.
 * Outside the shell the session counts as signed out. The reason of a failure the
 * shell reports with the event is kept for the sign-in screen (`useSignInFailure`).
 */
export function useReloadableSession(): ReloadableSession {
  const [session, setSession] = useState<SessionStatus>({ status: 'loading' });
  const refreshRef = useRef<() => void>(() => undefined);

  useEffect(() => {
    const followed = followSessionStatus(
      () => readSessionStatus({ missingShellMeansSignedOut: true }),
      setSession,
      noteCloudAuthStatus,
    );
    refreshRef.current = followed.refresh;
    return followed.release;
  }, []);

  const reload = useCallback(() => refreshRef.current(), []);
  return { session, reload };
}
