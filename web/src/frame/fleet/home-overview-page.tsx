'use client';

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import Link from 'next/link';
import { useRouter } from 'next/navigation';
import { AlertOctagon, Search } from 'lucide-react';
import {
  getInterfaces,
  useNorvStore,
  useSelectionStore,
  type BridgeEnvelope,
  type MonitoredInterface,
  type PaneSelection,
} from '@/client-core';
import {
  ActionBar,
  asSentence,
  Button,
  ErrorState,
  HelpTip,
  Input,
  KpiStrip,
  ModuleHero,
  SkeletonCard,
  StaleNotice,
  ToolEmptyState,
  ToolScreen,
  ToolSection,
  type KpiTile,
} from '@/design-system';
import {
  filterInterfaces,
  formatCount,
  plural,
  statusWord,
  summarizeFleet,
  type FleetSummary,
  type StatusFilter,
} from './fleet-model';
import { repeatWhileVisible } from '../shell/repeat-while-visible';
import { InterfaceHealthCard } from './interface-health-card';
import { takePrefetchedInterfaces } from './interface-prefetch';
import { MonitoringTopology } from './monitoring-topology';
import { useStoreWhileVisible } from './use-page-visibility';
import { WindowedCardGrid } from './windowed-card-grid';
import { WorkflowDebtCard } from './workflow-debt-card';

export const OVERVIEW_REFRESH_MS = 30000;
export const OVERVIEW_PANE_KEY = '/norv/overview';
const REGISTRY_UNREACHABLE = 'Could not reach the Norv interface registry.';
const ERROR_RATE_HELP =
  "Validation errors as a share of the messages Norv processed — structural findings on messages it could read, weighted by each interface's volume. Transport and delivery failures are not counted here; a source Norv cannot read at all shows on the Sources page as consecutive failures.";

// When the interface list was last read, kept across visits like the list itself.
let lastReadAt: number | null = null;

const selectInterfaces = (state: ReturnType<typeof useNorvStore.getState>) => state.interfaces;

function countDelta(count: number): KpiTile['delta'] {
  return { direction: count > 0 ? 'up' : 'flat', value: formatCount(count), goodDirection: 'down' };
}

function volumeHint(summary: FleetSummary): string {
  if (!summary.processed) return 'Error rate N/A · no processed messages';
  const rate = summary.avgErrorRate.toFixed(1);
  return summary.evidenceMode
    ? `${rate}% structural error rate · persisted lifetime`
    : `${rate}% avg structural error rate`;
}

function buildTiles(summary: FleetSummary, toggle: (filter: StatusFilter) => void): KpiTile[] {
  return [
    {
      id: 'total',
      label: 'Total interfaces',
      value: formatCount(summary.total),
      hint: 'Monitored sources',
      tone: 'neutral',
    },
    {
      id: 'healthy',
      label: 'Healthy',
      value: formatCount(summary.healthy),
      hint: 'Operating normally',
      tone: 'success',
      onClick: () => toggle('healthy'),
    },
    {
      id: 'degraded',
      label: 'Degraded',
      value: formatCount(summary.degraded),
      hint: 'Needs attention',
      tone: 'warning',
      delta: countDelta(summary.degraded),
      onClick: () => toggle('degraded'),
    },
    {
      id: 'down',
      label: 'Down',
      value: formatCount(summary.down),
      hint: 'Delivery stalled',
      tone: 'danger',
      delta: countDelta(summary.down),
      onClick: () => toggle('critical'),
    },
    {
      id: 'volume',
      label: summary.evidenceMode ? 'Recorded messages' : 'Messages',
      value: formatCount(summary.volume),
      hint: volumeHint(summary),
      tone: 'info',
      icon: <HelpTip label="the structural error rate" content={ERROR_RATE_HELP} />,
    },
  ];
}

