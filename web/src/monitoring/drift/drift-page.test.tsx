import { render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ok, refused, stubBridge } from '../fixtures/bridge-stub';
import { driftAlertKeys } from './drift-alert';
import { DriftPage } from './drift-page';

// Typing and opening menus through Testing Library is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const alert = {
  classification: 'BREAKING',
  severity: 'high',
  family: 'tls',
  signal: 'certificate.issuer',
  summary: 'Issuer changed',
  priorValue: 'Old CA',
  assertions: [
    {
      assertionId: 'A-1',
      kind: 'tls',
      severity: 'high',
      commissionedStatus: 'verified',
      description: 'Pinned issuer',
    },
  ],
  owner: 'Dana',
  contact: 'dana@x.org',
  escalationContact: 'oncall@x.org',
  evidenceEnvelopeId: 'env-1',
  evidenceCapturedAtUtc: '2026-01-01T00:00:00Z',
  baselineObservedAtUtc: 'nonsense',
  suppressedRepeats: 1,
};

function endpoint(commissionId: string, lastRun?: object) {
  return {
    commissionId,
    endpointLabel: `Label ${commissionId}`,
    endpointEnvironment: 'prod',
    owner: 'Dana',
    contact: 'dana@x.org',
    checkIntervalMinutes: 60,
    state: 'Suspended',
    ...(lastRun ? { lastRun } : {}),
  };
}

const swept = (extra: object) => ({
  outcome: 'Swept',
  attemptedAtUtc: '2026-01-01T00:00:00Z',
  breakingCount: 0,
  benignCount: 2,
  baselineEstablished: false,
  baselineAdvanced: true,
  alerts: [],
  limits: [],
  ...extra,
});

describe('the drift page', () => {
  it('keys alike alerts apart', () => {
    const plain = {
      ...alert,
      subject: null,
      assertions: [],
      escalationContact: null,
      priorValue: null,
      currentValue: null,
    };
    expect(new Set(driftAlertKeys([plain, plain])).size).toBe(2);
  });

  it('lists the good endpoints and notes the one that could not be read', async () => {
    stubBridge({
      'GET /api/norv/commissions/drift': () =>
        ok([endpoint('good'), { ...endpoint('bad'), commissionId: 7 }]),
    });
    render(<DriftPage />);
    expect(await screen.findByText('Label good (prod)', { exact: false })).toBeInTheDocument();
    expect(
      screen.getByText('1 commissioned endpoint could not be read and is left out.'),
    ).toBeInTheDocument();
    expect(screen.queryByText(/Label bad/)).toBeNull();
  });

  it('shows each outcome, the baseline notes and the banner', async () => {
    stubBridge({
      'GET /api/norv/commissions/drift': () =>
        ok([
          endpoint('never'),
          endpoint("lab $(feed)'s"),
          endpoint('blocked', {
            outcome: 'Blocked',
            scheduleCode: 'CREDENTIAL_UNBOUND',
            scheduleDetail: 'Credential unbound.',
            attemptedAtUtc: '2026-01-01T00:00:00Z',
            breakingCount: 0,
            benignCount: 0,
            alerts: [],
            limits: [],
          }),
          endpoint('waiting', {
            outcome: 'Deferred',
            scheduleDetail: 'Outside the window.',
            nextEligibleAtUtc: 'bad',
            attemptedAtUtc: '2026-01-01T00:00:00Z',
            breakingCount: 0,
            benignCount: 0,
            alerts: [],
            limits: [],
          }),
          endpoint(
            'held',
            swept({
              breakingCount: 1,
              baselineAdvanced: false,
              alerts: [alert, alert],
              limits: [{ code: 'NO_SCHEMA', family: 'fhir', detail: 'No schema.' }],
            }),
          ),
          endpoint(
            'advanced',
            swept({
              limits: [
                { code: 'A', detail: 'x' },
                { code: 'B', detail: 'y' },
              ],
            }),
          ),
        ]),
    });
    render(<DriftPage />);
    expect(
      await screen.findByText('A commissioned assertion is threatened by a change on its endpoint.'),
    ).toBeInTheDocument();
    expect(screen.getByText('corvane norv drift run never')).toBeInTheDocument();
    // An id a shell would expand is printed quoted, as the query builder prints its ids.
    expect(screen.getByText(`corvane norv drift run 'lab $(feed)'\\''s'`)).toBeInTheDocument();
    expect(screen.getByText('Blocked')).toBeInTheDocument();
    expect(screen.getByText(/No clock clears this/)).toBeInTheDocument();
    expect(screen.getByText('Waiting')).toBeInTheDocument();
    expect(screen.getByText('Next eligible —.')).toBeInTheDocument();
    expect(screen.getByText(/1 breaking, 2 benign, 1 coverage limit\./)).toBeInTheDocument();
    expect(screen.getByText(/0 breaking, 2 benign, 2 coverage limits\./)).toBeInTheDocument();
    expect(screen.getAllByText(/Baseline held/)).toHaveLength(1);
    const alerts = screen.getAllByText('Issuer changed');
    expect(alerts).toHaveLength(2);
    const first = alerts[0]!.closest('li')!;
    expect(within(first).getByText('BREAKING').className).toMatch(/status-error/);
    expect(within(first).getByText(/was/).textContent).toBe('was Old CA · now —');
    expect(
      within(first).getByText(/threatens A-1 \[tls\/high\] commissioned verified — Pinned issuer/),
    ).toBeInTheDocument();
    expect(within(first).getByText(/escalates to oncall@x.org/)).toBeInTheDocument();
    expect(within(first).getByText(/baseline observed —/)).toBeInTheDocument();
    expect(
      within(first).getByText('Seen 1 more time while suppressed since the last report.'),
    ).toBeInTheDocument();
  });

  it('shows the Bridge message with Retry on a failed read, and the empty text', async () => {
    stubBridge({ 'GET /api/norv/commissions/drift': () => refused('sweeper offline') });
    const first = render(<DriftPage />);
    expect(await screen.findByText('Drift sweeps unavailable')).toBeInTheDocument();
    expect(screen.getByText('sweeper offline')).toBeInTheDocument();
    first.unmount();
    stubBridge({ 'GET /api/norv/commissions/drift': () => ok([]) });
    render(<DriftPage />);
    expect(await screen.findByText('No commissioned endpoints')).toBeInTheDocument();
  });
});
