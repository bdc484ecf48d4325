import { act, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCopilotUiStore } from '@/assistant';
import type * as ClientCore from '@/client-core';
import {
  kvStore,
  useNorvStore,
  type AlertItem,
  type AuditEntry,
  type MonitoredInterface,
} from '@/client-core';
import { alertItem } from '@/test-support';
import { alertAge } from './alert-age';
import { FleetMiniMap } from './fleet-mini-map';
import { HIDDEN_FLUSH_MS } from './frame-batch';
import { LiveAlertTail } from './live-alert-tail';
import { COPILOT_OPEN_KEY, useAssistantPanePersistence, useRealtimeFeed } from './norv-app-shell';
import { RecentEvents, buildTimeline } from './recent-events';

const hub = vi.hoisted(() => ({
  handlers: new Set<(event: unknown) => void>(),
  start: vi.fn<() => Promise<void>>(),
  stop: vi.fn<() => Promise<void>>(),
  order: [] as string[],
}));

vi.mock('@/client-core', async (importOriginal) => ({
  ...(await importOriginal<typeof ClientCore>()),
  isInShell: () => true,
  startConnection: hub.start,
  stopConnection: hub.stop,
  onNorvEvent: (handler: (event: unknown) => void) => {
    hub.handlers.add(handler);
    return () => {
      hub.order.push('unsubscribe');
      hub.handlers.delete(handler);
    };
  },
}));
vi.mock('next/navigation', () => ({ usePathname: () => '/', useRouter: () => ({ push: vi.fn() }) }));

const NOW = Date.parse('2026-03-01T12:00:00Z');
const minutesAgo = (minutes: number) => new Date(NOW - minutes * 60_000).toISOString();

function iface(index: number, status: string): MonitoredInterface {
  return { id: `if-${index}`, name: `Interface ${index}`, status } as MonitoredInterface;
}

beforeEach(() => {
  useNorvStore.setState({ alerts: [], auditLog: [], interfaces: [], connected: false });
  useCopilotUiStore.setState({ open: false });
  kvStore.remove(COPILOT_OPEN_KEY);
  hub.handlers.clear();
  hub.order.length = 0;
  hub.start.mockReset().mockResolvedValue(undefined);
  hub.stop.mockReset().mockImplementation(async () => {
    hub.order.push('stop');
  });
});

afterEach(() => vi.useRealTimers());

describe('alertAge', () => {
  it.each([
    [0, 'just now'],
    [0.9, 'just now'],
    [1, '1m ago'],
    [59, '59m ago'],
    [60, '1h ago'],
    [23 * 60 + 59, '23h ago'],
    [48 * 60, '2d ago'],
  ])('an alert %s minutes old reads %s', (minutes, expected) => {
    expect(alertAge(minutesAgo(minutes), NOW)).toBe(expected);
  });

  it('reads a timestamp from the future or one that does not parse as just now', () => {
    expect(alertAge(minutesAgo(-5), NOW)).toBe('just now');
    expect(alertAge('not a time', NOW)).toBe('just now');
  });
});

