import { render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ReactElement } from 'react';
import { AlertDetailRoute } from '@/alerts';
import { ADTMonitorDashboard, QueryBuilder } from '@/monitoring';

// More screens: one whose read failed, with nothing read before, says so with a Retry where its
// content would be, and never claims that the data it could not read is empty.

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({
  usePathname: () => '/alerts/alert-1',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }),
  useSearchParams: () => new URLSearchParams(),
}));

afterEach(() => {
  vi.unstubAllGlobals();
});

// The ways a read fails: an error page from a proxy, a body cut off, no answer at all.
const FAULTS: { fault: string; answer: () => Promise<Response> }[] = [
  {
    fault: 'an HTML error page',
    answer: async () =>
      new Response('<html><body>Bad gateway</body></html>', {
        status: 502,
        headers: { 'Content-Type': 'text/html' },
      }),
  },
  {
    fault: 'malformed JSON',
    answer: async () =>
      new Response('{"success": true, "data": [', {
        status: 200,
        headers: { 'Content-Type': 'application/json' },
      }),
  },
  { fault: 'a refused connection', answer: () => Promise.reject(new TypeError('Failed to fetch')) },
];

interface Case {
  screen: string;
  element: ReactElement;
  title: string;
  claims: (string | RegExp)[];
}

const CASES: Case[] = [
  {
    screen: 'a dashboard',
    element: <ADTMonitorDashboard />,
    title: 'The 24h load failed',
    claims: ['No data available for this time range.'],
  },
  {
    screen: 'an alert opened by its address',
    element: <AlertDetailRoute />,
    title: 'Alert unavailable',
    claims: ['Alert not found'],
  },
  {
    screen: 'the query builder',
    element: <QueryBuilder />,
    title: 'Interfaces could not be read',
    claims: [],
  },
];

const TABLE = CASES.flatMap((entry) => FAULTS.map((fault) => ({ ...entry, ...fault })));

describe('a screen whose read failed', () => {
  it.each(TABLE)('on $screen with $fault says so', async ({ element, answer, title, claims }) => {
    vi.stubGlobal('fetch', answer);
    render(element);
    const shown = await screen.findByText(new RegExp(title));
    const alert = shown.closest('[role="alert"]');
    expect(alert).not.toBeNull();
    expect(within(alert as HTMLElement).getByRole('button', { name: 'Retry' })).toBeInTheDocument();
    for (const claim of claims) expect(screen.queryByText(claim)).toBeNull();
  });
});
