import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { ok, refused, stubBridge, type RouteTable } from '../fixtures/bridge-stub';
import { installRadixPolyfills } from '../fixtures/radix-polyfills';
import { busiestHourLine, effectiveLeaf, interfaceChoices } from './network-model';
import { NetworkPage } from './network-page';

// Typing and opening menus through Testing Library is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const prov = (registerRow: string, metricName: string) => ({
  registerRow,
  metricName,
  store: 'metrics.db',
  table: 'interface_hourly',
  window: '7d',
  denominator: 'messages processed',
  caveats: ['Buckets are UTC hours.'],
});

const GROUPS = {
  isSingleTenant: false,
  groups: [
    { group: 'north', interfaceIds: ['epic-adt', 'cerner-lab'] },
    { group: 'south', interfaceIds: ['epic-adt', 'rx'] },
  ],
};

function routes(overrides: RouteTable = {}): RouteTable {
  return {
    'GET /api/norv/network/groups': () => ok(GROUPS),
    'GET /api/norv/network/allowlisted-leaves': () => ok(['OBX.3', 'PV1.2']),
    'GET /api/norv/network/throughput': () =>
      ok({
        window: { from: '2026-01-01T00:00:00Z', to: '2026-01-08T00:00:00Z', granularity: 'HOUR' },
        interfaces: [
          {
            interfaceId: 'epic-adt',
            totalMessages: 1200,
            totalErrors: 6,
            errorRatePercent: 0.5,
            hoursWithTraffic: 150,
            hoursInWindow: 168,
            points: [{ messagesProcessed: 1 }, { messagesProcessed: 4 }],
          },
        ],
        provenance: [prov('NET-THR-01', 'Messages processed'), prov('NET-THR-02', 'Validation error rate')],
      }),
    'GET /api/norv/network/alerts': () =>
      ok({
        interfaces: [
          {
            interfaceId: 'epic-adt',
            alerts: [],
            alertsPerThousandMessages: null,
            messagesInWindow: 0,
            episodesByKind: [{ alertKind: 'silence', episodes: 1 }],
          },
        ],
        provenance: [prov('NET-ALR-01', 'Alerts raised')],
      }),
    'GET /api/norv/network/diurnal': () =>
      ok({
        interfaces: [{ interfaceId: 'epic-adt', hasSufficientHistory: false, daysObserved: 3, cells: [] }],
        provenance: prov('NET-DIU-01', 'Hourly profile'),
      }),
    'GET /api/norv/network/message-mix': () =>
      ok({
        interfaces: [
          {
            interfaceId: 'epic-adt',
            totalMessages: 10,
            learningStartedAt: 'garbage',
            entries: [{ messageType: 'ADT^A01', messageCount: 7, sharePercent: 70 }],
          },
        ],
        provenance: prov('NET-MIX-01', 'Message mix'),
      }),
    'GET /api/norv/network/drift': () =>
      ok({
        newPatternCount: 1,
        newPatternsPerThousandMessages: null,
        messagesInWindow: 0,
        bucketMessageCount: 40,
        mutedLeaves: [],
        driftAlerts: [],
        newTokens: [
          { firstSeen: '2026-01-02T00:00:00Z', fieldPath: 'PID.8', token: 'X', occurrenceCount: 2 },
        ],
        provenance: [prov('NET-DRF-01', 'New patterns')],
      }),
    'GET /api/norv/network/code-distribution': (request) =>
      ok({
        distinctCodes: 1,
        totalOccurrences: 3,
        learningStartedAt: null,
        atTokenCap: true,
        entries: [
          { code: new URL(request.url).searchParams.get('fieldPath'), occurrenceCount: 3, sharePercent: 100 },
        ],
        provenance: prov('NET-VAL-01', 'Coded values'),
      }),
    ...overrides,
  };
}

beforeAll(installRadixPolyfills);

describe('network rules', () => {
  it('lists the chosen group interfaces, or every one once and sorted', () => {
    expect(interfaceChoices(GROUPS, null)).toEqual(['cerner-lab', 'epic-adt', 'rx']);
    expect(interfaceChoices(GROUPS, 'south')).toEqual(['epic-adt', 'rx']);
  });

  it.each([
    [['A', 'B'], null, 'A'],
    [['A', 'B'], 'B', 'B'],
    [['C'], 'B', 'C'],
    [[], 'B', null],
    [null, 'B', null],
  ])('leaves %j with %j selected give %j', (leaves, selected, expected) => {
    expect(effectiveLeaf(leaves, selected)).toBe(expected);
  });

  it('draws no busiest-hour line without cells, and picks the earliest of equal averages', () => {
    expect(busiestHourLine([], 3)).toBeNull();
    const cells = [
      { hourOfDay: 3, averageMessages: 5, daysObserved: 1 },
      { hourOfDay: 9, averageMessages: 12.25, daysObserved: 1 },
      { hourOfDay: 14, averageMessages: 12.25, daysObserved: 1 },
    ];
    expect(busiestHourLine(cells, 1)).toBe('Busiest hour 09:00 · 12.3 messages averaged over 1 day');
  });
});

