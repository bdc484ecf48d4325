import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useNorvSuggestionStore } from '@/assistant';
import type * as ClientCore from '@/client-core';
import {
  APPEARANCE_KEY,
  goBackUnlessHeld,
  holdsUnsavedWork,
  interceptLeave,
  kvStore,
  signOutUnlessHeld,
} from '@/client-core';
import { NorvSettingsPage } from './norv-settings-page';

// These walk whole forms with real key presses; a busy machine must not fail them.
vi.setConfig({ testTimeout: 20_000 });

const bridge = vi.hoisted(() => ({ getMetrics: vi.fn() }));
vi.mock('@/client-core', async (importOriginal) => ({
  ...(await importOriginal<typeof ClientCore>()),
  getMetrics: bridge.getMetrics,
}));

const router = vi.hoisted(() => ({ push: vi.fn() }));
vi.mock('next/navigation', () => ({ useRouter: () => router }));

const L01 = 'norv.L01.review-queue-aging';
const L02 = 'norv.L02.alerts-unacknowledged-aging';

async function renderPage(tab?: string | null) {
  const view = render(<NorvSettingsPage tab={tab} />);
  await screen.findByRole('tablist', { name: 'Settings sections' });
  return view;
}

const selectedTab = () => screen.getByRole('tab', { selected: true }).textContent;

beforeEach(() => {
  bridge.getMetrics.mockReset();
  for (const rule of [L01, L02, 'norv.L03.deviation-review-pending-aging'])
    kvStore.remove(`norv:ambient:rule:${rule}`);
  window.localStorage.removeItem(APPEARANCE_KEY);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the settings page', () => {
  it('lists six tabs in order under "Settings sections"', async () => {
    await renderPage();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual([
      'Monitoring',
      'Appearance',
      'AI',
      'Value history',
      'Suggestions',
      'About',
    ]);
  });

  it.each([
    ['suggestions', 'Suggestions'],
    ['value', 'Value history'],
    ['nonsense', 'Monitoring'],
    [null, 'Monitoring'],
  ])('opens on the tab named by "%s"', async (tab, label) => {
    await renderPage(tab);
    expect(selectedTab()).toBe(label);
  });

  it('moves between tabs with the arrows, Home and End', async () => {
    const user = userEvent.setup();
    await renderPage();
    screen.getByRole('tab', { name: 'Monitoring' }).focus();
    await user.keyboard('{ArrowRight}');
    expect(selectedTab()).toBe('Appearance');
    await user.keyboard('{End}');
    expect(selectedTab()).toBe('About');
    await user.keyboard('{Home}');
    expect(selectedTab()).toBe('Monitoring');
  });

  it('follows a new address naming another tab', async () => {
    const view = await renderPage('about');
    view.rerender(<NorvSettingsPage tab="suggestions" />);
    expect(selectedTab()).toBe('Suggestions');
  });

  it('opens the AI tab from a link naming it while the address already does', async () => {
    const user = userEvent.setup();
    await renderPage('ai');
    await user.click(screen.getByRole('tab', { name: 'About' }));
    const link = document.body.appendChild(document.createElement('a'));
    link.href = '/settings?tab=ai';
    link.addEventListener('click', (event) => event.preventDefault());
    try {
      act(() => link.click());
      expect(selectedTab()).toBe('AI');
    } finally {
      link.remove();
    }
  });
});