/** The home page: the health of every monitored interface at a glance. */
export function HomeOverviewPage() {
  const router = useRouter();
  const interfaces = useStoreWhileVisible(useNorvStore, selectInterfaces);
  const setInterfaces = useNorvStore((state) => state.setInterfaces);
  const searchQuery = useNorvStore((state) => state.searchQuery);
  const setSearchQuery = useNorvStore((state) => state.setSearchQuery);
  const selectedInterfaceId = useNorvStore((state) => state.selectedInterfaceId);
  const metricsTimeRange = useNorvStore((state) => state.metricsTimeRange);
  const [isLoading, setIsLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [filter, setFilter] = useState<StatusFilter>('all');

  // Every load takes the next number; only the latest started one may apply its answer,
  // so a periodic load that answers late cannot replace a newer "Refresh". Unmounting
  // takes a number too, which drops whatever is still on its way.
  const loadSequence = useRef(0);
  const load = useCallback(
    async (isFirst = false) => {
      const ticket = ++loadSequence.current;
      let answer: BridgeEnvelope<MonitoredInterface[]>;
      try {
        answer = await ((isFirst && takePrefetchedInterfaces()) || getInterfaces());
      } catch (error) {
        if (ticket !== loadSequence.current) return;
        setLoadError(error instanceof Error && error.message ? error.message : REGISTRY_UNREACHABLE);
        setIsLoading(false);
        return;
      }
      if (ticket !== loadSequence.current) return;
      if (answer.success && answer.data) {
        setInterfaces(answer.data);
        lastReadAt = Date.now();
        setLoadError(null);
      } else {
        setLoadError(answer.error?.message || REGISTRY_UNREACHABLE);
      }
      setIsLoading(false);
    },
    [setInterfaces],
  );

  useEffect(() => {
    const run = (isFirst = false) => void load(isFirst);
    run(true);
    // Nobody sees the list while the window is hidden, and the shell's own health monitor
    // keeps the tray true meanwhile; the refresh waits, and runs as soon as the window shows.
    const stop = repeatWhileVisible(run, OVERVIEW_REFRESH_MS);
    return () => {
      loadSequence.current += 1;
      stop();
    };
  }, [load]);

  const summary = useMemo(() => summarizeFleet(interfaces), [interfaces]);
  const filtered = useMemo(
    () => filterInterfaces(interfaces, filter, searchQuery),
    [interfaces, filter, searchQuery],
  );

  useEffect(() => {
    const selection: PaneSelection = {
      kind: OVERVIEW_PANE_KEY,
      metricsTimeRange,
      interfaceCount: summary.total,
      healthyCount: summary.healthy,
      degradedCount: summary.degraded,
      downCount: summary.down,
      messageVolume24h: summary.volume,
    };
    if (selectedInterfaceId) selection.selectedInterfaceId = selectedInterfaceId;
    if (searchQuery) selection.searchQuery = searchQuery;
    if (summary.processed) selection.avgErrorRatePct = Math.round(summary.avgErrorRate * 10) / 10;
    useSelectionStore.getState().setPaneSelection(OVERVIEW_PANE_KEY, selection);
  }, [summary, selectedInterfaceId, metricsTimeRange, searchQuery]);
  useEffect(() => () => useSelectionStore.getState().clearPaneSelection(OVERVIEW_PANE_KEY), []);

  const toggleFilter = useCallback(
    (next: StatusFilter) => setFilter((current) => (current === next ? 'all' : next)),
    [],
  );
  const tiles = useMemo(() => buildTiles(summary, toggleFilter), [summary, toggleFilter]);

  const reload = () => void load();

  // A failed read with no list held: nothing on this page would be true, so the failure
  // takes the place of the tiles, the graph and the cards.
  const hasFailedEmpty = interfaces.length === 0 && loadError !== null;

  let body;
  if (filtered.length > 0) {
    body = (
      <WindowedCardGrid
        items={filtered}
        renderItem={(item) => (
          <InterfaceHealthCard key={item.id} item={item} onClick={() => router.push('/alerts')} />
        )}
      />
    );
  } else if (interfaces.length === 0) {
    body = (
      <ToolEmptyState
        title="No interfaces monitored yet"
        description="Add your first interface to start health monitoring, alerting, and message inspection."
        actionLabel="Connect a source"
        onAction={() => router.push('/sources')}
      />
    );
  } else if (searchQuery.trim() !== '') {
    body = (
      <ToolEmptyState
        title="No interfaces match this search"
        description={`Nothing matched “${searchQuery}”. Clear the query or change the health view.`}
        actionLabel="Clear search"
        onAction={() => setSearchQuery('')}
      />
    );
  } else {
    body = (
      <ToolEmptyState
        title="No interfaces match this filter"
        description={`No interfaces are currently ${statusWord(filter).toLowerCase()}.`}
        actionLabel="Clear filter"
        onAction={() => setFilter('all')}
      />
    );
  }

  return (
    <ToolScreen data-testid="fleet-overview">
      {summary.down > 0 && (
        <div
          role="alert"
          data-testid="fleet-down-banner"
          className="flex flex-wrap items-center gap-3 border-b border-status-error/40 bg-status-error/10 px-6 py-2 text-desktop-sm text-text-primary"
        >
          <AlertOctagon aria-hidden size={16} className="text-status-error" />
          <span>
            <strong>{formatCount(summary.down)}</strong>
            {plural(summary.down, ' interface', ' interfaces')} down. Delivery is stalled — open the alerts
            feed for triage.
          </span>
          <Link href="/alerts" className="font-medium text-status-error hover:underline">
            Open alerts
          </Link>
        </div>
      )}
      <ModuleHero
        eyebrow="Norv Console"
        title="Fleet overview"
        description="Interface health, observed traffic, content findings, and failure radius in one operator view."
        status={
          <span className="inline-flex items-center gap-2">
            <span
              aria-hidden
              className={`h-2 w-2 rounded-full ${loadError ? 'bg-status-warning' : 'bg-accent-mint'}`}
            />
            {summary.evidenceMode ? 'Persisted monitoring evidence' : 'Auto-refresh every 30 seconds'}
          </span>
        }
        actions={
          <>
            <Button variant="secondary" onClick={reload}>
              Refresh
            </Button>
            <Button onClick={() => router.push('/sources')}>Add interface</Button>
          </>
        }
      />
      <ActionBar>
        <div className="w-full max-w-md">
          <Input
            type="search"
            aria-label="Search interfaces"
            placeholder="Search interfaces, vendors, or health state…"
            value={searchQuery}
            onChange={(event) => setSearchQuery(event.target.value)}
            leftIcon={<Search aria-hidden size={14} />}
          />
        </div>
      </ActionBar>
      <div className="flex flex-col gap-4 p-6">
        {isLoading && interfaces.length === 0 ? (
          <div data-testid="fleet-loading" className="flex flex-col gap-4">
            <div className="grid grid-cols-5 gap-3">
              {[0, 1, 2, 3, 4].map((index) => (
                <SkeletonCard key={index} lines={2} />
              ))}
            </div>
            <div className="grid grid-cols-3 gap-3">
              {[0, 1, 2].map((index) => (
                <SkeletonCard key={index} lines={4} />
              ))}
            </div>
          </div>
        ) : hasFailedEmpty ? (
          <>
            <ErrorState
              title="Interfaces unavailable"
              description={`${asSentence(loadError)} Check that the Bridge is running, then retry.`}
              retryLabel="Retry"
              onRetry={reload}
              className="rounded-surface border border-status-error/40"
            />
            <WorkflowDebtCard />
          </>
        ) : (
          <>
            {loadError && (
              <StaleNotice since={lastReadAt} reason={loadError} subject="figures" onRetry={reload} />
            )}
            <KpiStrip tiles={tiles} columns={5} variant="rail" />
            <WorkflowDebtCard />
            <MonitoringTopology interfaces={interfaces} />
            <ToolSection
              title="Interfaces"
              description="Operational cards for every monitored interface, tuned for at-a-glance health assessment."
              action={
                filter !== 'all' && (
                  <Button variant="ghost" size="sm" onClick={() => setFilter('all')}>
                    {`Showing: ${statusWord(filter)} · Clear filter`}
                  </Button>
                )
              }
            >
              {body}
            </ToolSection>
          </>
        )}
      </div>
    </ToolScreen>
  );
}
