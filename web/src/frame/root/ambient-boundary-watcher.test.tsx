import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createNorvZeroInterruptionCheck, useNorvSuggestionStore, type AmbientSuggestion } from '@/assistant';
import type * as ClientCore from '@/client-core';
import {
  kvStore,
  useNorvStore,
  type AlertItem,
  type BridgeEnvelope,
  type MonitoredInterface,
  type RecordList,
  type ReviewItem,
} from '@/client-core';
import { AmbientBoundaryWatcher } from './ambient-boundary-watcher';

const api = vi.hoisted(() => ({
  getReviewItems: vi.fn<() => Promise<BridgeEnvelope<RecordList<ReviewItem>>>>(),
}));
const navigation = vi.hoisted(() => ({ pathname: '/' }));

vi.mock('@/client-core', async (importOriginal) => ({
  ...(await importOriginal<typeof ClientCore>()),
  getReviewItems: api.getReviewItems,
}));
vi.mock('next/navigation', () => ({ usePathname: () => navigation.pathname }));

const HOUR = 3_600_000;
const L01 = 'norv.L01.review-queue-aging';
const L02 = 'norv.L02.alerts-unacknowledged-aging';
const INTERFACE = { id: 'adt', name: 'ADT feed', status: 'healthy' } as MonitoredInterface;

const hoursAgo = (hours: number) => new Date(Date.now() - hours * HOUR).toISOString();

function reviewItem(ruleId: string): ReviewItem {
  return {
    ruleId,
    severity: 'medium',
    interfaceId: 'adt',
    deviationDescription: 'd',
    proposedAt: hoursAgo(30),
  };
}

function agedAlert(): AlertItem {
  return {
    id: 'a1',
    severity: 'warning',
    timestamp: hoursAgo(5),
    interfaceId: 'adt',
    interfaceName: 'ADT feed',
    summary: 'Late ACK',
    errorCount: 1,
    acknowledged: false,
  };
}

const STALE = { id: 'stale', ruleId: 'stale.rule', text: 'From an earlier boundary' } as AmbientSuggestion;

function deferred() {
  let resolve!: (answer: BridgeEnvelope<RecordList<ReviewItem>>) => void;
  const promise = new Promise<BridgeEnvelope<RecordList<ReviewItem>>>((settle) => {
    resolve = settle;
  });
  return { promise, resolve };
}

const visible = () => useNorvSuggestionStore.getState().visibleSuggestions;
const visibleRules = () => visible().map((suggestion) => suggestion.ruleId);
const reviewIds = () => useNorvStore.getState().reviewItems.map((item) => item.ruleId);

/** Lets the pending review-queue reads and the evaluations after them run. */
const settle = () => act(async () => {});

function renderWatcher(isOnboardingActive = false) {
  const view = render(<AmbientBoundaryWatcher isOnboardingActive={isOnboardingActive} />);
  return {
    ...view,
    navigate: (pathname: string) => {
      navigation.pathname = pathname;
      view.rerender(<AmbientBoundaryWatcher isOnboardingActive={isOnboardingActive} />);
    },
  };
}

beforeEach(() => {
  navigation.pathname = '/';
  api.getReviewItems.mockReset().mockResolvedValue({ success: true, data: { records: [], skipped: 0 } });
  useNorvStore.getState().reset();
  useNorvStore.setState({ interfaces: [INTERFACE], connected: true });
  useNorvSuggestionStore.setState({ visibleSuggestions: [], level: 'quiet' });
  kvStore.remove('norv:ambient:seen');
  for (const rule of [L01, L02]) kvStore.remove(`norv:ambient:rule:${rule}`);
});

