import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useNorvStore } from '@/client-core';
import { ok, refused, stubBridge } from '../fixtures/bridge-stub';
import { errorRateStatus, pairSeries } from '../metrics/metrics-model';
import { MetricsPage } from '../metrics/metrics-page';
import { asSentence } from '../shared/format';
import { averageErrorRate, averageProcessing } from './dashboard-model';
import { FleetOverviewDashboard } from './template-dashboard';

// Typing and opening menus through Testing Library is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const series = (values: number[]) => ({
  dataPoints: values.map((value, i) => ({ bucket: new Date(Date.UTC(2026, 0, 1, i)).toISOString(), value })),
});

function dashboard(totals: number[]) {
  return {
    summary: {
      rows: totals.map((messagesTotal, i) => ({ messagesTotal, messagesFailed: i, avgProcessingMs: 10 })),
    },
    throughputSeries: series([1, 2]),
    errorSeries: series([0, 1]),
    latencySeries: series([5, 6]),
    topFailing: { items: [{ rank: 1, interfaceId: 'epic-adt', value: 1234 }] },
  };
}

beforeEach(() => useNorvStore.getState().reset());

describe('metrics rules', () => {
  it('pairs error rates with volume by bucket time, leaving a gap where one is missing', () => {
    const volume = [
      { timestamp: '2026-01-01T00:00:00Z', value: 10 },
      { timestamp: '2026-01-01T01:00:00Z', value: 20 },
      { timestamp: '2026-01-01T02:00:00Z', value: 30 },
    ];
    const rates = [
      { timestamp: '2026-01-01T02:00:00Z', value: 4 },
      { timestamp: '2026-01-01T00:00:00Z', value: 1 },
    ];
    expect(pairSeries(volume, rates).map((p) => p.right)).toEqual([1, null, 4]);
  });

  it.each([
    [5.01, 'down'],
    [5, 'degraded'],
    [1.5, 'degraded'],
    [1, 'healthy'],
  ])('an error rate of %s is %s', (rate, status) => {
    expect(errorRateStatus(rate)).toBe(status);
  });

  it.each([
    [[], '0.0 ms', '—'],
    [[{ messagesTotal: 0, messagesFailed: 3 }], '0.0 ms', '—'],
    [
      [
        { messagesTotal: 100, messagesFailed: 5, avgProcessingMs: 12 },
        { messagesTotal: 100, messagesFailed: 0, avgProcessingMs: null },
      ],
      '12.0 ms',
      '2.5%',
    ],
  ])('rows %j average %s with an error rate of %s', (rows, average, rate) => {
    expect(averageProcessing(rows)).toBe(average);
    expect(averageErrorRate(rows)).toBe(rate);
  });
});

