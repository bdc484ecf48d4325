'use client';

import Link from 'next/link';
import { useState } from 'react';
import {
  useAlertFeedStatus,
  useNorvStore,
  useSampleShown,
  type AlertItem,
  type NorvStore,
} from '@/client-core';
import { EmptyState, RefreshFailureNotice, cn, displayText, useRowWindow } from '@/design-system';
import { useStoreWhileVisible } from '../fleet/use-page-visibility';
import { SampleDataNotice } from '../onboarding/sample-data-notice';
import { DockBadge } from '../shell/bottom-dock';
import { alertAge, newestFirstOrder } from './alert-age';
import { alertDetailHref } from './alert-detail-href';
import { useAgeClock } from './use-age-clock';

export const LIVE_ALERT_TAIL_ID = 'live-alert-tail';

const SEVERITY_PILL: Record<string, string> = {
  info: 'bg-status-info/15 text-status-info',
  warning: 'bg-status-warning/15 text-status-warning',
  error: 'bg-status-error/15 text-status-error',
  critical: 'bg-status-error/25 text-status-error',
};

const selectAlerts = (state: NorvStore) => state.alerts;
const selectUnacknowledged = (state: NorvStore) => state.unacknowledged;
// A row's height before it is drawn and measured: one line with its divider.
const ROW_ESTIMATE_PX = 33;

/**
 * The tail's tab badge: the count of unacknowledged alerts, none at zero. It follows the
 * store on its own, so a batch of alerts redraws the badge and not the frame around it;
 * a hidden window draws nothing, so alerts that arrive meanwhile count on showing.
 */
export function LiveAlertTailBadge() {
  const unacknowledged = useStoreWhileVisible(useNorvStore, selectUnacknowledged);
  return unacknowledged > 0 ? <DockBadge tabId={LIVE_ALERT_TAIL_ID}>{unacknowledged}</DockBadge> : null;
}

/**
 * The alerts of this session as they arrive, newest first. When the alert queue's latest
 * read of the feed failed, the tail says so above them: with nothing read, an empty tail
 * is no sign of a quiet fleet. Sample alerts of the guided tour are said to be samples.
 */
export function LiveAlertTail() {
  const alerts = useStoreWhileVisible(useNorvStore, selectAlerts);
  const failure = useAlertFeedStatus((state) => state.failure);
  const retry = useAlertFeedStatus((state) => state.retry);
  const isSample = useSampleShown('alerts');
  const [newestFirst] = useState(() => newestFirstOrder<AlertItem>());
  const rows = newestFirst(alerts);
  if (!failure && !isSample) return <TailRows rows={rows} />;
  return (
    <div className="flex h-full flex-col">
      {isSample && (
        <SampleDataNotice className="m-2">
          These alerts come from the guided tour, not from your Bridge. They go when the tour ends.
        </SampleDataNotice>
      )}
      {failure && (
        <RefreshFailureNotice
          className="m-2"
          failure={failure}
          title="Alert feed unavailable"
          subject="alerts"
          onRetry={retry}
        />
      )}
      <div className="min-h-0 flex-1">
        <TailRows rows={rows} isUnread={failure !== null && failure.since === null} />
      </div>
    </div>
  );
}

/**
 * The tail's rows in their own scrolling box. Only the rows in or near the view are
 * drawn, so a tail of thousands costs what a screenful does. The box stays while the
 * tail is empty, so the first alerts of a burst find it already measured.
 */
function TailRows({ rows, isUnread = false }: { rows: readonly AlertItem[]; isUnread?: boolean }) {
  const now = useAgeClock();
  const {
    scrollRef,
    rows: drawn,
    before,
    after,
  } = useRowWindow({
    source: rows,
    count: rows.length,
    estimate: ROW_ESTIMATE_PX,
    keyOf: (index) => rows[index]?.id,
  });
  return (
    <div ref={scrollRef} data-testid="live-alert-tail-scroll" className="h-full overflow-auto">
      {rows.length === 0 && isUnread ? null : rows.length === 0 ? (
        <EmptyState
          title="No alerts yet"
          description="The live tail streams alerts as they arrive from the Norv Bridge. Keep this dock open during your monitoring shift to watch the fleet in real time."
        />
      ) : (
        <ul
          data-testid="live-alert-tail"
          className="divide-y divide-border-subtle"
          style={{ paddingTop: before, paddingBottom: after }}
        >
          {drawn.map(({ index, gap }) => {
            const alert = rows[index] as AlertItem;
            return (
              <li
                key={alert.id}
                data-testid="live-alert-row"
                data-window-row={index}
                aria-posinset={index + 1}
                aria-setsize={rows.length}
                style={gap > 0 ? { marginTop: gap } : undefined}
              >
                {/* Every row leads to the same detail page, so none is fetched ahead: a burst
                  would otherwise ask for it once for each row it brings into view. */}
                <Link
                  prefetch={false}
                  href={alertDetailHref(alert.id)}
                  className="flex items-center gap-3 px-3 py-1.5 hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none focus-visible:ring-inset"
                >
                  <span
                    className={cn(
                      'shrink-0 rounded px-1.5 py-0.5 text-[10px] font-semibold uppercase',
                      SEVERITY_PILL[alert.severity] ?? 'bg-surface-overlay text-text-secondary',
                    )}
                  >
                    {alert.severity.toUpperCase()}
                  </span>
                  <span className="min-w-0 flex-1 truncate text-desktop-sm text-text-primary">
                    {displayText(alert.summary)}
                  </span>
                  <span className="shrink-0 text-desktop-xs text-text-secondary">
                    {displayText(alert.interfaceName)}
                  </span>
                  <span className="w-16 shrink-0 text-right text-desktop-xs text-text-tertiary">
                    {alertAge(alert.timestamp, now)}
                  </span>
                </Link>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
