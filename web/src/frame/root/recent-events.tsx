'use client';

import Link from 'next/link';
import { useMemo } from 'react';
import { useNorvStore, useSampleShown, type AlertItem, type AuditEntry, type NorvStore } from '@/client-core';
import { useStoreWhileVisible } from '../fleet/use-page-visibility';
import { SampleDataNotice } from '../onboarding/sample-data-notice';
import { EmptyState, displayText, useRowWindow } from '@/design-system';
import { byNewest } from './alert-age';
import { alertDetailHref } from './alert-detail-href';

export const RECENT_EVENTS_ID = 'recent-events';

interface TimelineEvent {
  id: string;
  kind: 'alert' | 'audit';
  timestamp: string;
  label: string;
  detail: string;
  /** The alert detail an alert's row opens; audit entries open nothing. */
  href?: string;
}

export function buildTimeline(alerts: readonly AlertItem[], audit: readonly AuditEntry[]): TimelineEvent[] {
  const events: TimelineEvent[] = [
    ...alerts.map((alert) => ({
      id: `alert-${alert.id}`,
      kind: 'alert' as const,
      timestamp: alert.timestamp,
      label: `${alert.severity.toUpperCase()} alert`,
      detail: `${alert.interfaceName}: ${alert.summary}`,
      href: alertDetailHref(alert.id),
    })),
    ...audit.map((entry) => ({
      id: `audit-${entry.id}`,
      kind: 'audit' as const,
      timestamp: entry.timestamp,
      label: entry.action,
      detail: entry.details,
    })),
  ];
  return byNewest(events);
}

const TIME_FORMAT: Intl.DateTimeFormatOptions = {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
};

const selectAlerts = (state: NorvStore) => state.alerts;
const selectAuditLog = (state: NorvStore) => state.auditLog;

/** Alerts and audit entries as one timeline, newest first. */
export function RecentEvents() {
  const alerts = useStoreWhileVisible(useNorvStore, selectAlerts);
  const auditLog = useStoreWhileVisible(useNorvStore, selectAuditLog);
  const events = useMemo(() => buildTimeline(alerts, auditLog), [alerts, auditLog]);
  const isSample = useSampleShown('alerts', 'auditLog');
  if (events.length === 0) {
    return (
      <EmptyState
        title="No recent events"
        description="Once alerts fire, remediation actions execute, or playbook runs complete, they will land here as a unified timeline."
      />
    );
  }
  if (!isSample) return <EventRows events={events} />;
  return (
    <div className="flex h-full flex-col">
      <SampleDataNotice className="m-2">
        Some of these events come from the guided tour, not from your Bridge. They go when the tour ends.
      </SampleDataNotice>
      <div className="min-h-0 flex-1">
        <EventRows events={events} />
      </div>
    </div>
  );
}

// A row's height before it is drawn and measured: one line with its divider.
const ROW_ESTIMATE_PX = 31;

/** The timeline in its own scrolling box, drawing only the rows in or near the view. */
function EventRows({ events }: { events: readonly TimelineEvent[] }) {
  const { scrollRef, rows, before, after } = useRowWindow({
    source: events,
    count: events.length,
    estimate: ROW_ESTIMATE_PX,
    keyOf: (index) => events[index]?.id,
  });
  return (
    <div ref={scrollRef} data-testid="recent-events-scroll" className="h-full overflow-auto">
      <ul className="divide-y divide-border-subtle" style={{ paddingTop: before, paddingBottom: after }}>
        {rows.map(({ index, gap }) => {
          const event = events[index] as TimelineEvent;
          return (
            <li
              key={event.id}
              data-window-row={index}
              aria-posinset={index + 1}
              aria-setsize={events.length}
              style={gap > 0 ? { marginTop: gap } : undefined}
            >
              <EventRow event={event} />
            </li>
          );
        })}
      </ul>
    </div>
  );
}

const ROW_CLASS = 'flex items-center gap-3 px-3 py-1.5 text-desktop-xs';

function EventRow({ event }: { event: TimelineEvent }) {
  const content = (
    <>
      <time className="shrink-0 font-mono text-text-tertiary" dateTime={event.timestamp}>
        {new Date(event.timestamp).toLocaleTimeString(undefined, TIME_FORMAT)}
      </time>
      <span className="shrink-0 rounded bg-surface-overlay px-1.5 py-0.5 text-[10px] text-text-secondary uppercase">
        {event.kind}
      </span>
      <span className="shrink-0 font-medium text-text-primary">{event.label}</span>
      <span className="min-w-0 flex-1 truncate text-text-secondary">{displayText(event.detail)}</span>
    </>
  );
  if (!event.href) return <div className={ROW_CLASS}>{content}</div>;
  return (
    // Rows lead to detail pages fetched when opened, not each time a row comes into view.
    <Link
      prefetch={false}
      href={event.href}
      className={`${ROW_CLASS} hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none focus-visible:ring-inset`}
    >
      {content}
    </Link>
  );
}