describe('the metrics page', () => {
  const routes = {
    'GET /api/norv/status': () =>
      ok({
        totalMessagesProcessed: 5000,
        totalErrors: 12,
        overallStatus: 'Healthy',
        activeInterfaces: 1,
        stoppedInterfaces: 0,
        errorRate: 0.2,
        recentAlerts: 0,
      }),
    'GET /api/norv/dashboard': () => ok({ ...dashboard([10]), summary: { rows: [], avgProcessingMs: 42 } }),
    'GET /api/norv/interfaces': () => ok([]),
  };

  it('lists the good interfaces and notes the one that could not be read', async () => {
    stubBridge({
      ...routes,
      'GET /api/norv/interfaces': () =>
        ok([
          { id: 'epic-adt', name: 'Epic ADT' },
          { id: 7, name: 'broken' },
        ]),
    });
    render(<MetricsPage />);
    expect(await screen.findByText('Epic ADT')).toBeInTheDocument();
    expect(screen.getByText('1 interface could not be read and is left out.')).toBeInTheDocument();
    expect(screen.queryByText('broken')).toBeNull();
  });

  it('keeps the chosen range in the store across leaving and coming back', async () => {
    const stub = stubBridge(routes);
    const user = userEvent.setup();
    const first = render(<MetricsPage />);
    await user.click(await screen.findByRole('button', { name: '7d' }));
    first.unmount();
    render(<MetricsPage />);
    expect(await screen.findByRole('button', { name: '7d' })).toHaveAttribute('aria-pressed', 'true');
    await screen.findByText('Total Messages');
    const since = stub.requests.filter((r) => r.url.includes('/dashboard?')).at(-1)!;
    const hours = (Date.now() - Date.parse(new URL(since.url).searchParams.get('since')!)) / 3_600_000;
    expect(Math.round(hours)).toBe(168);
  });

  it('shows the error state with the Bridge message', async () => {
    stubBridge({ ...routes, 'GET /api/norv/status': () => refused('status store locked') });
    render(<MetricsPage />);
    expect(await screen.findByText('Metrics unavailable')).toBeInTheDocument();
    expect(screen.getByText('status store locked')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Retry' })).toBeInTheDocument();
  });
});

describe('a template dashboard', () => {
  it('shows its tiles and ranking, and keeps its document when a new range fails', async () => {
    let failNext = false;
    stubBridge({
      'GET /api/norv/analytics/dashboards/fleet': () =>
        failNext ? refused('store busy') : ok(dashboard([100, 50])),
    });
    const user = userEvent.setup();
    render(<FleetOverviewDashboard />);
    expect(await screen.findByText('150')).toBeInTheDocument();
    expect(screen.getByText('Top Failing Interfaces')).toBeInTheDocument();
    expect(await screen.findByText('1,234')).toBeInTheDocument();
    failNext = true;
    await user.click(screen.getByRole('button', { name: '7d' }));
    const notice = await screen.findByRole('alert');
    // A message without a closing mark still ends its sentence before the next one.
    expect(notice).toHaveTextContent('The 7d load failed: store busy. Showing the last 24h data.');
    expect(screen.getByText('150')).toBeInTheDocument();
    failNext = false;
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  it('shows the placeholders, not the previous range, while a new range loads', async () => {
    let release: (() => void) | null = null;
    stubBridge({
      'GET /api/norv/analytics/dashboards/fleet': (request) => {
        const isWeek =
          Date.now() - Date.parse(new URL(request.url).searchParams.get('since')!) > 100 * 3_600_000;
        if (!isWeek) return ok(dashboard([100, 50]));
        return new Promise((resolve) => (release = () => resolve(ok(dashboard([7])))));
      },
    });
    const user = userEvent.setup();
    render(<FleetOverviewDashboard />);
    expect(await screen.findByText('150')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '7d' }));
    expect(await screen.findByTestId('dashboard-loading')).toBeInTheDocument();
    expect(screen.queryByText('150')).toBeNull();
    expect(screen.getByRole('button', { name: '7d' })).toHaveAttribute('aria-pressed', 'true');
    await act(async () => release!());
    expect(await screen.findByText('Total Interfaces')).toBeInTheDocument();
    expect(screen.queryByTestId('dashboard-loading')).toBeNull();
  });

  it.each([
    ['store busy', 'store busy.'],
    ['store busy.', 'store busy.'],
    ['Is it running?', 'Is it running?'],
    ['  ', ''],
  ])('reads %j as the sentence %j', (message, sentence) => {
    expect(asSentence(message)).toBe(sentence);
  });

  it('lets the latest started range win over a slower earlier one', async () => {
    const pending: Record<string, (answer: ReturnType<typeof ok>) => void> = {};
    stubBridge({
      'GET /api/norv/analytics/dashboards/fleet': (request) => {
        const hours = Math.round(
          (Date.now() - Date.parse(new URL(request.url).searchParams.get('since')!)) / 3_600_000,
        );
        return new Promise((resolve) => {
          pending[hours] = resolve;
        });
      },
    });
    const user = userEvent.setup();
    render(<FleetOverviewDashboard />);
    await waitFor(() => expect(pending[24]).toBeDefined());
    await user.click(screen.getByRole('button', { name: '7d' }));
    await waitFor(() => expect(pending[168]).toBeDefined());
    await act(async () => pending[168]!(ok(dashboard([7]))));
    await act(async () => pending[24]!(ok(dashboard([24]))));
    expect(await screen.findByText('Total Interfaces')).toBeInTheDocument();
    expect(screen.getAllByText('7').length).toBeGreaterThan(0);
    expect(screen.queryByText('24')).toBeNull();
  });
});
