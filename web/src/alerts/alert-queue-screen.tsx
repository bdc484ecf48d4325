'use client';

import { useSearchParams } from 'next/navigation';
import { useCallback, useEffect, useRef, useState } from 'react';
import { onSessionEnd } from '@/client-core';
import { Skeleton, StaleNotice } from '@/design-system';
import { AlertFeed, type FeedOutcome } from './alert-feed';
import { AlertWorkbench } from './alert-workbench';
import type { InterfaceFilter } from './use-workbench-query';

export const FEED_REFRESH_MS = 10_000;

// One feed for the page: it remembers the last answer, so an unchanged refresh costs nothing.
const alertFeed = new AlertFeed();
onSessionEnd(() => alertFeed.forget());

/** Reads the feed and the interfaces into the app store, with interface names filled in. */
export function refreshAlertFeed(): Promise<FeedOutcome> {
  return alertFeed.refresh();
}

function QueuePlaceholder() {
  return (
    <div data-testid="alert-queue-loading" className="flex flex-col gap-3 px-6 py-5">
      <h1 className="cv-text-display">Alerts</h1>
      <Skeleton height={36} />
      {[0, 1, 2, 3, 4].map((row) => (
        <Skeleton key={row} height={28} className="animate-pulse" />
      ))}
    </div>
  );
}

/** The "/alerts" route: keeps the client's alert feed fresh and shows the workbench. */
export function AlertQueueScreen() {
  const params = useSearchParams();
  const [hasRefreshed, setHasRefreshed] = useState(false);
  // A failed refresh after a good read: the feed keeps the alerts it read then.
  const [stale, setStale] = useState<{ since: number; reason: string } | null>(null);
  const interfaceId = params.get('interfaceId');
  const interfaceIdPrefix = params.get('interfaceIdPrefix');
  const [interfaceFilter] = useState<InterfaceFilter | null>(() =>
    interfaceId
      ? { value: interfaceId, isPrefix: false }
      : interfaceIdPrefix
        ? { value: interfaceIdPrefix, isPrefix: true }
        : null,
  );

  const follow = useCallback((outcome: FeedOutcome) => {
    if (outcome === 'applied' || outcome === 'unchanged') setStale(null);
    else if (outcome === 'failed' || outcome === 'timed-out') {
      const since = alertFeed.lastReadAt;
      setStale(since === null ? null : { since, reason: alertFeed.lastFailure ?? 'The refresh failed.' });
    }
  }, []);
  const refreshRef = useRef<() => Promise<void>>(async () => {});

  useEffect(() => {
    let isMounted = true;
    const refresh = () =>
      alertFeed
        .refresh()
        .then((outcome) => {
          if (isMounted) follow(outcome);
        })
        .finally(() => {
          if (isMounted) setHasRefreshed(true);
        });
    refreshRef.current = refresh;
    void refresh();
    // One refresh at a time: a tick that finds the last one still running (within its
    // time limit) lets it finish instead of piling a second call on the Bridge.
    const timer = window.setInterval(() => {
      if (!alertFeed.isRunning) void refresh();
    }, FEED_REFRESH_MS);
    return () => {
      isMounted = false;
      window.clearInterval(timer);
      alertFeed.stop();
    };
  }, [follow]);

  if (!hasRefreshed) return <QueuePlaceholder />;
  return (
    <>
      {stale && (
        <StaleNotice
          className="mx-6 mt-4"
          since={stale.since}
          reason={stale.reason}
          subject="alerts"
          onRetry={() => void refreshRef.current()}
        />
      )}
      <AlertWorkbench initialInterfaceFilter={interfaceFilter} />
    </>
  );
}
