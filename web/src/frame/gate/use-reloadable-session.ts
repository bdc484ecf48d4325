'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { CLOUD_AUTH_CHANGED, listenShellEvent, readSessionStatus, type SessionStatus } from '@/client-core';

export interface ReloadableSession {
  session: SessionStatus;
  /** Reads the session again, for a read that failed. */
  reload: () => void;
}

/**
 * Follows the signed-in session like `useSession` (read at mount and on every
 * "cloud-auth-changed"), and also lets the user read it again after a failure.
 * Outside the shell the session counts as signed out.
 */
export function useReloadableSession(): ReloadableSession {
  const [session, setSession] = useState<SessionStatus>({ status: 'loading' });
  const latest = useRef(0);
  const active = useRef(false);

  const reload = useCallback(() => {
    const ticket = ++latest.current;
    void readSessionStatus({ missingShellMeansSignedOut: true }).then((next) => {
      if (active.current && ticket === latest.current) setSession(next);
    });
  }, []);

  useEffect(() => {
    active.current = true;
    let unlisten: (() => void) | null = null;
    reload();
    void listenShellEvent(CLOUD_AUTH_CHANGED, reload).then((release) => {
      if (active.current) unlisten = release;
      else release?.();
    });
    return () => {
      active.current = false;
      unlisten?.();
    };
  }, [reload]);

  return { session, reload };
}
