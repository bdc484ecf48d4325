import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { READ_TIME_LIMIT_MS, useNorvStore } from '@/client-core';
import { ok, refused, stubBridge, type RouteTable } from '../fixtures/bridge-stub';
import { installRadixPolyfills } from '../fixtures/radix-polyfills';
import { QueryBuilder } from './query-builder';
import { buildTimeSeriesQuery, cliCommand, DEFAULT_QUERY, exportFileName, shellWord } from './query-model';

// Typing and opening menus through Testing Library is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const points = (n: number) => ({
  dataPoints: Array.from({ length: n }, (_, i) => ({
    bucket: new Date(Date.UTC(2026, 0, 1, i)).toISOString(),
    value: i,
  })),
});

// The builder reads the interfaces as it opens; a fleet without any answers an empty list.
const bridge = (routes: RouteTable) => stubBridge({ 'GET /api/norv/interfaces': () => ok([]), ...routes });

beforeEach(() => useNorvStore.getState().reset());
afterEach(() => vi.useRealTimers());

describe('the query model', () => {
  it.each([
    ['', 'corvane norv query --metric messages_total --range 24h --granularity 1h'],
    [
      'epic-adt',
      'corvane norv query --metric messages_total --range 24h --granularity 1h --interface epic-adt',
    ],
    [
      'lab feed',
      "corvane norv query --metric messages_total --range 24h --granularity 1h --interface 'lab feed'",
    ],
  ])('prints the command for interface %j', (interfaceId, command) => {
    expect(cliCommand({ ...DEFAULT_QUERY, interfaceId })).toBe(command);
  });

  it.each([
    ['a;rm -rf ~', `'a;rm -rf ~'`],
    ["it's", `'it'\\''s'`],
    ['$(id)', `'$(id)'`],
    ['fhir/patient.sync', 'fhir/patient.sync'],
  ])('quotes %j for a shell as %s', (word, quoted) => {
    expect(shellWord(word)).toBe(quoted);
  });

  it('sends interfaceId only when chosen and never until', () => {
    const now = Date.UTC(2026, 0, 2);
    expect(buildTimeSeriesQuery({ ...DEFAULT_QUERY, range: '7d' }, now)).toEqual({
      since: new Date(now - 604_800_000).toISOString(),
      granularity: '1h',
      metric: 'messages_total',
    });
    expect(buildTimeSeriesQuery({ ...DEFAULT_QUERY, interfaceId: 'x' }, now).interfaceId).toBe('x');
    expect(exportFileName({ ...DEFAULT_QUERY, range: '6h' })).toBe('norv-analytics-messages_total-6h.csv');
  });
});

