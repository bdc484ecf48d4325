'use client';

import { usePathname } from 'next/navigation';
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { isInShell, kvStore, readShellAppVersion } from '@/client-core';
import type { FeedbackDiagnostics } from './feedback';

export const INSTALL_ID_KEY = 'corvane:install-id';

export type Platform = 'web' | 'macos' | 'windows' | 'linux';

let cachedPlatform: Platform | null = null;

function detectPlatform(): Platform {
  if (cachedPlatform) return cachedPlatform;
  if (!isInShell()) cachedPlatform = 'web';
  else {
    const agent = navigator.userAgent.toLowerCase();
    cachedPlatform = agent.includes('mac') ? 'macos' : agent.includes('win') ? 'windows' : 'linux';
  }
  return cachedPlatform;
}

const noSubscription = () => () => undefined;

/** "web" until the page runs in a browser; then the shell's platform, or "web" outside the shell. */
export function usePlatform(): Platform {
  return useSyncExternalStore(noSubscription, detectPlatform, () => 'web');
}

function randomUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return 'xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx'.replace(/[xy]/g, (slot) => {
    const digit = Math.floor(Math.random() * 16);
    return (slot === 'x' ? digit : 8 + (digit % 4)).toString(16);
  });
}

/** This installation's id, created on first use and kept under its key. */
export function useInstallId(): string {
  const [installId] = useState(() => kvStore.getString(INSTALL_ID_KEY) || randomUuid());
  useEffect(() => {
    let isMounted = true;
    void kvStore.hydrate().then(() => {
      if (isMounted && !kvStore.getString(INSTALL_ID_KEY)) kvStore.set(INSTALL_ID_KEY, installId);
    });
    return () => {
      isMounted = false;
    };
  }, [installId]);
  return installId;
}

/** What the feedback dialog shows and sends about the installation. */
export function useFeedbackDiagnostics(): FeedbackDiagnostics {
  const route = usePathname() || '/';
  const platform = usePlatform();
  const [appVersion, setAppVersion] = useState<string | undefined>(undefined);
  const isReading = useRef(false);
  useEffect(() => {
    if (isReading.current) return;
    isReading.current = true;
    void readShellAppVersion().then((version) => setAppVersion(version ?? undefined));
  }, []);
  return { appName: 'Norv', appVersion, os: platform === 'web' ? undefined : platform, route };
}
