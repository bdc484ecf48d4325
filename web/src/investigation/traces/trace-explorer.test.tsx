import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type * as ClientCore from '@/client-core';
import { READ_TIME_LIMIT_MS, useSelectionStore, type BridgeEnvelope, type TraceResult } from '@/client-core';
import { TraceExplorerScreen } from '@/investigation';
import {
  RECENT_TRACES_KEY,
  addRecentSearch,
  flowLayout,
  formatDuration,
  isSevereGap,
  parseRecentSearches,
  timedEvents,
  timelineLayout,
} from './trace-model';

// Screens render many rows; give them room on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const getTraces = vi.hoisted(() =>
  vi.fn<(query: unknown, options?: ClientCore.OperatorReadOptions) => Promise<BridgeEnvelope<TraceResult>>>(),
);
vi.mock('@/client-core', async (importOriginal) => ({
  ...(await importOriginal<typeof ClientCore>()),
  getTraces,
}));

const event = (interfaceId: string, timestamp: string, messageType: string, validationStatus = 'passed') => ({
  interfaceId,
  interfaceName: `${interfaceId} feed`,
  timestamp,
  messageType,
  validationStatus,
});

const TRACE: TraceResult = {
  patientId: '100234',
  events: [
    event('adt', '2026-01-01T10:00:00Z', 'ADT^A01'),
    event('lab', '2026-01-01T10:01:00Z', 'ORM^O01', 'FAILED'),
    event('lab', 'not a time', 'ORU^R01'),
    event('adt', '2026-01-01T10:02:30Z', 'ADT^A08', 'Valid'),
  ],
  gaps: [
    {
      sequenceName: 'Admission',
      expectedStep: 'ADT^A02',
      afterStep: 'adt^a01',
      maxLatencyMs: 2000,
      elapsedMs: 5000,
    },
  ],
  totalSpanMs: 150_000,
};

describe('trace rules', () => {
  it.each([
    [0, '0ms'],
    [999.4, '999ms'],
    [5000, '5.0s'],
    [90_000, '1.5m'],
    [5_400_000, '1.5h'],
  ])('shows %d ms as %s', (ms, text) => expect(formatDuration(ms)).toBe(text));

  it('cleans the stored recent list and keeps the newest five without duplicates', () => {
    expect(parseRecentSearches('{"not":"a list"}')).toEqual([]);
    expect(parseRecentSearches('not json')).toEqual([]);
    expect(
      parseRecentSearches(
        JSON.stringify([
          { field: 'ssn', value: '1' },
          { field: 'patientId', value: '' },
          { field: 'controlId', value: 'M1' },
          7,
        ]),
      ),
    ).toEqual([{ field: 'controlId', value: 'M1' }]);
    let list = ['1', '2', '3', '4', '5'].reduce(
      (acc, value) => addRecentSearch(acc, { field: 'patientId', value }),
      [] as ReturnType<typeof parseRecentSearches>,
    );
    list = addRecentSearch(list, { field: 'patientId', value: '3' });
    expect(list.map((entry) => entry.value)).toEqual(['3', '5', '4', '2', '1']);
    list = addRecentSearch(list, { field: 'patientId', value: '6' });
    expect(list.map((entry) => entry.value)).toEqual(['6', '3', '5', '4', '2']);
  });

  it('judges gaps severe when missing or over twice the limit', () => {
    const gap = { sequenceName: 's', expectedStep: 'e', afterStep: 'a', maxLatencyMs: 2000 };
    expect(isSevereGap({ ...gap, elapsedMs: null })).toBe(true);
    expect(isSevereGap({ ...gap, elapsedMs: 5000 })).toBe(true);
    expect(isSevereGap({ ...gap, elapsedMs: 4000 })).toBe(false);
  });

  it('places events on lanes and leaves out unreadable times', () => {
    const { events, unreadable } = timedEvents(TRACE.events);
    expect(unreadable).toBe(1);
    const layout = timelineLayout(events);
    expect(layout.lanes).toEqual(['adt feed', 'lab feed']);
    expect(layout.height).toBe(32 + 62 * 2 + 28);
    expect(events.map((entry) => layout.x(entry.time))).toEqual([168, 168 + 628 * (60 / 150), 796]);
    expect(layout.y(1)).toBe(32 + 62 + 31);
    const single = timelineLayout(timedEvents([TRACE.events[0]!]).events);
    expect(single.x(Date.parse('2026-01-01T10:00:00Z'))).toBe(168);
  });

  it('counts transitions between interfaces and needs two interfaces for a flow map', () => {
    const flow = flowLayout(timedEvents(TRACE.events).events);
    expect(flow?.nodes.map((node) => node.x)).toEqual([20, 682]);
    expect(flow?.links).toEqual([
      { from: 'adt', to: 'lab', count: 1, passed: 0 },
      { from: 'lab', to: 'adt', count: 1, passed: 1 },
    ]);
    expect(flowLayout(timedEvents([TRACE.events[0]!, TRACE.events[0]!]).events)).toBeNull();
  });
});

// A search is the operator's own read: it waits for its answer and can be cancelled.
const OPERATOR_READ = expect.objectContaining({ operatorStarted: true, signal: expect.any(AbortSignal) });

