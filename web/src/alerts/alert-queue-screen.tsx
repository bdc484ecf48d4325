'use client';

import { useSearchParams } from 'next/navigation';
import { useEffect, useState } from 'react';
import { getAlerts, getInterfaces, useNorvStore } from '@/client-core';
import { Skeleton } from '@/design-system';
import { AlertWorkbench } from './alert-workbench';
import type { InterfaceFilter } from './use-workbench-query';

export const FEED_REFRESH_MS = 10_000;

/** Reads the feed and the interfaces into the app store, with interface names filled in. */
export async function refreshAlertFeed(): Promise<void> {
  const [alerts, interfaces] = await Promise.all([getAlerts(), getInterfaces()]);
  const { setAlerts, setInterfaces } = useNorvStore.getState();
  const listed = interfaces.success && interfaces.data ? interfaces.data : [];
  if (listed.length > 0) setInterfaces(listed);
  if (alerts.success && alerts.data) {
    const names = new Map(listed.map((entry) => [entry.id, entry.name]));
    setAlerts(
      alerts.data.map((alert) => ({
        ...alert,
        interfaceName: names.get(alert.interfaceId) ?? alert.interfaceName,
      })),
    );
  }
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
    let isMounted = true;
    const refresh = () =>
      refreshAlertFeed().finally(() => {
        if (isMounted) setHasRefreshed(true);
      });
    void refresh();
    const timer = window.setInterval(() => void refresh(), FEED_REFRESH_MS);
    return () => {
      isMounted = false;
      window.clearInterval(timer);
    };
  }, []);

  if (!hasRefreshed) return <QueuePlaceholder />;
  return <AlertWorkbench initialInterfaceFilter={interfaceFilter} />;
}
