import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReactElement } from 'react';
import { useNorvStore } from '@/client-core';
import { AlertQueueScreen, FEED_REFRESH_MS } from '@/alerts';
import { formatReadTime } from '@/design-system';
import { HomeOverviewPage, OVERVIEW_REFRESH_MS } from '@/frame';
import { alertCase, NoResizeObserver } from '@/test-support';

// A screen that refreshes itself keeps its last good figures when a refresh fails, and
// says so: that the refresh failed, since when the figures are old, why, and Retry.
// The next good read takes the notice away.

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({
  usePathname: () => '/',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }),
  useSearchParams: () => new URLSearchParams(),
}));

type Fault = '502' | 'refused';

const bridge = { fault: null as Fault | null, requests: 0 };

function envelope(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

// A case as the Bridge answers it.
const CASE = alertCase();

const ANSWERS: Record<string, unknown> = {
  '/api/norv/interfaces': [
    {
      id: 'adt',
      name: 'ADT feed',
      status: 'healthy',
      metrics: { totalMessagesProcessed: 1200, errorRate: 1 },
    },
  ],
  '/api/norv/alerts': [
    {
      id: 'a-1',
      severity: 'Warning',
      timestamp: '2026-03-01T10:00:00Z',
      interfaceId: 'adt',
      summary: 'Late ACK',
    },
  ],
  '/api/norv/alerts/workbench': { items: [CASE], total: 1 },
  '/api/norv/workspaces/local/alert-views': [],
};

beforeEach(() => {
  bridge.fault = null;
  bridge.requests = 0;
  vi.stubGlobal('ResizeObserver', NoResizeObserver);
  vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
    const path = new URL(String(input)).pathname;
    bridge.requests += 1;
    if (bridge.fault === 'refused') throw new TypeError('Failed to fetch');
    if (bridge.fault === '502')
      return envelope(
        { success: false, error: { code: 'BAD_GATEWAY', message: 'The monitoring engine did not answer.' } },
        502,
      );
    return envelope({ success: true, data: ANSWERS[path] });
  });
  useNorvStore.setState({ interfaces: [], alerts: [], searchQuery: '' });
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(new Date(2026, 2, 1, 14, 2, 10));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const REASONS: Record<Fault, RegExp> = {
  '502': /The monitoring engine did not answer\./,
  refused: /can.t reach/i,
};

interface TimerScreen {
  screen: string;
  element: () => ReactElement;
  intervalMs: number;
  subject: string;
  /** The figures of the good read, which must stay on screen or in the store. */
  kept: () => void;
}

const SCREENS: TimerScreen[] = [
  {
    screen: 'the fleet overview',
    element: () => <HomeOverviewPage />,
    intervalMs: OVERVIEW_REFRESH_MS,
    subject: 'figures',
    kept: () => {
      expect(screen.getByText('ADT feed')).toBeInTheDocument();
      expect(screen.getAllByText('1,200').length).toBeGreaterThan(0);
    },
  },
  {
    screen: 'the alert queue',
    element: () => <AlertQueueScreen />,
    intervalMs: FEED_REFRESH_MS,
    subject: 'alerts',
    kept: () => {
      expect(useNorvStore.getState().alerts.map((alert) => alert.summary)).toEqual(['Late ACK']);
      expect(screen.getByText('Potassium value out of range')).toBeInTheDocument();
    },
  },
];

const CASES = SCREENS.flatMap((entry) => (['502', 'refused'] as const).map((fault) => ({ ...entry, fault })));

/** Lets the page's pending answers and renders settle without moving the clock. */
async function settle() {
  for (let round = 0; round < 5; round += 1) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
      await new Promise((resolve) => setImmediate(resolve));
    });
  }
}

const notice = () => document.querySelector<HTMLElement>('[data-slot="stale-notice"]');

describe('a failed refresh after a good read', () => {
  it.each(CASES)('keeps the figures of $screen and says how old they are ($fault)', async (entry) => {
    render(entry.element());
    await settle();
    const readAt = Date.now();
    entry.kept();
    expect(notice()).toBeNull();

    bridge.fault = entry.fault;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(entry.intervalMs);
    });
    await settle();
    const shown = notice();
    expect(shown).not.toBeNull();
    expect(shown).toHaveTextContent(
      `Refresh failed — showing ${entry.subject} from ${formatReadTime(readAt)}`,
    );
    expect(shown).toHaveTextContent(REASONS[entry.fault]);
    entry.kept();

    bridge.fault = null;
    const before = bridge.requests;
    fireEvent.click(within(shown as HTMLElement).getByRole('button', { name: 'Retry' }));
    await settle();
    expect(bridge.requests).toBeGreaterThan(before);
    expect(notice()).toBeNull();
    entry.kept();
  });
});
