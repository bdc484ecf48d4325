import { act, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCopilotUiStore } from '@/assistant';
import type * as ClientCore from '@/client-core';
import {
  kvStore,
  onSessionEnd,
  sessionAccount,
  setLeaveInterceptor,
  useNorvStore,
  useSelectionStore,
  type AlertItem,
  type AuditEntry,
  type MonitoredInterface,
  type SessionStatus,
} from '@/client-core';
import { alertItem, SETTLE_WAIT } from '@/test-support';
import { alertAge } from './alert-age';
import { FleetMiniMap } from './fleet-mini-map';
import { HIDDEN_FLUSH_MS } from './frame-batch';
import { LiveAlertTail } from './live-alert-tail';
import {
  COPILOT_OPEN_KEY,
  useAssistantPanePersistence,
  useRealtimeFeed,
  useSessionDataScope,
} from './norv-app-shell';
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
    const { rerender } = renderHook(({ account }) => useRealtimeFeed(account), {
      initialProps: { account: 'user-1' as string | null },
    });
    await vi.waitFor(() => expect(useNorvStore.getState().connected).toBe(true), SETTLE_WAIT);
    expect(hub.start).toHaveBeenCalledTimes(1);

    act(() => {
      for (const handler of hub.handlers)
        handler({ type: 'new_alert', alert: alertItem('h1', minutesAgo(0)) });
      for (const handler of hub.handlers) handler({ type: 'metric_update', interfaceId: 'adt' });
    });
    await vi.waitFor(
      () => expect(useNorvStore.getState().alerts.map((item) => item.id)).toEqual(['h1']),
      SETTLE_WAIT,
    );
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(1);

    rerender({ account: null });
    expect(hub.order).toEqual(['unsubscribe', 'stop']);
    expect(useNorvStore.getState().connected).toBe(false);
    expect(hub.handlers.size).toBe(0);
  });

  const raise = (...alerts: AlertItem[]) =>
    act(() => {
      for (const alert of alerts) for (const handler of hub.handlers) handler({ type: 'new_alert', alert });
    });

  it('applies a burst of hub alerts in one store update, newest first, once the frame comes', async () => {
    renderHook(() => useRealtimeFeed('user-1'));
    await vi.waitFor(() => expect(useNorvStore.getState().connected).toBe(true), SETTLE_WAIT);
    useNorvStore.getState().setAlerts([alertItem('earlier', minutesAgo(5))]);
    let updates = 0;
    const unsubscribe = useNorvStore.subscribe(() => (updates += 1));

    raise(...Array.from({ length: 5000 }, (_, index) => alertItem(`b${index}`, minutesAgo(0))));
    // Each alert on its own would redraw every reader of the store 5,000 times.
    expect(updates).toBe(0);
    await vi.waitFor(() => expect(useNorvStore.getState().alerts).toHaveLength(5001), SETTLE_WAIT);
    unsubscribe();
    expect(updates).toBe(1);
    const ids = useNorvStore.getState().alerts.map((item) => item.id);
    expect([ids[0], ids[1], ids[4999], ids[5000]]).toEqual(['b4999', 'b4998', 'b0', 'earlier']);
    expect(useNorvStore.getState().unacknowledgedCount()).toBe(5001);
  });

  it('drops the alerts still waiting for their frame when the user signs out', async () => {
    const { rerender } = renderHook(({ account }: { account: string | null }) => useRealtimeFeed(account), {
      initialProps: { account: 'user-1' as string | null },
    });
    await vi.waitFor(() => expect(useNorvStore.getState().connected).toBe(true), SETTLE_WAIT);
    raise(alertItem('late', minutesAgo(0)));
    rerender({ account: null });
    await act(() => new Promise<void>((resolve) => setTimeout(resolve, HIDDEN_FLUSH_MS + 50)));
    expect(useNorvStore.getState().alerts).toEqual([]);
  });

  it('leaves the store disconnected when the hub cannot start', async () => {
    hub.start.mockRejectedValue(new Error('negotiation failed'));
    renderHook(() => useRealtimeFeed('user-1'));
    await vi.waitFor(() => expect(hub.start).toHaveBeenCalled(), SETTLE_WAIT);
    await act(async () => undefined);
    expect(useNorvStore.getState().connected).toBe(false);
  });

  it('does not start without a signed-in user', () => {
    renderHook(() => useRealtimeFeed(null));
    expect(hub.start).not.toHaveBeenCalled();
  });
});

