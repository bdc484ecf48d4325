import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type * as ClientCore from '@/client-core';
import { useNorvStore, type BridgeEnvelope, type DeviationDrift } from '@/client-core';
import { DeviationsScreen, RemediationHistoryScreen } from '@/investigation';
import { deviation } from '@/test-support';
import { composeDriftComparison, barHeights } from './drift-evidence';
import { diffHL7 } from '../hl7/hl7-diff-view';

// Screens render many rows; give them room on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const api = vi.hoisted(() => ({
  suppressDeviation: vi.fn<(fp: string) => Promise<BridgeEnvelope<never>>>(),
  reopenDeviation: vi.fn<(fp: string) => Promise<BridgeEnvelope<never>>>(),
  getDeviationDrift: vi.fn<(fp: string) => Promise<BridgeEnvelope<DeviationDrift>>>(),
}));
vi.mock('@/client-core', async (importOriginal) => ({
  ...(await importOriginal<typeof ClientCore>()),
  ...api,
}));
vi.mock('next/navigation', () => ({
  usePathname: () => '/deviations',
  useRouter: () => ({ push: vi.fn() }),
}));

// The stand-in Bridge's fingerprints.
const SEEDED = [
  deviation('d1', '2026-01-01T10:00:00Z', {
    deviationFingerprint: 'fp-rxe2-missing',
    sourceInterfaceName: 'Epic ADT → Pharmacy',
    status: 'Detected',
  }),
  deviation('d2', '2026-01-01T11:00:00Z', {
    deviationFingerprint: 'fp-pid5-format',
    status: 'Suppressed',
    vendorProfile: 'Cerner',
  }),
  deviation('d3', '2026-01-01T12:00:00Z', { deviationFingerprint: '  ' }),
];

const DRIFT: DeviationDrift = {
  fieldPath: 'RXE.2',
  expectedPattern: 'A^x|B^y',
  observedPattern: 'C^z',
  learnedShapes: [
    {
      token: 'A^x',
      lane: 'value',
      messageType: 'RDE^O11',
      occurrenceCount: 1200,
      firstSeen: '2026-01-01T00:00:00Z',
      lastSeen: '2026-01-02T00:00:00Z',
    },
    {
      token: 'B^y',
      lane: 'value',
      messageType: 'RDE^O11',
      occurrenceCount: 1,
      firstSeen: '2026-01-01T00:00:00Z',
      lastSeen: '2026-01-01T00:00:00Z',
    },
  ],
  trend: [{ hourStartUtc: '2026-01-01T10:00:00Z', count: 1 }],
  trendWindowHours: 24,
};

beforeEach(() => {
  useNorvStore.getState().reset();
  useNorvStore.getState().setDeviations(SEEDED);
});

describe('composing the drift comparison', () => {
  it('pairs the first learned token with the observed value and shows the rest as removed', () => {
    const comparison = composeDriftComparison(DRIFT)!;
    expect(comparison).toEqual({ expected: 'RXE.2|A^x\rRXE.2|B^y', observed: 'RXE.2|C^z', composed: true });
    expect(diffHL7(comparison.expected, comparison.observed).map((pair) => pair.status)).toEqual([
      'changed',
      'removed',
    ]);
  });

  it('falls back to the expected pattern, prefers samples, and has nothing without an observed value', () => {
    expect(composeDriftComparison({ ...DRIFT, learnedShapes: [] })?.expected.split('\r')).toHaveLength(2);
    expect(composeDriftComparison(DRIFT, 'MSH|a', 'MSH|b')).toEqual({
      expected: 'MSH|a',
      observed: 'MSH|b',
      composed: false,
    });
    expect(composeDriftComparison({ ...DRIFT, observedPattern: '' })).toBeNull();
    expect(barHeights([0, 5, 10])).toEqual([8, 50, 100]);
  });
});

describe('DeviationsScreen', () => {
  it('keeps a successful suppress in the store, so it survives leaving the screen', async () => {
    api.suppressDeviation.mockResolvedValue({ success: true });
    const user = userEvent.setup({ delay: null });
    const { unmount } = render(<DeviationsScreen />);
    expect(screen.getByText('No fingerprint to suppress')).toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: 'Show field evidence' })).toHaveLength(2);
    await user.click(screen.getByRole('button', { name: 'Suppress' }));
    expect(api.suppressDeviation).toHaveBeenCalledWith('fp-rxe2-missing');
    expect(useNorvStore.getState().deviations[0]?.status).toBe('Suppressed');
    unmount();
    render(<DeviationsScreen />);
    expect(screen.getAllByRole('button', { name: 'Reopen' })).toHaveLength(2);
  });

  it('takes "Send to review" away while a suppress runs', async () => {
    let answer: (envelope: BridgeEnvelope<never>) => void = () => undefined;
    api.suppressDeviation.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const user = userEvent.setup({ delay: null });
    render(<DeviationsScreen />);
    expect(screen.getByRole('link', { name: 'Send to review' })).toHaveAttribute('href', '/review');
    await user.click(screen.getByRole('button', { name: 'Suppress' }));
    expect(screen.queryByRole('link', { name: 'Send to review' })).toBeNull();
    expect(screen.getByText('Send to review')).toHaveAttribute('aria-disabled', 'true');
    await act(async () => answer({ success: false, error: { code: 'X', message: 'busy' } }));
    expect(screen.getByRole('link', { name: 'Send to review' })).toBeInTheDocument();
  });

  it('shows a failed reopen and leaves the record alone', async () => {
    api.reopenDeviation.mockResolvedValue({ success: false, error: { code: 'X', message: '' } });
    const user = userEvent.setup({ delay: null });
    render(<DeviationsScreen />);
    await user.click(screen.getByRole('button', { name: 'Reopen' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not reopen this deviation.');
    expect(useNorvStore.getState().deviations[1]?.status).toBe('Suppressed');
  });

  it('loads the field evidence with singular counts', async () => {
    api.getDeviationDrift.mockResolvedValue({ success: true, data: DRIFT });
    const user = userEvent.setup({ delay: null });
    render(<DeviationsScreen />);
    await user.click(screen.getAllByRole('button', { name: 'Show field evidence' })[0]!);
    expect(await screen.findByText('RXE.2 — expected vs observed')).toBeInTheDocument();
    expect(screen.getByText(/^1 message across 1 hour, first at/)).toBeInTheDocument();
    expect(screen.getByText(/Composed from the learned field shape/)).toBeInTheDocument();
    expect(screen.getByText('Affected messages — last 24h')).toBeInTheDocument();
  });

  it('shows the empty state without deviations', () => {
    useNorvStore.getState().setDeviations([]);
    render(<DeviationsScreen />);
    expect(screen.getByText('No deviations detected')).toBeInTheDocument();
  });
});

describe('RemediationHistoryScreen', () => {
  it('filters by interface, vendor, type or description, ignoring case', async () => {
    const user = userEvent.setup({ delay: null });
    render(<RemediationHistoryScreen />);
    expect(screen.getAllByRole('listitem')).toHaveLength(3);
    await user.type(screen.getByPlaceholderText('Search by interface, vendor, type...'), 'PHARM');
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    expect(screen.getByText('Epic ADT → Pharmacy')).toBeInTheDocument();
    await user.clear(screen.getByRole('textbox'));
    await user.type(screen.getByRole('textbox'), 'cerner');
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    await user.type(screen.getByRole('textbox'), 'zzz');
    expect(screen.getByText('No deviations match your search.')).toBeInTheDocument();
  });
});
