'use client';

import Link from 'next/link';
import { useRouter } from 'next/navigation';
import { useEffect, useState, type ReactNode } from 'react';
import { useNorvStore, detailRouteHref, type AlertItem } from '@/client-core';
import { Badge, Button, cn, displayText, EmptyState, ErrorState } from '@/design-system';
import { Breadcrumb, useDetailRouteId } from '@/frame';
import { refreshAlertFeed } from './alert-queue-screen';
import { SEVERITY_LABELS } from './severity-pill';
import { TriagePanel } from './triage-panel';

const CARD_TONES: Record<string, string> = {
  critical: 'border-status-error/50 bg-status-error/10',
  error: 'border-status-error/40 bg-status-error/5',
  warning: 'border-status-warning/40 bg-status-warning/5',
  info: 'border-status-info/40 bg-status-info/5',
};

/** The "/alerts/<id>" route: one alert of the client's feed, with assisted triage. */
export function AlertDetailRoute() {
  const id = useDetailRouteId('alerts');
  // The route's root names the id it was opened for, whichever state it shows.
  return (
    <div className="contents" data-detail-route="alerts" data-detail-id={id ?? undefined}>
      <AlertDetailForId id={id} />
    </div>
  );
}

function AlertDetailForId({ id }: { id: string | null }) {
  const alerts = useNorvStore((state) => state.alerts);
  const alert = id === null ? undefined : alerts.find((candidate) => candidate.id === id);
  // A reload or a copied link meets an empty store: read the feed once before giving up.
  const [hasReadFeed, setHasReadFeed] = useState(false);
  // Whether that read failed: an alert the feed could not be read for is not "not found".
  const [hasFeedFailed, setHasFeedFailed] = useState(false);
  const router = useRouter();

  useEffect(() => {
    if (alert || hasReadFeed || id === null) return;
    let isMounted = true;
    void refreshAlertFeed()
      .then(
        (outcome) => isMounted && setHasFeedFailed(outcome === 'failed' || outcome === 'timed-out'),
        () => isMounted && setHasFeedFailed(true),
      )
      .finally(() => isMounted && setHasReadFeed(true));
    return () => {
      isMounted = false;
    };
  }, [alert, hasReadFeed, id]);

  if (!alert) {
    if (id !== null && !hasReadFeed) {
      return <p className="px-6 py-8 text-desktop-sm text-text-secondary">Loading alert…</p>;
    }
    if (hasFeedFailed) {
      return (
        <ErrorState
          title="Alert unavailable"
          description="The alert feed could not be read from the Bridge. Check that the Bridge is running, then retry."
          retryLabel="Retry"
          onRetry={() => {
            setHasFeedFailed(false);
            setHasReadFeed(false);
          }}
        />
      );
    }
    return (
      <EmptyState
        title="Alert not found"
        description="This alert may have been cleared from the feed or the link is stale."
        action={{ label: 'Back to alerts', onClick: () => router.push('/alerts') }}
      />
    );
  }
  return <AlertDetail alert={alert} />;
}

function Tile({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rounded-surface border border-border-subtle bg-surface-panel px-4 py-3">
      <p className="text-desktop-xs text-text-tertiary">{label}</p>
      <div className="mt-1 text-desktop-sm">{children}</div>
    </div>
  );
}

function AlertDetail({ alert }: { alert: AlertItem }) {
  const acknowledgeAlert = useNorvStore((state) => state.acknowledgeAlert);
  const errors = alert.details?.validationErrors ?? [];
  const time = new Date(alert.timestamp).toLocaleString();
  return (
    <div data-testid="alert-detail" className="mx-auto flex max-w-5xl flex-col gap-4 px-6 py-5">
      <div className="flex flex-wrap items-center gap-3">
        <Breadcrumb
          path={detailRouteHref('alerts', alert.id)}
          segments={[
            { href: '/alerts', label: 'Alerts' },
            { href: detailRouteHref('alerts', alert.id), label: alert.summary },
          ]}
        />
        <Link href="/alerts" className="text-desktop-sm text-accent-current hover:underline">
          Back to alerts
        </Link>
        <div className="ml-auto flex items-center gap-2">
          {alert.acknowledged ? (
            <Badge variant="success">Acknowledged</Badge>
          ) : (
            <Button size="sm" onClick={() => acknowledgeAlert(alert.id)}>
              Acknowledge
            </Button>
          )}
          <span className="text-desktop-xs text-text-tertiary">Session-only</span>
        </div>
      </div>
      <section className={cn('rounded-surface border p-4', CARD_TONES[alert.severity])}>
        <p className="cv-text-eyebrow">{SEVERITY_LABELS[alert.severity] ?? alert.severity}</p>
        <h1 className="text-desktop-xl font-semibold">{displayText(alert.summary)}</h1>
        <p className="text-desktop-sm text-text-secondary">
          {time}
          {alert.errorCount > 0
            ? ` · ${alert.errorCount.toLocaleString()} error${alert.errorCount === 1 ? '' : 's'}`
            : ''}
        </p>
      </section>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
        <Tile label="Interface">
          {displayText(alert.interfaceName)}
          <Link href="/traces" className="text-accent-current hover:underline">
            {' View traces'}
          </Link>
        </Tile>
        <Tile label="First seen">{time}</Tile>
        <Tile label="Severity">{alert.severity}</Tile>
      </div>
      {errors.length > 0 && (
        <section aria-label="Validation errors">
          <h2 className="text-desktop-base font-semibold">{`Validation errors (${errors.length})`}</h2>
          <ul className="mt-2 flex flex-col gap-1">
            {errors.map((error, index) => (
              <li
                key={index}
                className="rounded-data border border-border-subtle bg-surface-panel px-3 py-2 text-desktop-sm"
              >
                <span className="font-mono">{displayText(error.location)}</span> ·{' '}
                {displayText(error.message)}{' '}
                <span className="text-text-tertiary">{displayText(error.ruleId)}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
      <TriagePanel key={alert.id} alert={alert} />
      <p className="text-desktop-sm text-text-secondary">
        Investigate further:
        <Link href="/traces" className="text-accent-current hover:underline">
          {' Traces'}
        </Link>
        <Link href="/deviations" className="ml-2 text-accent-current hover:underline">
          {' Deviations'}
        </Link>
      </p>
    </div>
  );
}