describe('the end of a session', () => {
  const signedIn = (id: string): SessionStatus => ({
    status: 'signed-in',
    session: {
      access_token: 'token',
      expires_at: 1_900_000_000,
      user: { id, email: `${id}@example.test`, email_verified: true, created_at: '' },
    },
  });
  // The root's order: the ended session's data goes, then the hub follows the account.
  function useRoot(status: SessionStatus): number {
    const account = sessionAccount(status);
    const ended = useSessionDataScope(account);
    useRealtimeFeed(account ?? null);
    return ended;
  }
  const SUMMARY = 'Patient Ada Quill ADT^A08 rejected';

  it.each<[string, SessionStatus, boolean, number]>([
    ['a sign-out', { status: 'signed-out' }, true, 1],
    ['another account signing in', signedIn('grace'), true, 2],
    ['the same account read again', signedIn('ada'), false, 1],
    ['a read that failed', { status: 'error', message: 'rate-limited: max 10 calls/sec' }, false, 1],
    ['a read still loading', { status: 'loading' }, false, 1],
  ])(
    'after %s, the dock, the fleet and the caches drop the session: %s',
    async (_, next, isDropped, starts) => {
      const forget = vi.fn();
      const release = onSessionEnd(forget);
      const { rerender, result } = renderHook(({ status }) => useRoot(status), {
        initialProps: { status: signedIn('ada') },
      });
      render(
        <>
          <LiveAlertTail />
          <FleetMiniMap />
        </>,
      );
      await vi.waitFor(() => expect(useNorvStore.getState().connected).toBe(true), SETTLE_WAIT);
      act(() => {
        for (const handler of hub.handlers)
          handler({
            type: 'new_alert',
            alert: { ...alertItem('h1', new Date().toISOString()), summary: SUMMARY },
          });
        useNorvStore.getState().setInterfaces([iface(1, 'healthy')]);
        useSelectionStore.getState().setPaneSelection('overview', { kind: 'alert', summary: SUMMARY });
      });
      // Hub alerts reach the store with the next frame.
      await vi.waitFor(() => expect(screen.getByText(SUMMARY)).toBeTruthy(), SETTLE_WAIT);

      rerender({ status: next });
      await act(async () => undefined);
      expect(screen.queryByText(SUMMARY) === null).toBe(isDropped);
      expect(screen.queryByRole('navigation', { name: /mini-map/ }) === null).toBe(isDropped);
      expect(useSelectionStore.getState().currentPaneKey === null).toBe(isDropped);
      expect(forget).toHaveBeenCalledTimes(isDropped ? 1 : 0);
      expect(result.current).toBe(isDropped ? 1 : 0);
      // Another account gets a hub connection of its own; the same account keeps its own.
      expect(hub.start).toHaveBeenCalledTimes(starts);
      release();
    },
  );

  it.each<[string, SessionStatus]>([
    ['an expired session', { status: 'signed-out' }],
    ['another account signing in', signedIn('grace')],
  ])('after %s, a page holding unsaved work is kept while the session data goes', async (_, next) => {
    const forget = vi.fn();
    const releaseForget = onSessionEnd(forget);
    const { rerender, result } = renderHook(({ status }) => useSessionDataScope(sessionAccount(status)), {
      initialProps: { status: signedIn('ada') },
    });
    const releaseHold = setLeaveInterceptor(() => true);
    rerender({ status: next });
    await act(async () => undefined);
    expect(forget).toHaveBeenCalledTimes(1);
    expect(result.current).toBe(0);

    // Once nothing is held, every later end remounts the page again.
    releaseHold();
    rerender({ status: signedIn('lin') });
    rerender({ status: { status: 'signed-out' } });
    await act(async () => undefined);
    expect(forget.mock.calls.length).toBeGreaterThan(1);
    expect(result.current).toBe(forget.mock.calls.length - 1);
    releaseForget();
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