describe('AmbientBoundaryWatcher', () => {
  it('reloads the review queue and clears the list once at start, rendering nothing', async () => {
    useNorvSuggestionStore.setState({ visibleSuggestions: [STALE] });
    api.getReviewItems.mockResolvedValue({
      success: true,
      data: { records: [reviewItem('r1')], skipped: 0 },
    });
    const { container } = renderWatcher();
    await settle();
    expect(container).toBeEmptyDOMElement();
    expect(api.getReviewItems).toHaveBeenCalledTimes(1);
    expect(reviewIds()).toEqual(['r1']);
    // No rule of this product runs at start.
    expect(visible()).toEqual([]);
  });

  it('clears the old suggestions only when the read returns, then evaluates the reloaded queue', async () => {
    renderWatcher();
    await settle();
    useNorvSuggestionStore.setState({ visibleSuggestions: [STALE] });
    const read = deferred();
    api.getReviewItems.mockReturnValue(read.promise);

    act(() => void window.dispatchEvent(new Event('focus')));
    expect(api.getReviewItems).toHaveBeenCalledTimes(2);
    expect(visible()).toEqual([STALE]);

    read.resolve({ success: true, data: { records: [reviewItem('r1'), reviewItem('r2')], skipped: 0 } });
    await settle();
    expect(reviewIds()).toEqual(['r1', 'r2']);
    expect(visible().map((suggestion) => suggestion.text)).toEqual([
      '2 proposed rules have waited over a day for review — open the review queue?',
    ]);
  });

  it.each([
    [
      'an error envelope',
      () => Promise.resolve({ success: false, error: { code: 'NETWORK_ERROR', message: 'x' } }),
    ],
    ['a rejected read', () => Promise.reject(new Error('boom'))],
  ])('keeps the old review items after %s and still evaluates', async (_label, answer) => {
    useNorvStore.setState({ reviewItems: [reviewItem('kept')] });
    api.getReviewItems.mockImplementation(answer);
    renderWatcher();
    await settle();
    act(() => void window.dispatchEvent(new Event('focus')));
    await settle();
    expect(reviewIds()).toEqual(['kept']);
    expect(visibleRules()).toEqual([L01]);
  });

  it('evaluates once per focus event and when the document becomes visible, not on re-renders', async () => {
    const { rerender } = renderWatcher();
    await settle();
    expect(api.getReviewItems).toHaveBeenCalledTimes(1);

    act(() => void window.dispatchEvent(new Event('focus')));
    await settle();
    expect(api.getReviewItems).toHaveBeenCalledTimes(2);

    rerender(<AmbientBoundaryWatcher isOnboardingActive />);
    rerender(<AmbientBoundaryWatcher isOnboardingActive={false} />);
    await settle();
    expect(api.getReviewItems).toHaveBeenCalledTimes(2);

    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(api.getReviewItems).toHaveBeenCalledTimes(2);
    visibility.mockReturnValue('visible');
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    await settle();
    expect(api.getReviewItems).toHaveBeenCalledTimes(3);
  });

  it('evaluates the route-change rules after a change of path, and the focus rules on return', async () => {
    useNorvStore.setState({ reviewItems: [reviewItem('r1')], alerts: [agedAlert()] });
    api.getReviewItems.mockResolvedValue({
      success: true,
      data: { records: [reviewItem('r1')], skipped: 0 },
    });
    const { navigate } = renderWatcher();
    await settle();
    expect(visible()).toEqual([]);

    navigate('/');
    await settle();
    expect(api.getReviewItems).toHaveBeenCalledTimes(1);

    navigate('/alerts');
    await settle();
    expect(api.getReviewItems).toHaveBeenCalledTimes(2);
    expect(visibleRules()).toEqual([L01]);

    act(() => void window.dispatchEvent(new Event('focus')));
    await settle();
    expect(visibleRules()).toEqual([L02, L01]);
  });

  it('lets only the latest evaluation write when an earlier read returns last', async () => {
    useNorvStore.setState({ alerts: [agedAlert()] });
    const { navigate } = renderWatcher();
    await settle();
    const routeRead = deferred();
    const focusRead = deferred();
    api.getReviewItems.mockReturnValueOnce(routeRead.promise).mockReturnValueOnce(focusRead.promise);

    navigate('/review');
    act(() => void window.dispatchEvent(new Event('focus')));
    focusRead.resolve({ success: true, data: { records: [reviewItem('newer')], skipped: 0 } });
    await settle();
    routeRead.resolve({
      success: true,
      data: { records: [reviewItem('older-1'), reviewItem('older-2')], skipped: 0 },
    });
    await settle();

    expect(reviewIds()).toEqual(['newer']);
    expect(visibleRules()).toEqual([L02, L01]);
    expect(visible()[1]!.text).toMatch(/^1 proposed rule has/);
  });

  it('drops a read that returns after it is unmounted', async () => {
    const read = deferred();
    api.getReviewItems.mockReturnValue(read.promise);
    const { unmount } = renderWatcher();
    unmount();
    read.resolve({ success: true, data: { records: [reviewItem('late')], skipped: 0 } });
    await settle();
    expect(reviewIds()).toEqual([]);
  });

  it('passes the onboarding state to the ambient engine whenever it changes', async () => {
    const check = createNorvZeroInterruptionCheck();
    const { rerender } = renderWatcher(true);
    await settle();
    expect(check()).toBe('onboarding');
    rerender(<AmbientBoundaryWatcher isOnboardingActive={false} />);
    expect(check()).toBeNull();
  });
});