describe('TraceExplorerScreen', () => {
  beforeEach(() => {
    window.localStorage.clear();
    useSelectionStore.getState().reset();
  });
  afterEach(() => window.localStorage.clear());

  it('searches the trimmed text, stores it as recent, and shows the result with its note', async () => {
    getTraces.mockResolvedValue({ success: true, data: TRACE });
    const user = userEvent.setup({ delay: null });
    const { unmount } = render(<TraceExplorerScreen />);
    expect(screen.getByText('Search for a patient')).toBeInTheDocument();
    await user.type(screen.getByPlaceholderText('MRN, e.g. 123456'), '  100234  {Enter}');
    expect(getTraces).toHaveBeenCalledWith({ patientId: '100234' }, OPERATOR_READ);
    expect(await screen.findByText('Patient: 100234')).toBeInTheDocument();
    expect(JSON.parse(window.localStorage.getItem(RECENT_TRACES_KEY) ?? '')).toEqual([
      { field: 'patientId', value: '100234' },
    ]);
    expect(screen.getByText('2.5m')).toBeInTheDocument();
    expect(screen.getByText('Admission: missing ADT^A02')).toBeInTheDocument();
    expect(screen.getByText('Arrived in 5.0s (2.0s limit)')).toBeInTheDocument();
    expect(screen.getByRole('note')).toHaveTextContent('1 event has an unreadable time');
    expect(screen.getByRole('img', { name: 'Patient trace timeline' }).innerHTML).not.toContain('NaN');
    expect(useSelectionStore.getState().getPaneSelection('/norv/traces')).toMatchObject({
      searchField: 'patientId',
      searchValue: '100234',
      traceMessageCount: 4,
      gapCount: 1,
      matchedInterfaceCount: 2,
      matchedMessageTypes: ['ADT^A01', 'ORM^O01', 'ORU^R01', 'ADT^A08'],
    });
    const recent = screen.getByLabelText('Recent searches');
    expect(within(recent).getByRole('button', { name: 'MRN 100234' })).toBeInTheDocument();
    unmount();
    expect(useSelectionStore.getState().getPaneSelection('/norv/traces')).toBeUndefined();
  });

  it.each([
    [
      'a failure with a message',
      { success: false, error: { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" } },
      "Can't reach the Bridge",
    ],
    ['a failure without one', { success: false, error: { code: 'X', message: '' } }, 'Trace lookup failed.'],
    ['no events', { success: true, data: { ...TRACE, events: [] } }, 'No results found'],
  ])('shows %s', async (_label, envelope, text) => {
    getTraces.mockResolvedValue(envelope as BridgeEnvelope<TraceResult>);
    window.localStorage.setItem(
      RECENT_TRACES_KEY,
      JSON.stringify([{ field: 'accountNumber', value: 'ACC-9' }]),
    );
    const user = userEvent.setup({ delay: null });
    render(<TraceExplorerScreen />);
    await user.click(await screen.findByRole('button', { name: 'Account ACC-9' }));
    expect(getTraces).toHaveBeenCalledWith({ accountNumber: 'ACC-9' }, OPERATOR_READ);
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  describe('a search the Bridge is slow to answer', () => {
    afterEach(() => vi.useRealTimers());

    /** Holds the search's answer; the promise rejects when the screen aborts it, as fetch does. */
    function holdSearch() {
      const held: { answer?: (envelope: BridgeEnvelope<TraceResult>) => void; signal?: AbortSignal } = {};
      getTraces.mockImplementation(
        (_query, options) =>
          new Promise((resolve, reject) => {
            held.answer = resolve;
            held.signal = options?.signal;
            options?.signal?.addEventListener('abort', () =>
              reject(new DOMException('aborted', 'AbortError')),
            );
          }),
      );
      return held;
    }

    async function searchFor(value: string) {
      fireEvent.change(screen.getByPlaceholderText('MRN, e.g. 123456'), { target: { value } });
      fireEvent.click(screen.getByRole('button', { name: 'Search' }));
      await act(async () => undefined);
    }

    const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

    it('says it is still waiting after the limit and shows the answer when it comes', async () => {
      vi.useFakeTimers();
      const held = holdSearch();
      render(<TraceExplorerScreen />);
      await searchFor('100234');
      await advance(READ_TIME_LIMIT_MS - 1);
      expect(screen.queryByText('The Bridge has not answered yet…')).toBeNull();
      await advance(1);
      expect(screen.getByText('The Bridge has not answered yet…')).toBeInTheDocument();
      expect(screen.getByText('Collecting correlated events…')).toBeInTheDocument();
      await advance(5_000);
      await act(async () => held.answer?.({ success: true, data: TRACE }));
      expect(screen.getByText('Patient: 100234')).toBeInTheDocument();
      expect(screen.queryByText('The Bridge has not answered yet…')).toBeNull();
    });

    it('cancels the request and shows again what was there before', async () => {
      vi.useFakeTimers();
      getTraces.mockResolvedValueOnce({ success: true, data: TRACE });
      render(<TraceExplorerScreen />);
      await searchFor('100234');
      expect(screen.getByText('Patient: 100234')).toBeInTheDocument();
      const held = holdSearch();
      await searchFor('100871');
      await advance(READ_TIME_LIMIT_MS);
      fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
      await act(async () => undefined);
      expect(held.signal?.aborted).toBe(true);
      expect(screen.getByText('Patient: 100234')).toBeInTheDocument();
      expect(screen.queryByText('The Bridge has not answered yet…')).toBeNull();
      expect(screen.queryByRole('alert')).toBeNull();
      expect(screen.getByRole('button', { name: 'Search' })).toBeEnabled();
    });
  });
});
