import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type * as ClientCore from '@/client-core';
import {
  useNorvStore,
  type BridgeEnvelope,
  type CircuitBreaker,
  type Playbook,
  type SessionStatus,
} from '@/client-core';
import { CircuitBreakersScreen, PlaybookEditorScreen, ReviewQueueScreen } from '@/investigation';
import { reviewItem } from '@/test-support';
import { breakerVariant } from './circuit-breakers';
import { ttlMinutesFromEntry } from './playbooks';

// Screens render many rows; give them room on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const SIGNED_IN: SessionStatus = {
  status: 'signed-in',
  session: {
    access_token: 't',
    expires_at: 0,
    user: { id: 'u', email: 'ana@clinic.example', email_verified: true, created_at: '' },
  },
};

const api = vi.hoisted(() => ({
  session: { current: { status: 'loading' } as unknown },
  getReviewItems: vi.fn(),
  approveReviewItem: vi.fn(),
  rejectReviewItem: vi.fn(),
  readSessionStatus: vi.fn(),
  getCircuitBreakers: vi.fn(),
  getInterfaces: vi.fn(),
  resetCircuitBreaker: vi.fn(),
  savePlaybook: vi.fn(),
}));
vi.mock('@/client-core', async (importOriginal) => {
  const { session, ...functions } = api;
  return { ...(await importOriginal<typeof ClientCore>()), ...functions, useSession: () => session.current };
});
vi.mock('next/navigation', () => ({ usePathname: () => '/review', useRouter: () => ({ push: vi.fn() }) }));

const ok = <T,>(data?: T): BridgeEnvelope<T> =>
  data === undefined ? { success: true } : { success: true, data };
const failed = (message: string): BridgeEnvelope<never> => ({
  success: false,
  error: { code: 'X', message },
});

beforeEach(() => {
  useNorvStore.getState().reset();
  api.session.current = SIGNED_IN;
  api.getReviewItems.mockResolvedValue(
    ok({
      records: [
        {
          ...reviewItem('rule-201', '2026-01-01T10:00:00Z'),
          beforePreview: 'PID|1||A',
          afterPreview: 'PID|1||B',
        },
        reviewItem('rule-202', 'garbled'),
      ],
      skipped: 0,
    }),
  );
});

