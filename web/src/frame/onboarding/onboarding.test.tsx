import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  forgetSessionData,
  getAlerts,
  getReviewItems,
  isOnboardingSampleActive,
  kvStore,
  setOnboardingSample,
  useNorvStore,
} from '@/client-core';
import type { FrameLinkStatus } from '../shell/frame-model';
import { JourneyController } from './journey-controller';
import {
  DEVIATIONS_REMEDIATION_KEY,
  EXIT_MS,
  FIRST_VISIT_KEY,
  buildJourneySteps,
  journeyStartStep,
  readJourneyRecord,
  type JourneyRecord,
} from './journeys';
import { NORV_WELCOME } from './norv-welcome';
import { OnboardingProvider, useNorvOnboarding } from './onboarding-provider';
import { OnboardingSequence } from './onboarding-sequence';
import { SETTLE_WAIT } from '@/test-support';

const router = vi.hoisted(() => ({ push: vi.fn(), path: '/' }));
vi.mock('next/navigation', () => ({ useRouter: () => router, usePathname: () => router.path }));

beforeEach(() => {
  kvStore.remove(FIRST_VISIT_KEY);
  kvStore.remove(DEVIATIONS_REMEDIATION_KEY);
  setOnboardingSample(false);
  router.push.mockReset();
  router.path = '/';
});

describe('journeyStartStep', () => {
  it.each<[JourneyRecord | null, boolean, number | null]>([
    [null, false, 0],
    [{ status: 'in-progress', step: 2 }, false, 2],
    [{ status: 'in-progress', step: 7 }, false, 3],
    [{ status: 'in-progress', step: -3 }, false, 0],
    [{ status: 'completed', step: 4 }, false, null],
    [{ status: 'completed', step: 4 }, true, 0],
    [{ status: 'dismissed', step: 2 }, false, null],
    [{ status: 'dismissed', step: 2 }, true, 2],
  ])('%j with force-resume %s starts at %s', (record, isForceResume, expected) => {
    expect(journeyStartStep(record, 4, isForceResume)).toBe(expected);
  });

  it('reads a record without a step as step 0 and rejects an unknown status', () => {
    kvStore.set(DEVIATIONS_REMEDIATION_KEY, '{"status":"completed"}');
    expect(readJourneyRecord(DEVIATIONS_REMEDIATION_KEY)).toEqual({ status: 'completed', step: 0 });
    kvStore.set(DEVIATIONS_REMEDIATION_KEY, '{"status":"paused","step":1}');
    expect(readJourneyRecord(DEVIATIONS_REMEDIATION_KEY)).toBeNull();
  });
});

function Sequence({
  status,
  onComplete,
  onActiveChange,
}: {
  status: FrameLinkStatus;
  onComplete: (sample: boolean) => void;
  onActiveChange?: (active: boolean) => void;
}) {
  return (
    <OnboardingSequence
      firstVisitKey={FIRST_VISIT_KEY}
      appName="Norv"
      welcome={NORV_WELCOME}
      onComplete={onComplete}
      bridgeStatus={status}
      bridgePort={5100}
      onRetry={() => undefined}
      onOpenSettings={() => undefined}
      onActiveChange={onActiveChange}
    />
  );
}