describe('the monitoring form', () => {
  it('refuses thresholds out of range, each under its field, and sends nothing', async () => {
    const user = userEvent.setup();
    await renderPage();
    const errorRate = screen.getByLabelText('Error Rate (%)');
    await user.clear(errorRate);
    await user.type(errorRate, '150');
    const silence = screen.getByLabelText('Silence Duration (min)');
    await user.clear(silence);
    await user.type(silence, '-5');
    await user.click(screen.getByRole('button', { name: 'Save Settings' }));
    expect(errorRate).toHaveAccessibleDescription('Error rate must be between 0 and 100');
    expect(silence).toHaveAccessibleDescription('Silence duration must be at least 1 minute');
    expect(screen.queryByText(/has no Bridge endpoint yet/)).toBeNull();
    await user.type(silence, '0');
    expect(silence).not.toHaveAccessibleDescription('Silence duration must be at least 1 minute');
  });

  it('marks unsaved changes and keeps them when the save is refused', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    await renderPage();
    expect(screen.queryByText('Unsaved changes')).toBeNull();
    await user.type(screen.getByLabelText('Volume Minimum (msgs/hr)'), '5');
    expect(screen.getByText('Unsaved changes')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Save Settings' }));
    expect(await screen.findByText('Norv settings has no Bridge endpoint yet')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(4000));
    expect(screen.queryByText('Norv settings has no Bridge endpoint yet')).toBeNull();
    expect(screen.getByText('Unsaved changes')).toBeInTheDocument();
  });

  it('asks before the page is left with unsaved changes', async () => {
    const user = userEvent.setup();
    await renderPage();
    const unchanged = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(unchanged);
    expect(unchanged.defaultPrevented).toBe(false);
    await user.type(screen.getByLabelText('Volume Minimum (msgs/hr)'), '5');
    const changed = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(changed);
    expect(changed.defaultPrevented).toBe(true);
  });

  it('asks before a link or the frame leaves with unsaved changes, and goes only on "Leave without saving"', async () => {
    const user = userEvent.setup();
    router.push.mockReset();
    window.history.replaceState(null, '', '/settings');
    await renderPage();
    const link = document.body.appendChild(document.createElement('a'));
    link.href = '/alerts?view=mine';
    link.textContent = 'Alerts';
    try {
      // Nothing to lose yet: the frame's navigation goes through.
      expect(interceptLeave('/alerts')).toBe(false);
      await user.type(screen.getByLabelText('Volume Minimum (msgs/hr)'), '5');
      // Another tab of this page is not leaving it.
      expect(interceptLeave('/settings?tab=about')).toBe(false);
      let taken = false;
      act(() => {
        taken = interceptLeave('/sources');
      });
      expect(taken).toBe(true);
      const dialog = await screen.findByRole('dialog', { name: 'Leave without saving?' });
      await user.click(within(dialog).getByRole('button', { name: 'Stay' }));
      expect(router.push).not.toHaveBeenCalled();
      expect(screen.getByText('Unsaved changes')).toBeInTheDocument();

      const click = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
      act(() => void link.dispatchEvent(click));
      expect(click.defaultPrevented).toBe(true);
      await user.click(
        within(await screen.findByRole('dialog')).getByRole('button', { name: 'Leave without saving' }),
      );
      expect(router.push).toHaveBeenCalledWith('/alerts?view=mine');

      // A caller with its own way there (a journey of the palette) is left to take it.
      await user.type(screen.getByLabelText('Volume Minimum (msgs/hr)'), '5');
      const go = vi.fn();
      act(() => void interceptLeave('/sources', go));
      await user.click(
        within(await screen.findByRole('dialog')).getByRole('button', { name: 'Leave without saving' }),
      );
      expect(go).toHaveBeenCalledTimes(1);
      expect(router.push).toHaveBeenCalledTimes(1);
    } finally {
      link.remove();
    }
  });

  it("holds a step back in history (the AI tab's Escape and back arrow) while edits are unsaved", async () => {
    const user = userEvent.setup();
    const back = vi.spyOn(window.history, 'back').mockImplementation(() => undefined);
    try {
      await renderPage();
      act(() => goBackUnlessHeld());
      expect(back).toHaveBeenCalledTimes(1);
      await user.type(screen.getByLabelText('Volume Minimum (msgs/hr)'), '5');
      act(() => goBackUnlessHeld());
      const dialog = await screen.findByRole('dialog', { name: 'Leave without saving?' });
      await user.click(within(dialog).getByRole('button', { name: 'Stay' }));
      expect(back).toHaveBeenCalledTimes(1);
      expect(screen.getByText('Unsaved changes')).toBeInTheDocument();
      act(() => goBackUnlessHeld());
      await user.click(
        within(await screen.findByRole('dialog')).getByRole('button', { name: 'Leave without saving' }),
      );
      expect(back).toHaveBeenCalledTimes(2);
    } finally {
      back.mockRestore();
    }
  });

  it('asks before the user signs out with unsaved changes, and drops them before signing out on "Leave without saving"', async () => {
    const user = userEvent.setup();
    const signOut = vi.fn();
    await renderPage();
    const volume = () => screen.getByLabelText('Volume Minimum (msgs/hr)');
    act(() => signOutUnlessHeld(signOut));
    expect(signOut).toHaveBeenCalledTimes(1);
    expect(holdsUnsavedWork()).toBe(false);

    await user.type(volume(), '7');
    expect(volume()).toHaveValue(107);
    expect(holdsUnsavedWork()).toBe(true);
    act(() => signOutUnlessHeld(signOut));
    const dialog = await screen.findByRole('dialog', { name: 'Leave without saving?' });
    expect(dialog).toHaveTextContent('Signing out discards them.');
    await user.click(within(dialog).getByRole('button', { name: 'Stay' }));
    expect(signOut).toHaveBeenCalledTimes(1);
    expect(volume()).toHaveValue(107);

    // Nothing holds the page any more by the time the sign-out starts, and the edit is gone.
    act(() => signOutUnlessHeld(() => signOut(holdsUnsavedWork())));
    await user.click(
      within(await screen.findByRole('dialog')).getByRole('button', { name: 'Leave without saving' }),
    );
    expect(signOut).toHaveBeenLastCalledWith(false);
    expect(volume()).toHaveValue(10);
    expect(screen.queryByText('Unsaved changes')).toBeNull();
    expect(holdsUnsavedWork()).toBe(false);
  });

  it('adds an interface trimmed, without a blank vendor profile, and deletes on the second click', async () => {
    const user = userEvent.setup();
    await renderPage();
    expect(screen.getByText('No interfaces configured.')).toBeInTheDocument();
    const add = screen.getByRole('button', { name: 'Add' });
    expect(add).toBeDisabled();
    for (const [name, path] of [
      ['Epic ADT', '  /data/epic/adt  '],
      ['Lab results', '/data/lab'],
    ] as const) {
      await user.type(screen.getByLabelText('Interface name'), name);
      await user.type(screen.getByLabelText('Directory path'), path);
      await user.type(screen.getByLabelText('Vendor profile (optional)'), '   ');
      await user.click(add);
    }
    expect(screen.getByText('/data/epic/adt')).toBeInTheDocument();
    expect(screen.getByLabelText('Interface name')).toHaveValue('');

    const removeButtons = () => screen.getAllByRole('button', { name: 'Remove interface' });
    await user.click(removeButtons()[0]!);
    expect(screen.getByText('Confirm?')).toBeInTheDocument();
    // Arming the other interface moves the arm instead of deleting.
    await user.click(removeButtons()[0]!);
    expect(screen.getByText('Epic ADT')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Click again to confirm' }));
    expect(screen.queryByText('Lab results')).toBeNull();
    expect(screen.getByText('Epic ADT')).toBeInTheDocument();
  });

  it('shows the failure of both notification tests', async () => {
    const user = userEvent.setup();
    await renderPage();
    expect(screen.queryByRole('button', { name: 'Test Connection' })).toBeNull();
    await user.click(screen.getByRole('checkbox', { name: 'Slack' }));
    await user.type(screen.getByLabelText('Slack endpoint'), 'https://hooks.slack.example/x');
    await user.click(screen.getByRole('button', { name: 'Test Connection' }));
    expect(
      await screen.findByText('Notification connection test has no Bridge endpoint yet'),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Send Test Alert' }));
    expect(await screen.findByText('Test notification has no Bridge endpoint yet')).toBeInTheDocument();
  });

  it.each([
    [{ success: true, data: {} }, 'Bridge reachable.'],
    [
      { success: false, error: { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" } },
      "Can't reach the Bridge",
    ],
    [
      { success: false, error: { code: 'X', message: '' } },
      'Could not reach the local Bridge. Is it running?',
    ],
  ])('tests the Bridge and says what it found', async (envelope, text) => {
    bridge.getMetrics.mockResolvedValue(envelope);
    const user = userEvent.setup();
    await renderPage('about');
    await user.click(screen.getByRole('button', { name: 'Test Bridge connection' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(bridge.getMetrics).toHaveBeenCalledWith('1h');
  });
});

describe('the appearance tab', () => {
  it('saves the layout the moment it is chosen', async () => {
    const user = userEvent.setup();
    await renderPage('appearance');
    expect(screen.getByRole('radio', { name: 'Horizontal scroll' })).toBeChecked();
    await user.click(screen.getByRole('radio', { name: 'Word wrap' }));
    expect(JSON.parse(window.localStorage.getItem(APPEARANCE_KEY) ?? '{}')).toEqual({
      alertPeekMessageLayout: 'wrap',
    });
    expect(screen.getByRole('radio', { name: 'Word wrap' })).toBeChecked();
  });
});

describe('the suggestions tab', () => {
  it('lists muted rules with their reason and re-enables them', async () => {
    const user = userEvent.setup();
    await renderPage('suggestions');
    expect(screen.getByText('No suggestions muted.')).toBeInTheDocument();
    act(() => useNorvSuggestionStore.getState().suppressRule(L01));
    kvStore.set(
      `norv:ambient:rule:${L02}`,
      JSON.stringify({ state: 'suppressed', recentDismissals: [], reason: 'auto' }),
    );
    await user.click(screen.getByRole('tab', { name: 'About' }));
    await user.click(screen.getByRole('tab', { name: 'Suggestions' }));
    const list = screen.getByRole('list', { name: 'Muted suggestions' });
    expect(
      within(list)
        .getAllByRole('listitem')
        .map((row) => row.textContent),
    ).toEqual([
      expect.stringContaining('Review queue aging over a day'),
      expect.stringContaining('Alerts unacknowledged over 4 hours'),
    ]);
    expect(within(list).getByText('you muted this')).toBeInTheDocument();
    expect(within(list).getByText('auto-muted after repeated dismissals')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Re-enable Review queue aging over a day' }));
    await user.click(screen.getByRole('button', { name: 'Re-enable Alerts unacknowledged over 4 hours' }));
    expect(screen.getByText('No suggestions muted.')).toBeInTheDocument();
    expect(useNorvSuggestionStore.getState().ruleState(L01).state).toBe('active');
  });

  it('sets the noise level and explains the wording', async () => {
    const user = userEvent.setup();
    await renderPage('suggestions');
    expect(
      screen.getByText('No measured AI host evidence yet — suggestions use their deterministic wording.'),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('radio', { name: 'Silent' }));
    expect(useNorvSuggestionStore.getState().level).toBe('silent');
    await user.click(screen.getByRole('radio', { name: 'Quiet (default)' }));
    expect(useNorvSuggestionStore.getState().level).toBe('quiet');
  });
});

describe('the about tab', () => {
  it('shows the MIT text with Ollama as holder on request', async () => {
    await renderPage('about');
    fireEvent.click(screen.getByText('View MIT license text'));
    expect(screen.getByText(/Copyright \(c\) Ollama/)).toBeVisible();
  });
});