describe('the query builder', () => {
  it('runs a query, shows its count, and on a failure shows the message instead of the old result', async () => {
    let fail = false;
    bridge({
      'GET /api/norv/analytics/timeseries': () =>
        fail ? refused('The query would return more than 5000 points') : ok(points(24)),
    });
    const user = userEvent.setup();
    render(<QueryBuilder />);
    expect(
      screen.getByText('Configure your query above and click "Run Query" to see results.'),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Run Query' }));
    expect(await screen.findByText('24 data points')).toBeInTheDocument();
    fail = true;
    await user.click(screen.getByRole('button', { name: 'Run Query' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('more than 5000 points');
    expect(screen.queryByText('24 data points')).toBeNull();
  });

  it('reads "Running..." while a query runs', async () => {
    let release: () => void = () => undefined;
    bridge({
      'GET /api/norv/analytics/timeseries': () =>
        new Promise((resolve) => (release = () => resolve(ok(points(2))))),
    });
    const user = userEvent.setup();
    render(<QueryBuilder />);
    await user.click(screen.getByRole('button', { name: 'Run Query' }));
    expect(screen.getByRole('button', { name: 'Running...' })).toBeDisabled();
    await act(async () => release());
    expect(await screen.findByText('2 data points')).toBeInTheDocument();
  });

  it.each([
    [
      'an error status',
      () =>
        new Response(
          '{"success":false,"error":{"code":"BAD_REQUEST","message":"granularity must be one of 1m"}}',
          { status: 400 },
        ),
      'granularity must be one of 1m',
    ],
    [
      'a web page',
      () => new Response('<!DOCTYPE html><html><body>proxy</body></html>', { status: 200 }),
      'web page',
    ],
    [
      'a success envelope',
      () => new Response('{"success":true,"data":[]}', { status: 200 }),
      'The Bridge answered JSON instead of the file, so nothing was saved.',
    ],
    [
      'JSON that is no envelope',
      () => new Response('{"rows":[]}', { status: 200 }),
      'The Bridge answered JSON instead of the file, so nothing was saved.',
    ],
  ])('saves nothing for %s and says why', async (_, answer, message) => {
    bridge({ 'GET /api/norv/analytics/export/csv': answer });
    const create = vi.fn(() => 'blob:x');
    URL.createObjectURL = create;
    const user = userEvent.setup();
    render(<QueryBuilder />);
    await user.click(screen.getByRole('button', { name: 'Export CSV' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(create).not.toHaveBeenCalled();
  });

  it('saves a CSV answer unchanged under the range in its name', async () => {
    const csv = 'bucket,interfaceId,metric,value\n2026-01-01T00:00:00.000Z,all,messages_total,4\n';
    const stub = bridge({
      'GET /api/norv/analytics/export/csv': () => new Response(csv, { status: 200 }),
    });
    let saved: Blob | null = null;
    URL.createObjectURL = vi.fn((blob: Blob) => {
      saved = blob;
      return 'blob:x';
    });
    URL.revokeObjectURL = vi.fn();
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      expect(this.download).toBe('norv-analytics-messages_total-1h.csv');
    });
    const user = userEvent.setup();
    render(<QueryBuilder />);
    await user.click(
      within(screen.getByRole('group', { name: 'Time Range' })).getByRole('button', { name: '1h' }),
    );
    await user.click(screen.getByRole('button', { name: 'Export CSV' }));
    await waitFor(() => expect(click).toHaveBeenCalled());
    expect(await saved!.text()).toBe(csv);
    const exported = stub.requests.find((request) => request.url.includes('/export/csv'))!;
    const since = new URL(exported.url).searchParams.get('since')!;
    expect(Math.round((Date.now() - Date.parse(since)) / 60_000)).toBe(60);
  });

  it('reads the interfaces itself, so a reload on its route still offers them', async () => {
    installRadixPolyfills();
    bridge({
      'GET /api/norv/interfaces': () => ok([{ id: 'epic-adt', name: 'Epic ADT' }]),
      'GET /api/norv/analytics/timeseries': () => ok(points(3)),
    });
    const user = userEvent.setup();
    render(<QueryBuilder />);
    await user.click(screen.getByRole('combobox', { name: 'Interface' }));
    await user.click(await screen.findByRole('option', { name: 'Epic ADT' }));
    const stub = bridge({ 'GET /api/norv/analytics/timeseries': () => ok(points(3)) });
    await user.click(screen.getByRole('button', { name: 'Run Query' }));
    await screen.findByText('3 data points');
    expect(new URL(stub.requests[0]!.url).searchParams.get('interfaceId')).toBe('epic-adt');
  });

  it('finds an interface among 10,000 by typing, drawing a bounded list and counting the rest', async () => {
    installRadixPolyfills();
    const fleet = Array.from({ length: 10_000 }, (_, i) => ({
      id: `iface-${i}`,
      name: `Volume interface ${String(i + 1).padStart(5, '0')}`,
    }));
    bridge({
      'GET /api/norv/interfaces': () => ok(fleet),
      'GET /api/norv/analytics/timeseries': () => ok(points(3)),
    });
    const user = userEvent.setup();
    render(<QueryBuilder />);
    await user.click(screen.getByRole('combobox', { name: 'Interface' }));
    await screen.findByText('9,950 more interfaces — type to narrow');
    // "All interfaces" and the first 50.
    expect(screen.getAllByRole('option')).toHaveLength(51);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Filter interfaces' }), {
      target: { value: 'interface 07341' },
    });
    const options = await screen.findAllByRole('option');
    expect(options.map((option) => option.textContent)).toEqual(['All interfaces', 'Volume interface 07341']);
    expect(screen.queryByText(/type to narrow/)).toBeNull();
    await user.click(options[1]!);
    expect(screen.getByRole('combobox', { name: 'Interface' })).toHaveTextContent('Volume interface 07341');
    const stub = bridge({ 'GET /api/norv/analytics/timeseries': () => ok(points(3)) });
    await user.click(screen.getByRole('button', { name: 'Run Query' }));
    await screen.findByText('3 data points');
    expect(new URL(stub.requests[0]!.url).searchParams.get('interfaceId')).toBe('iface-7340');
  });

  it('says when nothing matches what was typed', async () => {
    installRadixPolyfills();
    bridge({ 'GET /api/norv/interfaces': () => ok([{ id: 'epic-adt', name: 'Epic ADT' }]) });
    const user = userEvent.setup();
    render(<QueryBuilder />);
    await user.click(screen.getByRole('combobox', { name: 'Interface' }));
    await user.type(await screen.findByRole('searchbox', { name: 'Filter interfaces' }), 'cerner');
    expect(await screen.findByText('No interface matches “cerner”.')).toBeInTheDocument();
    expect(screen.getAllByRole('option').map((option) => option.textContent)).toEqual(['All interfaces']);
  });

  it('says when the interfaces could not be read, and Retry fills the list', async () => {
    installRadixPolyfills();
    bridge({ 'GET /api/norv/interfaces': () => refused('Bridge unavailable', 'UNAVAILABLE') });
    const user = userEvent.setup();
    render(<QueryBuilder />);
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Interfaces could not be read. Bridge unavailable');
    bridge({ 'GET /api/norv/interfaces': () => ok([{ id: 'epic-adt', name: 'Epic ADT' }]) });
    await user.click(within(alert).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    await user.click(screen.getByRole('combobox', { name: 'Interface' }));
    expect(await screen.findByRole('option', { name: 'Epic ADT' })).toBeInTheDocument();
  });

  it('shows no check mark when the clipboard refuses, and says so', async () => {
    bridge({});
    installRadixPolyfills();
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: vi.fn(async () => Promise.reject(new Error('denied'))) },
      configurable: true,
    });
    render(<QueryBuilder />);
    fireEvent.click(screen.getByRole('button', { name: 'CLI Equivalent' }));
    const dialog = await screen.findByRole('dialog', { name: 'CLI Equivalent' });
    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: 'Copy to clipboard' }));
    });
    expect(dialog.querySelector('.lucide-check')).toBeNull();
    expect(within(dialog).getByRole('alert')).toHaveTextContent('The clipboard refused the copy.');
  });

  it('shows the command in a dialog whose check mark lasts 2,000 ms and closes on Escape', async () => {
    bridge({});
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: vi.fn(async () => undefined) },
      configurable: true,
    });
    render(<QueryBuilder />);
    fireEvent.click(screen.getByRole('button', { name: 'CLI Equivalent' }));
    const dialog = await screen.findByRole('dialog', { name: 'CLI Equivalent' });
    expect(within(dialog).getByText(/corvane norv query --metric messages_total/)).toBeInTheDocument();
    vi.useFakeTimers();
    await act(async () => {
      fireEvent.click(within(dialog).getByRole('button', { name: 'Copy to clipboard' }));
    });
    expect(navigator.clipboard.writeText).toHaveBeenCalledWith(
      'corvane norv query --metric messages_total --range 24h --granularity 1h',
    );
    expect(dialog.querySelector('.lucide-check')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1_999));
    expect(dialog.querySelector('.lucide-check')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(dialog.querySelector('.lucide-check')).toBeNull();
    vi.useRealTimers();
    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});