describe('FleetMiniMap', () => {
  it('shows nothing without interfaces', () => {
    const { container } = render(<FleetMiniMap />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows twelve dots and the count of the rest for fifteen interfaces', () => {
    const statuses = ['healthy', 'degraded', 'critical', 'paused'];
    useNorvStore.setState({
      interfaces: Array.from({ length: 15 }, (_, index) => iface(index, statuses[index % 4]!)),
    });
    render(<FleetMiniMap />);
    const map = screen.getByRole('navigation', { name: 'Interface topology mini-map' });
    const dots = map.querySelectorAll('a');
    expect(dots).toHaveLength(12);
    expect(map).toHaveTextContent(/^Fleet\+3$/);
    expect([...dots].slice(0, 4).map((dot) => dot.getAttribute('aria-label'))).toEqual([
      'Interface 0: Healthy',
      'Interface 1: Degraded',
      'Interface 2: Down',
      'Interface 3: Unknown',
    ]);
    expect(dots[2]).toHaveAttribute('title', 'Interface 2 — Down');
  });
});

describe('the dock tabs', () => {
  it('merge alerts and audit entries into one timeline, newest first', () => {
    const audit = {
      id: 'r1',
      timestamp: minutesAgo(5),
      action: 'Rule applied',
      details: 'PID-3 repaired',
    } as AuditEntry;
    const events = buildTimeline(
      [alertItem('a1', minutesAgo(10), { severity: 'critical' }), alertItem('a2', minutesAgo(1))],
      [audit],
    );
    expect(events.map(({ id, kind, label, detail }) => [id, kind, label, detail])).toEqual([
      ['alert-a2', 'alert', 'WARNING alert', 'ADT feed: summary a2'],
      ['audit-r1', 'audit', 'Rule applied', 'PID-3 repaired'],
      ['alert-a1', 'alert', 'CRITICAL alert', 'ADT feed: summary a1'],
    ]);
  });

  it('list live alerts newest first, and explain an empty tail', () => {
    const { rerender } = render(<LiveAlertTail />);
    expect(screen.getByText('No alerts yet')).toBeInTheDocument();
    act(() =>
      useNorvStore.setState({ alerts: [alertItem('old', minutesAgo(90)), alertItem('new', minutesAgo(2))] }),
    );
    rerender(<LiveAlertTail />);
    const rows = screen.getAllByTestId('live-alert-row');
    expect(rows.map((row) => row.textContent)).toEqual([
      expect.stringContaining('summary new'),
      expect.stringContaining('summary old'),
    ]);
  });

  it("open an alert's detail from its tail row and its event row; audit rows open nothing", () => {
    const audit = { id: 'r1', timestamp: minutesAgo(5), action: 'Rule applied', details: 'x' } as AuditEntry;
    useNorvStore.setState({ alerts: [alertItem('a/1 b', minutesAgo(2))], auditLog: [audit] });
    const tail = render(<LiveAlertTail />);
    expect(screen.getByRole('link', { name: /summary a\/1 b/ })).toHaveAttribute('href', '/alerts/a%2F1%20b');
    tail.unmount();
    render(<RecentEvents />);
    expect(screen.getAllByRole('link').map((link) => link.getAttribute('href'))).toEqual([
      '/alerts/a%2F1%20b',
    ]);
    expect(screen.getByText('Rule applied').closest('a')).toBeNull();
  });
});

describe('a long live alert tail', () => {
  const TAIL = Array.from({ length: 5000 }, (_, index) => alertItem(`t${index}`, minutesAgo(index / 100)));
  const drawnIds = () =>
    screen.getAllByTestId('live-alert-row').map((row) => row.textContent?.match(/summary (t\d+)/)?.[1]);

  it('draws only the rows near the view, and follows the scroll', () => {
    useNorvStore.setState({ alerts: TAIL });
    render(<LiveAlertTail />);
    const drawn = drawnIds();
    expect(drawn.length).toBeLessThan(60);
    expect(drawn[0]).toBe('t0');

    const box = screen.getByTestId('live-alert-tail-scroll');
    Object.defineProperty(box, 'scrollTop', { configurable: true, value: 2500 * 33 });
    act(() => box.dispatchEvent(new Event('scroll')));
    const scrolled = drawnIds();
    expect(scrolled.length).toBeLessThan(60);
    expect(scrolled).toContain('t2510');
    expect(scrolled).not.toContain('t0');
  });

  it('keeps newest first when the store holds alerts out of order', () => {
    useNorvStore.setState({ alerts: [...TAIL.slice(0, 10)].reverse() });
    render(<LiveAlertTail />);
    expect(drawnIds()).toEqual(TAIL.slice(0, 10).map((alert) => alert.id));
  });
});

describe('the live alert tail ages', () => {
  function setVisibility(state: 'visible' | 'hidden') {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    document.dispatchEvent(new Event('visibilitychange'));
  }
  // The row is a link to the alert's detail; its last part is the age.
  const ageOf = () => screen.getByTestId('live-alert-row').querySelector('a')?.lastElementChild?.textContent;

  afterEach(() => setVisibility('visible'));

  it('advance with the clock while no alert arrives, and catch up when the window shows again', () => {
    vi.useFakeTimers({ now: NOW });
    useNorvStore.setState({ alerts: [alertItem('a1', minutesAgo(0))] });
    render(<LiveAlertTail />);
    expect(ageOf()).toBe('just now');
    act(() => vi.advanceTimersByTime(75_000));
    expect(ageOf()).toBe('1m ago');

    setVisibility('hidden');
    act(() => vi.advanceTimersByTime(60 * 60_000));
    expect(vi.getTimerCount()).toBe(0);
    act(() => setVisibility('visible'));
    expect(ageOf()).toBe('1h ago');
  });
});

describe('the realtime feed', () => {
  it('runs the hub while signed in, adds hub alerts, and stops it on sign-out', async () => {
    const { rerender } = renderHook(({ signedIn }) => useRealtimeFeed(signedIn), {
      initialProps: { signedIn: true },
    });
    await vi.waitFor(() => expect(useNorvStore.getState().connected).toBe(true));
    expect(hub.start).toHaveBeenCalledTimes(1);

    act(() => {
      for (const handler of hub.handlers)
        handler({ type: 'new_alert', alert: alertItem('h1', minutesAgo(0)) });
      for (const handler of hub.handlers) handler({ type: 'metric_update', interfaceId: 'adt' });
    });
    await vi.waitFor(() => expect(useNorvStore.getState().alerts.map((item) => item.id)).toEqual(['h1']));
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(1);

    rerender({ signedIn: false });
    expect(hub.order).toEqual(['unsubscribe', 'stop']);
    expect(useNorvStore.getState().connected).toBe(false);
    expect(hub.handlers.size).toBe(0);
  });

  const raise = (...alerts: AlertItem[]) =>
    act(() => {
      for (const alert of alerts) for (const handler of hub.handlers) handler({ type: 'new_alert', alert });
    });

  it('applies a burst of hub alerts in one store update, newest first, once the frame comes', async () => {
    renderHook(() => useRealtimeFeed(true));
    await vi.waitFor(() => expect(useNorvStore.getState().connected).toBe(true));
    useNorvStore.setState({ alerts: [alertItem('earlier', minutesAgo(5))] });
    let updates = 0;
    const unsubscribe = useNorvStore.subscribe(() => (updates += 1));

    raise(...Array.from({ length: 5000 }, (_, index) => alertItem(`b${index}`, minutesAgo(0))));
    // Each alert on its own would redraw every reader of the store 5,000 times.
    expect(updates).toBe(0);
    await vi.waitFor(() => expect(useNorvStore.getState().alerts).toHaveLength(5001));
    unsubscribe();
    expect(updates).toBe(1);
    const ids = useNorvStore.getState().alerts.map((item) => item.id);
    expect([ids[0], ids[1], ids[4999], ids[5000]]).toEqual(['b4999', 'b4998', 'b0', 'earlier']);
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(5001);
  });

  it('drops the alerts still waiting for their frame when the user signs out', async () => {
    const { rerender } = renderHook(({ signedIn }) => useRealtimeFeed(signedIn), {
      initialProps: { signedIn: true },
    });
    await vi.waitFor(() => expect(useNorvStore.getState().connected).toBe(true));
    raise(alertItem('late', minutesAgo(0)));
    rerender({ signedIn: false });
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, HIDDEN_FLUSH_MS + 50)));
    expect(useNorvStore.getState().alerts).toEqual([]);
  });

  it('leaves the store disconnected when the hub cannot start', async () => {
    hub.start.mockRejectedValue(new Error('negotiation failed'));
    renderHook(() => useRealtimeFeed(true));
    await vi.waitFor(() => expect(hub.start).toHaveBeenCalled());
    await act(async () => undefined);
    expect(useNorvStore.getState().connected).toBe(false);
  });

  it('does not start without a signed-in user', () => {
    renderHook(() => useRealtimeFeed(false));
    expect(hub.start).not.toHaveBeenCalled();
  });
});

describe('the assistant pane state', () => {
  it.each([
    [{ open: true }, true],
    [{ open: false }, false],
    [{ open: 'yes' }, false],
    ['not json', false],
  ])('stored %j opens the pane: %s, and the first render writes nothing', (stored, isOpen) => {
    kvStore.set(COPILOT_OPEN_KEY, stored);
    const set = vi.spyOn(kvStore, 'set');
    renderHook(() => useAssistantPanePersistence(true));
    expect(useCopilotUiStore.getState().open).toBe(isOpen);
    expect(set).not.toHaveBeenCalled();
    set.mockRestore();
  });

  it('stores every later change', () => {
    renderHook(() => useAssistantPanePersistence(true));
    act(() => useCopilotUiStore.getState().toggle());
    expect(kvStore.getJSON(COPILOT_OPEN_KEY)).toEqual({ open: true });
    act(() => useCopilotUiStore.getState().toggle());
    expect(kvStore.getJSON(COPILOT_OPEN_KEY)).toEqual({ open: false });
  });
});
