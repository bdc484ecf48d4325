import { render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ReactElement } from 'react';
import { CircuitBreakersScreen, EvidenceScreen, ReviewQueueScreen } from '@/investigation';
import { DriftPage, MetricsPage, PartnerList, SourcesPage } from '@/monitoring';

// Every list screen checks its records one by one. When the Bridge answers a list
// whose every record is unreadable, the screen must say so instead of claiming the
// list is empty.

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({
  usePathname: () => '/',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }),
  useSearchParams: () => new URLSearchParams(),
}));

/** Answers each Bridge path from the table with a successful envelope around its data. */
function stubBridge(answers: Record<string, unknown>) {
  vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
    const path = new URL(String(input)).pathname;
    const found = path in answers;
    return new Response(
      JSON.stringify(
        found
          ? { success: true, data: answers[path] }
          : { success: false, error: { code: 'NOT_FOUND', message: `no route for ${path}` } },
      ),
      { status: found ? 200 : 404, headers: { 'Content-Type': 'application/json' } },
    );
  });
}

const SOURCE = {
  name: 'adt-feed',
  sourceType: 'mllp',
  interfaceId: 'epic-adt',
  interfaceIdIsPrefix: false,
  isRunning: true,
  isHealthy: true,
  messagesReceived: 1,
  errorCount: 0,
  consecutiveFailures: 0,
};

// A window with traffic, so the metrics page shows its summary rather than a quiet window.
const series = (values: number[]) => ({
  dataPoints: values.map((value, hour) => ({
    bucket: new Date(Date.UTC(2026, 0, 1, hour)).toISOString(),
    value,
  })),
});
const METRICS = {
  '/api/norv/status': {
    totalMessagesProcessed: 5000,
    totalErrors: 12,
    overallStatus: 'Healthy',
    activeInterfaces: 2,
    stoppedInterfaces: 0,
    errorRate: 0.2,
    recentAlerts: 0,
  },
  '/api/norv/dashboard': {
    summary: { rows: [], avgProcessingMs: 42 },
    throughputSeries: series([10, 20]),
    errorSeries: series([0, 1]),
    latencySeries: series([5, 6]),
    topFailing: { items: [] },
  },
};

interface Case {
  screen: string;
  element: ReactElement;
  answers: Record<string, unknown>;
  note: string;
  emptyTitle: string;
}

const CASES: Case[] = [
  {
    screen: 'circuit breakers',
    element: <CircuitBreakersScreen />,
    answers: {
      '/api/norv/healing/circuit-breakers': [{ interfaceId: 7 }, { interfaceId: 8 }],
      '/api/norv/interfaces': [],
    },
    note: '2 circuit breakers could not be read and are left out.',
    emptyTitle: 'No circuit breakers tracked',
  },
  {
    screen: 'the review queue',
    element: <ReviewQueueScreen />,
    answers: { '/api/norv/healing/queue': [{ ruleId: 7 }] },
    note: '1 proposed rule could not be read and is left out.',
    emptyTitle: 'No rules awaiting review',
  },
  {
    screen: 'sources',
    element: <SourcesPage />,
    answers: { '/api/norv/sources': [{ name: 7 }, { name: 8 }], '/api/norv/sources/config': [] },
    note: '2 sources could not be read and are left out.',
    emptyTitle: 'No sources configured',
  },
  {
    screen: 'source configurations',
    element: <SourcesPage />,
    answers: { '/api/norv/sources': [SOURCE], '/api/norv/sources/config': [{ name: 7 }] },
    note: '1 source configuration could not be read and is left out.',
    emptyTitle: 'No source configurations',
  },
  {
    screen: 'partners',
    element: <PartnerList />,
    answers: { '/api/norv/partners': [{ id: 7 }] },
    note: '1 partner could not be read and is left out.',
    emptyTitle: 'No trading partners',
  },
  {
    screen: 'commissioned drift',
    element: <DriftPage />,
    answers: { '/api/norv/commissions/drift': [{ commissionId: 7 }, { commissionId: 8 }] },
    note: '2 commissioned endpoints could not be read and are left out.',
    emptyTitle: 'No commissioned endpoints',
  },
  {
    screen: 'first-catch evidence',
    element: <EvidenceScreen />,
    answers: {
      '/api/norv/intelligence/impact-reports': [{ id: 7 }, { id: 8 }],
      '/api/norv/healing/audit': [],
    },
    note: '2 impact reports could not be read and are left out.',
    emptyTitle: 'No first-catch evidence yet',
  },
  {
    screen: 'the metrics breakdown',
    element: <MetricsPage />,
    answers: { ...METRICS, '/api/norv/interfaces': [{ id: 7 }, { id: 8 }] },
    note: '2 interfaces could not be read and are left out.',
    emptyTitle: 'No interface data available',
  },
];

describe('a list whose every record is unreadable', () => {
  it.each(CASES)('says so on $screen', async ({ element, answers, note, emptyTitle }) => {
    stubBridge(answers);
    render(element);
    const shown = await screen.findByText(note);
    expect(shown).toBeVisible();
    expect(screen.queryByText(emptyTitle)).toBeNull();
    // The note is the screen's answer, not a hint beside an empty list.
    const alert = shown.closest('[role="alert"]');
    expect(alert).not.toBeNull();
    expect(within(alert as HTMLElement).getByRole('button', { name: 'Retry' })).toBeInTheDocument();
  });
});