describe('a query or export the Bridge is slow to answer', () => {
  const NOT_YET = 'The Bridge has not answered yet…';
  const STALLED = 'The export has stalled: nothing has come from the Bridge for a while. Still waiting…';
  const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

  /** A route that answers only when the test says so. */
  function held() {
    const route: { answer?: (answer: Response) => void; signal?: AbortSignal } = {};
    const handler = (request: { signal?: AbortSignal }) =>
      new Promise<Response>((resolve) => {
        route.answer = resolve;
        route.signal = request.signal;
      });
    return { route, handler };
  }

  it('says the query is still waiting after the limit, and shows its answer when it comes', async () => {
    vi.useFakeTimers();
    const query = held();
    bridge({ 'GET /api/norv/analytics/timeseries': query.handler });
    render(<QueryBuilder />);
    fireEvent.click(screen.getByRole('button', { name: 'Run Query' }));
    await advance(READ_TIME_LIMIT_MS - 1);
    expect(screen.queryByText(NOT_YET)).toBeNull();
    await advance(1);
    expect(screen.getByRole('status')).toHaveTextContent(NOT_YET);
    expect(screen.getByRole('button', { name: 'Running...' })).toBeDisabled();
    await advance(5_000);
    await act(async () =>
      query.route.answer?.(new Response(JSON.stringify({ success: true, data: points(3) }))),
    );
    expect(screen.getByText('3 data points')).toBeInTheDocument();
    expect(screen.queryByText(NOT_YET)).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('cancels a waiting query, keeping the result shown before it', async () => {
    vi.useFakeTimers();
    bridge({ 'GET /api/norv/analytics/timeseries': () => ok(points(2)) });
    render(<QueryBuilder />);
    fireEvent.click(screen.getByRole('button', { name: 'Run Query' }));
    await advance(0);
    expect(screen.getByText('2 data points')).toBeInTheDocument();
    const query = held();
    bridge({ 'GET /api/norv/analytics/timeseries': query.handler });
    fireEvent.click(screen.getByRole('button', { name: 'Run Query' }));
    await advance(READ_TIME_LIMIT_MS);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await advance(0);
    expect(query.route.signal?.aborted).toBe(true);
    expect(screen.getByRole('button', { name: 'Run Query' })).toBeEnabled();
    expect(screen.getByText('2 data points')).toBeInTheDocument();
    expect(screen.queryByText(NOT_YET)).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('says when an export has had no answer for the limit, and Cancel puts the button back', async () => {
    vi.useFakeTimers();
    const download = held();
    bridge({ 'GET /api/norv/analytics/export/csv': download.handler });
    render(<QueryBuilder />);
    const exportButton = screen.getByRole('button', { name: 'Export CSV' });
    fireEvent.click(exportButton);
    await advance(READ_TIME_LIMIT_MS - 1);
    expect(screen.queryByText(STALLED)).toBeNull();
    expect(exportButton).toBeDisabled();
    await advance(1);
    expect(screen.getByText(STALLED)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel export' }));
    await advance(0);
    expect(download.route.signal?.aborted).toBe(true);
    expect(screen.queryByText(STALLED)).toBeNull();
    expect(exportButton).toBeEnabled();
    expect(screen.getByRole('status')).toHaveTextContent('The export was cancelled, so nothing was saved.');
  });
});
