import { render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AlertQueueScreen } from '@/alerts';
import { useNorvStore } from '@/client-core';
import { buildTopology, FleetMiniMap, HomeOverviewPage } from '@/frame';
import { CircuitBreakersScreen, ReviewQueueScreen } from '@/investigation';
import { PartnerList, SourcesPage } from '@/monitoring';
import { bridgeAlert } from '@/test-support';

// The Bridge may name one record twice in a list. Every figure counted from a list counts
// records, not mentions: each case below is answered a list holding one record twice.

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({
  usePathname: () => '/',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }),
  useSearchParams: () => new URLSearchParams(),
}));
// The graph is counted from the list it is drawn from, below; jsdom cannot lay it out.
vi.mock('@/frame/fleet/monitoring-topology', () => ({ MonitoringTopology: () => null }));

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

const bridgeInterface = (id: string, status: string) => ({
  id,
  name: `Interface ${id}`,
  status,
  transport: 'MLLP listener',
  metrics: { totalMessagesProcessed: 10, totalErrors: 0, errorRate: 0 },
});
const DOWN = bridgeInterface('adt', 'stopped');
const INTERFACES = { '/api/norv/interfaces': [DOWN, bridgeInterface('lab', 'active'), DOWN] };

const bridgeCase = (id: string, effectiveSeverity: string) => ({
  id,
  title: `Case ${id}`,
  status: 'Open',
  effectiveSeverity,
  alertClass: 'ClinicalContent',
  alertKind: 'semantic-advisory',
  firstSeenAt: '2026-03-01T10:00:00.000Z',
  lastSeenAt: '2026-03-01T11:00:00.000Z',
  occurrenceCount: 2,
  version: 1,
});
const CRITICAL = bridgeCase('c1', 'critical');
const CASES = {
  '/api/norv/alerts/workbench': { items: [CRITICAL, bridgeCase('c2', 'warning'), CRITICAL], total: 2 },
};

const PARTNER = {
  id: 'p1',
  name: 'Acme Labs',
  autoDetected: false,
  healthStatus: 'healthy',
  errorRate: 0,
  totalMessages: 5,
  lastMessageAt: null,
};
const RULE = {
  ruleId: 'r1',
  severity: 'warning',
  interfaceId: 'adt',
  deviationDescription: 'PID-8 sent as a word',
  proposedAt: '2026-03-01T10:00:00.000Z',
  status: 'pending',
};
const BREAKER = { interfaceId: 'adt', state: 'Open', failureCount: 3 };
const SOURCE = {
  name: 'adt-feed',
  sourceType: 'mllp',
  interfaceId: 'adt',
  interfaceIdIsPrefix: false,
  isRunning: true,
  isHealthy: true,
  messagesReceived: 1,
  errorCount: 0,
  consecutiveFailures: 0,
};

/** How many times the screen shows `text`, once it shows it at all. */
async function shown(text: string | RegExp): Promise<number> {
  await screen.findAllByText(text);
  return screen.getAllByText(text).length;
}

interface Case {
  figure: string;
  answers: Record<string, unknown>;
  read: () => Promise<string | number>;
  expected: string | number;
}

const CASES_TABLE: Case[] = [
  {
    figure: "the overview's banner of interfaces down",
    answers: INTERFACES,
    read: async () => {
      render(<HomeOverviewPage />);
      return (await screen.findByText(/down\. Delivery is stalled/)).textContent ?? '';
    },
    expected: '1 interface down. Delivery is stalled — open the alerts feed for triage.',
  },
  {
    figure: "the overview's tiles",
    answers: INTERFACES,
    read: async () => {
      render(<HomeOverviewPage />);
      await screen.findByText(/down\. Delivery is stalled/);
      const strip = within(document.querySelector<HTMLElement>('[data-slot="kpi-strip"]')!);
      return ['Total interfaces', 'Healthy', 'Down']
        .map((label) => {
          const tile = strip.getByText(label).closest('[data-slot="kpi-tile"]');
          return `${label} ${tile?.textContent?.replace(label, '').match(/\d+/)?.[0]}`;
        })
        .join(', ');
    },
    expected: 'Total interfaces 2, Healthy 1, Down 1',
  },
  {
    figure: "the overview's health cards",
    answers: INTERFACES,
    read: async () => {
      render(<HomeOverviewPage />);
      return shown('Interface adt');
    },
    expected: 1,
  },
  {
    figure: "the status bar's mini-map",
    answers: INTERFACES,
    read: async () => {
      render(
        <>
          <HomeOverviewPage />
          <FleetMiniMap />
        </>,
      );
      await screen.findByRole('navigation', { name: 'Interface topology mini-map' });
      return screen.getAllByRole('link', { name: /^Interface / }).length;
    },
    expected: 2,
  },
  {
    figure: "the topology graph's nodes",
    answers: INTERFACES,
    read: async () => {
      render(<HomeOverviewPage />);
      await screen.findByText(/down\. Delivery is stalled/);
      return buildTopology(useNorvStore.getState().interfaces).nodes.length;
    },
    expected: 8,
  },
  {
    figure: "the alert workbench's tiles",
    answers: { ...CASES, '/api/norv/alerts': [], '/api/norv/interfaces': [] },
    read: async () => {
      render(<AlertQueueScreen />);
      await screen.findByText('2 active Alerts');
      const summary = within(screen.getByRole('region', { name: 'Alert operational summary' }));
      return ['Active Alerts', 'Occurrences', 'Critical', 'Investigating']
        .map((label) => `${label} ${summary.getByText(label).nextElementSibling?.textContent}`)
        .join(', ');
    },
    expected: 'Active Alerts 2, Occurrences 4, Critical 1, Investigating 0',
  },
  {
    figure: "the live tail's badge",
    answers: {
      ...CASES,
      '/api/norv/alerts': [bridgeAlert('a'), bridgeAlert('b'), bridgeAlert('a')],
      '/api/norv/interfaces': [],
    },
    read: async () => {
      render(<AlertQueueScreen />);
      await screen.findByText('2 active Alerts');
      await waitFor(() => expect(useNorvStore.getState().alerts).not.toHaveLength(0));
      // The count the dock's badge shows.
      return useNorvStore.getState().unacknowledgedCount();
    },
    expected: 2,
  },
  {
    figure: "the partners' table",
    answers: { '/api/norv/partners': [PARTNER, PARTNER] },
    read: async () => {
      render(<PartnerList />);
      return shown('Acme Labs');
    },
    expected: 1,
  },
  {
    figure: "the review queue's pending count",
    answers: { '/api/norv/healing/queue': [RULE, RULE] },
    read: async () => {
      render(<ReviewQueueScreen />);
      return (await screen.findByText(/^Pending Review/)).textContent ?? '';
    },
    expected: 'Pending Review (1)',
  },
  {
    figure: "the circuit breakers' table",
    answers: { '/api/norv/healing/circuit-breakers': [BREAKER, BREAKER], '/api/norv/interfaces': [] },
    read: async () => {
      render(<CircuitBreakersScreen />);
      return shown('adt');
    },
    expected: 1,
  },
  {
    figure: "the sources' table",
    answers: { '/api/norv/sources': [SOURCE, SOURCE], '/api/norv/sources/config': [] },
    read: async () => {
      render(<SourcesPage />);
      return shown('adt-feed');
    },
    expected: 1,
  },
];

beforeEach(() => {
  useNorvStore.getState().reset();
});

describe('a list that names one record twice', () => {
  it.each(CASES_TABLE)('counts it once in $figure', async ({ answers, read, expected }) => {
    stubBridge(answers);
    expect(await read()).toBe(expected);
  });
});