describe('ReviewQueueScreen', () => {
  it('approves with the signed-in e-mail, waiting for a session that is still loading', async () => {
    api.session.current = { status: 'loading' };
    api.readSessionStatus.mockResolvedValue(SIGNED_IN);
    api.approveReviewItem.mockResolvedValue(ok());
    const user = userEvent.setup({ delay: null });
    render(<ReviewQueueScreen />);
    expect(await screen.findByText('Pending Review (2)')).toBeInTheDocument();
    expect(screen.getByText('Rule rule-202 · proposed —')).toBeInTheDocument();
    await user.click(screen.getByTestId('approve-rule-201'));
    expect(api.approveReviewItem).toHaveBeenCalledWith('rule-201', 'ana@clinic.example');
    expect(await screen.findByText('Recently Resolved (1)')).toBeInTheDocument();
    expect(within(screen.getByTestId('review-item-rule-201')).getByText('approved')).toBeInTheDocument();
  });

  it('rejects with the trimmed reason, as the local operator when signed out, keeping the dialog on failure', async () => {
    api.session.current = { status: 'signed-out' };
    api.rejectReviewItem.mockResolvedValueOnce(failed('')).mockResolvedValueOnce(ok());
    const user = userEvent.setup({ delay: null });
    render(<ReviewQueueScreen />);
    await user.click(await screen.findByTestId('reject-rule-202'));
    const dialog = screen.getByRole('dialog', { name: 'Reject this rule' });
    const reason = within(dialog).getByRole('textbox', { name: /Reason/ });
    const confirm = within(dialog).getByRole('button', { name: 'Reject' });
    await user.type(reason, ' ab   ');
    expect(confirm).toBeDisabled();
    await user.type(reason, 'c vendor format ');
    await user.click(confirm);
    // The refusal is told in the dialog, where the user is looking, not behind it.
    expect(await within(screen.getByRole('dialog')).findByText('Reject failed.')).toBeInTheDocument();
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Reject' }));
    expect(api.rejectReviewItem).toHaveBeenLastCalledWith(
      'rule-202',
      'local-operator',
      'ab   c vendor format',
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(screen.queryByText('Reject failed.')).not.toBeInTheDocument();
  });

  it('keeps each row busy until its own decision is answered', async () => {
    const answers: Record<string, (envelope: BridgeEnvelope<unknown>) => void> = {};
    api.approveReviewItem.mockImplementation(
      (ruleId: string) => new Promise((resolve) => (answers[ruleId] = resolve)),
    );
    const user = userEvent.setup({ delay: null });
    render(<ReviewQueueScreen />);
    await user.click(await screen.findByTestId('approve-rule-201'));
    await user.click(screen.getByTestId('approve-rule-202'));
    await waitFor(() => expect(answers['rule-202']).toBeDefined());
    answers['rule-201']!(ok());
    expect(await screen.findByText('Recently Resolved (1)')).toBeInTheDocument();
    expect(screen.getByTestId('approve-rule-202')).toHaveAttribute('aria-busy', 'true');
    answers['rule-202']!(ok());
    expect(await screen.findByText('Recently Resolved (2)')).toBeInTheDocument();
  });

  it.each([
    ['a failure', failed('Bridge down'), 'Review queue unavailable'],
    ['an empty queue', ok({ records: [], skipped: 0 }), 'No rules awaiting review'],
    [
      'the proposals it could read and a note for the one it could not',
      ok({ records: [reviewItem('rule-201', '2026-01-01T10:00:00Z')], skipped: 1 }),
      '1 proposed rule could not be read and is left out.',
    ],
  ])('shows %s', async (_label, envelope, text) => {
    api.getReviewItems.mockResolvedValue(envelope);
    render(<ReviewQueueScreen />);
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});

describe('CircuitBreakersScreen', () => {
  it.each([
    ['closed', 'success'],
    ['OPEN', 'danger'],
    ['HALF-OPEN', 'warning'],
    ['HalfOpen', 'warning'],
    ['tripping', 'neutral'],
  ])('shows the state %s as %s', (state, variant) => expect(breakerVariant(state)).toBe(variant));

  it('resets a breaker, replacing its row, and shows a failed reset', async () => {
    const breakers: CircuitBreaker[] = [
      {
        interfaceId: 'epic-pharmacy',
        state: 'open',
        failureCount: 1234,
        lastTrippedAt: '2026-01-01T10:00:00Z',
      },
      { interfaceId: 'unnamed', state: 'half-open', failureCount: 3, lastTrippedAt: 'garbled' },
    ];
    api.getCircuitBreakers.mockResolvedValue(ok({ records: breakers, skipped: 1 }));
    api.getInterfaces.mockResolvedValue(ok([{ id: 'epic-pharmacy', name: 'Epic Pharmacy' }]));
    api.resetCircuitBreaker
      .mockResolvedValueOnce(ok({ interfaceId: 'epic-pharmacy', state: 'closed', failureCount: 0 }))
      .mockResolvedValueOnce(failed(''));
    const user = userEvent.setup({ delay: null });
    render(<CircuitBreakersScreen />);
    expect(await screen.findByText('1,234')).toBeInTheDocument();
    expect(screen.getByText('1 circuit breaker could not be read and is left out.')).toBeInTheDocument();
    expect(screen.getByText('Epic Pharmacy')).toBeInTheDocument();
    expect(screen.getByText('—')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Reset Epic Pharmacy' }));
    expect(await screen.findByText('closed')).toBeInTheDocument();
    expect(screen.queryByText('1,234')).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Reset unnamed' }));
    expect(await screen.findByText('Reset failed.')).toBeInTheDocument();
  });
});

describe('CircuitBreakersScreen resets', () => {
  it('keeps the spinner of a reset still running when another row finishes first', async () => {
    api.getCircuitBreakers.mockResolvedValue(
      ok({
        records: [
          { interfaceId: 'a', state: 'open', failureCount: 1 },
          { interfaceId: 'b', state: 'open', failureCount: 2 },
        ],
        skipped: 0,
      }),
    );
    api.getInterfaces.mockResolvedValue(ok([]));
    const answers: Record<string, (envelope: BridgeEnvelope<CircuitBreaker>) => void> = {};
    api.resetCircuitBreaker.mockImplementation(
      (id: string) => new Promise((resolve) => (answers[id] = resolve)),
    );
    const user = userEvent.setup({ delay: null });
    render(<CircuitBreakersScreen />);
    await user.click(await screen.findByRole('button', { name: 'Reset a' }));
    await user.click(screen.getByRole('button', { name: 'Reset b' }));
    await waitFor(() => expect(answers.b).toBeDefined());
    expect(screen.getByRole('button', { name: 'Reset a' })).toHaveAttribute('aria-busy', 'true');
    answers.a!(ok({ interfaceId: 'a', state: 'closed', failureCount: 0 }));
    expect(await screen.findByText('closed')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Reset a' })).not.toHaveAttribute('aria-busy');
    expect(screen.getByRole('button', { name: 'Reset b' })).toHaveAttribute('aria-busy', 'true');
    answers.b!(ok({ interfaceId: 'b', state: 'closed', failureCount: 0 }));
    await waitFor(() =>
      expect(screen.getByRole('button', { name: 'Reset b' })).not.toHaveAttribute('aria-busy'),
    );
  });
});

describe('PlaybookEditorScreen', () => {
  it.each([
    ['abc', 60],
    ['0', 60],
    ['0.5', 60],
    ['-2', 60],
    ['3', 180],
    ['2 hours', 120],
  ])('saves the TTL entry %s as %d minutes', (entry, minutes) =>
    expect(ttlMinutesFromEntry(entry)).toBe(minutes),
  );

  it('says so when the Bridge refuses an edit and keeps the stored playbook', async () => {
    const playbook: Playbook = {
      id: 'pb-1',
      interfaceId: 'epic-adt',
      interfaceName: 'Epic ADT',
      selfHealEnabled: true,
      approvalMode: 'manual',
      defaultTtlMinutes: 120,
      escalationChain: ['on-call'],
      maxConcurrentRules: 3,
    };
    useNorvStore.getState().setPlaybooks([playbook]);
    api.savePlaybook.mockResolvedValue(failed('Remediation playbooks has no Bridge endpoint yet'));
    const user = userEvent.setup({ delay: null });
    render(<PlaybookEditorScreen />);
    expect(screen.getByRole('spinbutton', { name: 'Default TTL (hours)' })).toHaveValue(2);
    await user.click(screen.getByRole('checkbox', { name: 'Remediation' }));
    expect(api.savePlaybook).toHaveBeenCalledWith({ ...playbook, selfHealEnabled: false });
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Not saved: Remediation playbooks has no Bridge endpoint yet',
    );
    expect(useNorvStore.getState().playbooks[0]).toEqual(playbook);
  });
});
