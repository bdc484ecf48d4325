'use client';

import { useSearchParams } from 'next/navigation';
import { useEffect, useState } from 'react';
import { onSampleEnd, onSessionEnd, useAlertFeedStatus } from '@/client-core';
import { RefreshFailureNotice } from '@/design-system';
import { AlertFeed, type FeedOutcome } from './alert-feed';
import { AlertWorkbench } from './alert-workbench';
import type { InterfaceFilter } from './use-workbench-query';

export const FEED_REFRESH_MS = 10_000;

// One feed for the page: it remembers the last answer, so an unchanged refresh costs nothing.
const alertFeed = new AlertFeed();
onSessionEnd(() => alertFeed.forget());
// The live tail offers the same Retry wherever it is shown, and a failure it shows is read
// again when the Bridge shows it answers.
useAlertFeedStatus.getState().setReading({
  retry: () => void alertFeed.refresh(),
  reread: () => {
    if (!alertFeed.isRunning) void alertFeed.refresh();
  },
});
// Sample alerts read while the onboarding's tour ran went with it from the store; the
// Bridge's take their place.
onSampleEnd((served) => {
  if (!served.has('alerts')) return;
  alertFeed.forget();
  useAlertFeedStatus.getState().report(null);
  void alertFeed.refresh();
});

/** Reads the feed and the interfaces into the app store, with interface names filled in. */
export function refreshAlertFeed(): Promise<FeedOutcome> {
  return alertFeed.refresh();
}

/** The "/alerts" route: keeps the client's alert feed fresh and shows the workbench. */
export function AlertQueueScreen() {
  const params = useSearchParams();
  // A failed refresh: after a good read the feed keeps the alerts it read then; before
  // one, it has nothing, and says that it could not be read.
  const trouble = useAlertFeedStatus((state) => state.failure);
  const interfaceId = params.get('interfaceId');
  const interfaceIdPrefix = params.get('interfaceIdPrefix');
  const [interfaceFilter] = useState<InterfaceFilter | null>(() =>
    interfaceId
      ? { value: interfaceId, isPrefix: false }
      : interfaceIdPrefix
        ? { value: interfaceIdPrefix, isPrefix: true }
        : null,
  );

  useEffect(() => {
    void alertFeed.refresh();
    // One refresh at a time: a tick that finds the last one still running (within its
    // time limit) lets it finish instead of piling a second call on the Bridge.
    const timer = window.setInterval(() => {
      if (!alertFeed.isRunning) void alertFeed.refresh();
    }, FEED_REFRESH_MS);
    return () => {
      window.clearInterval(timer);
      alertFeed.stop();
    };
  }, []);

  const retry = () => void alertFeed.refresh();
  // The workbench reads its cases itself, so it shows them beside the feed's notice
  // without waiting for the feed.
  return (
    <>
      {trouble && (
        <RefreshFailureNotice
          className="mx-6 mt-4"
          failure={trouble}
          title="Alert feed unavailable"
          subject="alerts"
          onRetry={retry}
        />
      )}
      <AlertWorkbench initialInterfaceFilter={interfaceFilter} />
    </>
  );
}