describe('the network page', () => {
  it(
    'shows each section with its provenance, and drills down to drift and code distribution',
    { timeout: 20_000 },
    async () => {
      const stub = stubBridge(routes());
      const user = userEvent.setup();
      render(<NetworkPage />);
      expect(
        await screen.findByRole('heading', { name: 'Messages processed · Validation error rate' }),
      ).toBeInTheDocument();
      expect(screen.getByText('6 / 1,200 (0.50%)')).toBeInTheDocument();
      expect(screen.getByText('150 of 168')).toBeInTheDocument();
      expect(screen.getByText('0 alerts · no messages in window, so no rate')).toBeInTheDocument();
      expect(screen.getByText('silence: 1 episode')).toBeInTheDocument();
      expect(screen.getByText('raw series · 3 days, below the 7-day floor')).toBeInTheDocument();
      expect(screen.getByText('10 messages since unknown')).toBeInTheDocument();
      expect(
        screen.getAllByText(
          /NET-THR-01 Messages processed · metrics.db · interface_hourly · window 7d · per messages processed/,
        ),
      ).toHaveLength(1);
      expect(screen.getAllByText('Pick one interface and one message type')).toHaveLength(2);

      await user.click(await screen.findByText('ADT^A01'));
      expect(screen.getByText('Message type ADT^A01')).toBeInTheDocument();
      expect(screen.getAllByText('Pick one interface and one message type')).toHaveLength(2);

      await user.click(screen.getByRole('combobox', { name: 'Interface' }));
      await user.click(await screen.findByRole('option', { name: 'epic-adt' }));
      // Choosing an interface clears the message type; pick it again.
      expect(screen.queryByText('Message type ADT^A01')).toBeNull();
      await user.click(await screen.findByText('ADT^A01'));
      expect(
        await screen.findByText(
          /1 new pattern · no messages in window, so no rate · learned bucket holds 40 messages/,
        ),
      ).toBeInTheDocument();
      expect(await screen.findByText(/This leaf is at its distinct-token cap/)).toBeInTheDocument();
      const drift = stub.requests.find((r) => r.url.includes('/network/drift'))!;
      expect(new URL(drift.url).searchParams.toString()).toBe(
        'interfaceId=epic-adt&messageType=ADT%5EA01&since=7d',
      );
      const codes = stub.requests.find((r) => r.url.includes('/code-distribution'))!;
      expect(new URL(codes.url).searchParams.get('fieldPath')).toBe('OBX.3');
    },
  );

  it('fails one section alone, with Retry, and reports a failed group read', async () => {
    let throughputFails = true;
    const base = routes();
    stubBridge(
      routes({
        'GET /api/norv/network/groups': () => refused('groups store locked'),
        'GET /api/norv/network/throughput': (request) =>
          throughputFails
            ? refused('metrics store busy')
            : base['GET /api/norv/network/throughput']!(request),
      }),
    );
    const user = userEvent.setup();
    render(<NetworkPage />);
    const failed = await screen.findByText('Throughput per interface could not be read.');
    expect(screen.getByText('metrics store busy')).toBeInTheDocument();
    expect(
      await screen.findByText(/The interface groups could not be read.*groups store locked/),
    ).toBeInTheDocument();
    expect(screen.queryByRole('combobox', { name: 'Interface' })).toBeNull();
    expect(await screen.findByText('0 alerts · no messages in window, so no rate')).toBeInTheDocument();
    throughputFails = false;
    await user.click(
      within(failed.closest('[role="alert"]') as HTMLElement).getByRole('button', { name: 'Retry' }),
    );
    await waitFor(() => expect(screen.getByText('150 of 168')).toBeInTheDocument());
  });

  it('shows no group selector for a single tenant and says when leaves are unavailable', async () => {
    stubBridge(
      routes({
        'GET /api/norv/network/groups': () =>
          ok({ isSingleTenant: true, groups: [{ group: 'default', interfaceIds: ['epic-adt'] }] }),
        'GET /api/norv/network/allowlisted-leaves': () => refused('lane offline'),
      }),
    );
    const user = userEvent.setup();
    render(<NetworkPage />);
    await user.click(await screen.findByRole('combobox', { name: 'Interface' }));
    expect(screen.queryByRole('combobox', { name: 'Source group' })).toBeNull();
    await user.click(await screen.findByRole('option', { name: 'epic-adt' }));
    await user.click(await screen.findByText('ADT^A01'));
    expect(await screen.findByText('Allowlisted leaves unavailable')).toBeInTheDocument();
  });
});