describe('OnboardingSequence', () => {
  it('skipping stores the visit and never completes', async () => {
    const user = userEvent.setup();
    const onComplete = vi.fn();
    const onActiveChange = vi.fn();
    render(<Sequence status="online" onComplete={onComplete} onActiveChange={onActiveChange} />);
    expect(await screen.findByRole('dialog', { name: 'Welcome to Norv' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Review a finding' })).toHaveFocus();
    await user.click(screen.getByRole('button', { name: 'Skip for now' }));
    expect(kvStore.getString(FIRST_VISIT_KEY)).toBe('1');
    expect(onComplete).not.toHaveBeenCalled();
    expect(onActiveChange.mock.calls.map(([active]) => active)).toEqual([true, false]);
  });

  it('with the Bridge online completes at once with the sample choice', async () => {
    const user = userEvent.setup();
    const onComplete = vi.fn();
    render(<Sequence status="online" onComplete={onComplete} />);
    await user.click(await screen.findByRole('checkbox', { name: 'Use sample data' }));
    await user.click(screen.getByRole('button', { name: 'Review a finding' }));
    expect(onComplete).toHaveBeenCalledWith(false);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('waits on the Bridge step until the probe turns online, then completes by itself', async () => {
    const user = userEvent.setup();
    const onComplete = vi.fn();
    const { rerender } = render(<Sequence status="connecting" onComplete={onComplete} />);
    await user.click(await screen.findByRole('button', { name: 'Review a finding' }));
    expect(screen.getByRole('dialog', { name: 'Connect Norv to the Bridge' })).toBeInTheDocument();
    expect(onComplete).not.toHaveBeenCalled();
    rerender(<Sequence status="online" onComplete={onComplete} />);
    expect(onComplete).toHaveBeenCalledWith(true);
    expect(kvStore.getString(FIRST_VISIT_KEY)).toBe('1');
  });

  it('shows nothing once visited', () => {
    kvStore.set(FIRST_VISIT_KEY, '1');
    render(<Sequence status="online" onComplete={() => undefined} />);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('keeps chords from acting behind the welcome but lets copy through', async () => {
    const behind = vi.fn();
    window.addEventListener('keydown', behind);
    render(<Sequence status="online" onComplete={() => undefined} />);
    await screen.findByRole('dialog');
    fireEvent.keyDown(document.body, { key: 'k', ctrlKey: true });
    fireEvent.keyDown(document.body, { key: 'c', ctrlKey: true });
    window.removeEventListener('keydown', behind);
    expect(behind.mock.calls.map(([event]) => (event as KeyboardEvent).key)).toEqual(['c']);
  });
});

describe('JourneyController', () => {
  const steps = buildJourneySteps('deviations-remediation');

  it('stores progress, completes on the last step and hides after the exit delay', () => {
    vi.useFakeTimers();
    const onComplete = vi.fn();
    const onStepChange = vi.fn();
    kvStore.set(DEVIATIONS_REMEDIATION_KEY, JSON.stringify({ status: 'in-progress', step: 2 }));
    render(
      <>
        <div data-testid="review-item-1">item</div>
        <button data-testid="approve-1">Approve</button>
        <JourneyController
          persistKey={DEVIATIONS_REMEDIATION_KEY}
          steps={steps}
          run
          forceResume={false}
          onComplete={onComplete}
          onStepChange={onStepChange}
        />
      </>,
    );
    expect(screen.getByRole('dialog', { name: 'Approve or reject' })).toHaveTextContent('3/4');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(onStepChange).toHaveBeenCalledWith(3);
    expect(readJourneyRecord(DEVIATIONS_REMEDIATION_KEY)).toEqual({ status: 'in-progress', step: 3 });
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(readJourneyRecord(DEVIATIONS_REMEDIATION_KEY)).toEqual({ status: 'completed', step: 4 });
    act(() => vi.advanceTimersByTime(EXIT_MS));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    vi.useRealTimers();
  });

  it('Escape dismisses even without an anchor on the page', () => {
    const onSkip = vi.fn();
    render(
      <JourneyController
        persistKey={DEVIATIONS_REMEDIATION_KEY}
        steps={steps}
        run
        forceResume={false}
        onSkip={onSkip}
      />,
    );
    expect(screen.getByTestId('coach-mark')).toHaveStyle({ visibility: 'hidden' });
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onSkip).toHaveBeenCalledTimes(1);
    expect(readJourneyRecord(DEVIATIONS_REMEDIATION_KEY)).toEqual({ status: 'dismissed', step: 0 });
  });

  it('shows the card and the highlight once an anchor that was missing appears', async () => {
    render(
      <JourneyController persistKey={DEVIATIONS_REMEDIATION_KEY} steps={steps} run forceResume={false} />,
    );
    expect(screen.getByTestId('coach-mark')).toHaveStyle({ visibility: 'hidden' });
    // The review queue's rows arrive after the tour has started.
    const row = document.createElement('div');
    row.dataset.testid = 'review-item-r1';
    act(() => {
      document.body.append(row);
    });
    await vi.waitFor(
      () => expect(screen.getByTestId('coach-mark')).toHaveStyle({ visibility: 'visible' }),
      SETTLE_WAIT,
    );
    expect(row).toHaveAttribute('data-coach-anchor', 'true');
    expect(row.style.outline).toContain('2px solid');
    act(() => row.remove());
    await vi.waitFor(
      () => expect(screen.getByTestId('coach-mark')).toHaveStyle({ visibility: 'hidden' }),
      SETTLE_WAIT,
    );
    expect(row).not.toHaveAttribute('data-coach-anchor');
  });

  it('stays hidden without run or force-resume', () => {
    render(
      <JourneyController
        persistKey={DEVIATIONS_REMEDIATION_KEY}
        steps={steps}
        run={false}
        forceResume={false}
      />,
    );
    expect(screen.queryByTestId('coach-mark')).not.toBeInTheDocument();
  });
});

describe('OnboardingProvider', () => {
  function Probe() {
    const onboarding = useNorvOnboarding();
    return (
      <>
        <output data-testid="ids">{`${onboarding.activeJourneyId}|${onboarding.forceResumeId}`}</output>
        <button onClick={() => onboarding.startJourney('deviations-remediation')}>start</button>
        <button onClick={() => onboarding.resumeJourney('deviations-remediation')}>resume</button>
      </>
    );
  }

  // The ways a tour can be left without finishing or skipping it.
  const LEAVE: [string, (show: (path: string) => void) => void][] = [
    ['going to another page (activity bar, palette, link, browser)', (show) => show('/alerts')],
    ['signing out, or another account signing in', () => act(() => forgetSessionData())],
  ];

  it.each(
    LEAVE.flatMap(([how, leave]) => [
      ['start', how, leave],
      ['resume', how, leave],
    ]) as [string, string, (show: (path: string) => void) => void][],
  )('keeps sample mode from a tour (%s) on its page until it is left by %s', async (begin, _how, leave) => {
    const view = render(
      <OnboardingProvider>
        <Probe />
      </OnboardingProvider>,
    );
    const show = (path: string) => {
      router.path = path;
      view.rerender(
        <OnboardingProvider>
          <Probe />
        </OnboardingProvider>,
      );
    };
    fireEvent.click(screen.getByText(begin));
    expect(router.push).toHaveBeenCalledWith('/review');
    // Not before the tour's page shows.
    expect(isOnboardingSampleActive()).toBe(false);
    show('/review');
    expect(isOnboardingSampleActive()).toBe(true);
    // What the screens and the dock read meanwhile is the sample's.
    const alerts = await getAlerts();
    const queue = await getReviewItems();
    act(() => {
      useNorvStore.getState().setAlerts(alerts.data ?? []);
      useNorvStore.getState().setReviewItems(queue.data?.records ?? []);
    });

    leave(show);
    expect(isOnboardingSampleActive()).toBe(false);
    expect(screen.getByTestId('ids')).toHaveTextContent('null|null');
    expect(useNorvStore.getState().alerts).toEqual([]);
    expect(useNorvStore.getState().reviewItems).toEqual([]);
    // Coming back to the page is no longer the tour.
    show('/review');
    expect(isOnboardingSampleActive()).toBe(false);
  });

  it('drops a tour left for another page before its own page showed', () => {
    const view = render(
      <OnboardingProvider>
        <Probe />
      </OnboardingProvider>,
    );
    fireEvent.click(screen.getByText('start'));
    router.path = '/sources';
    view.rerender(
      <OnboardingProvider>
        <Probe />
      </OnboardingProvider>,
    );
    expect(screen.getByTestId('ids')).toHaveTextContent('null|null');
    expect(isOnboardingSampleActive()).toBe(false);
  });

  it('does nothing without a provider', () => {
    render(<Probe />);
    fireEvent.click(screen.getByText('start'));
    expect(screen.getByTestId('ids')).toHaveTextContent('null|null');
    expect(router.push).not.toHaveBeenCalled();
  });
});
