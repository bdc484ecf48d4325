import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type * as ClientCore from '@/client-core';
import { useNorvStore, type BridgeEnvelope, type MonitoredInterface } from '@/client-core';
import { HomeOverviewPage, OVERVIEW_REFRESH_MS } from './home-overview-page';

type Answer = BridgeEnvelope<MonitoredInterface[]>;

// Each call waits until the test answers it, in whatever order the test chooses.
const bridge = vi.hoisted(() => ({
  calls: [] as { answer: (value: Answer) => void }[],
}));

vi.mock('@/client-core', async (importOriginal) => ({
  ...(await importOriginal<typeof ClientCore>()),
  getInterfaces: () =>
    new Promise<Answer>((resolve) => {
      bridge.calls.push({ answer: resolve });
    }),
}));
vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn() }) }));
// The graph and the suggestions are checked on their own; here only the list matters.
vi.mock('./monitoring-topology', () => ({ MonitoringTopology: () => null }));
vi.mock('./workflow-debt-card', () => ({ WorkflowDebtCard: () => null }));

function fleet(name: string): Answer {
  const item: MonitoredInterface = {
    id: name,
    name,
    directoryPath: '/in',
    status: 'healthy',
    messageVolume24h: 0,
    errorRate: 0,
    lastMessageAt: '',
    sparklineData: [],
    sourceKind: 'file_watcher',
    transport: 'File watch',
    messageFamilies: [],
    stateBasis: 'live',
    metricWindow: '24h',
    recentAlertCount: 0,
  };
  return { success: true, data: [item] } as Answer;
}

const storedNames = () => useNorvStore.getState().interfaces.map((item) => item.name);

function setVisibility(state: 'visible' | 'hidden') {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  bridge.calls.length = 0;
  useNorvStore.setState({ interfaces: [], searchQuery: '' });
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
});

afterEach(() => {
  setVisibility('visible');
  vi.useRealTimers();
});

describe('the fleet overview loads', () => {
  it('keep the answer of the latest started load, whichever answers last', async () => {
    render(<HomeOverviewPage />);
    await act(async () => bridge.calls[0]!.answer(fleet('first')));
    expect(storedNames()).toEqual(['first']);

    act(() => vi.advanceTimersByTime(OVERVIEW_REFRESH_MS));
    expect(bridge.calls).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(bridge.calls).toHaveLength(3);

    await act(async () => bridge.calls[2]!.answer(fleet('refreshed')));
    await act(async () => bridge.calls[1]!.answer(fleet('periodic, late')));
    expect(storedNames()).toEqual(['refreshed']);
  });

  it('pause while the window is hidden and catch up as soon as it shows', async () => {
    render(<HomeOverviewPage />);
    await act(async () => bridge.calls[0]!.answer(fleet('first')));

    act(() => setVisibility('hidden'));
    act(() => vi.advanceTimersByTime(5 * OVERVIEW_REFRESH_MS));
    expect(bridge.calls).toHaveLength(1);

    act(() => setVisibility('visible'));
    act(() => vi.advanceTimersByTime(0));
    expect(bridge.calls).toHaveLength(2);
    act(() => vi.advanceTimersByTime(OVERVIEW_REFRESH_MS));
    expect(bridge.calls).toHaveLength(3);
  });
});
