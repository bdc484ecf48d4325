import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReactElement } from 'react';
import { useNorvStore } from '@/client-core';
import { AlertQueueScreen, AlertWorkspaceScreen, SilencesScreen } from '@/alerts';
import { HomeOverviewPage } from '@/frame';
import { EvidenceScreen, RemediationReviewScreen } from '@/investigation';
import { alertCase, caseDetail, NoResizeObserver, occurrence, occurrenceEvidence } from '@/test-support';

// While the Bridge answers its health check but its API fails, a screen that holds
// nothing good must say its read failed, why, and offer Retry where its content would
// be, and must claim nothing about the data: no empty-state sentence, no zero tile,
// no "$0", no empty graph.

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({
  usePathname: () => '/',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }),
  useSearchParams: () => new URLSearchParams('alertId=case-1'),
}));

type Fault = '502' | 'malformed' | 'refused' | 'schema';

/** The Bridge: answers every path from the table; paths under `faulted` fail while a fault is set. */
const bridge = {
  fault: null as Fault | null,
  faulted: [] as string[],
  answers: {} as Record<string, unknown>,
};

function envelope(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

beforeEach(() => {
  bridge.fault = null;
  vi.stubGlobal('ResizeObserver', NoResizeObserver);
  vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
    const path = new URL(String(input)).pathname;
    if (bridge.fault && bridge.faulted.some((prefix) => path.startsWith(prefix))) {
      if (bridge.fault === 'refused') throw new TypeError('Failed to fetch');
      if (bridge.fault === 'malformed')
        return new Response('{"success": tr', { headers: { 'Content-Type': 'application/json' } });
      if (bridge.fault === '502')
        return envelope(
          {
            success: false,
            error: { code: 'BAD_GATEWAY', message: 'The monitoring engine did not answer.' },
          },
          502,
        );
      return envelope({ success: true, data: { occurrenceId: 7 } });
    }
    if (path in bridge.answers) return envelope({ success: true, data: bridge.answers[path] });
    return envelope({ success: false, error: { code: 'NOT_FOUND', message: `no route for ${path}` } }, 404);
  });
  useNorvStore.setState({ interfaces: [], searchQuery: '', auditLog: [], playbooks: [] });
});

afterEach(() => {
  vi.unstubAllGlobals();
});

// A case as the Bridge answers it.
const CASE = alertCase();
const OCCURRENCE = occurrence();
const DETAIL = caseDetail();

const REASONS: Record<Fault, RegExp> = {
  '502': /The monitoring engine did not answer\./,
  malformed: /The Bridge returned an unexpected response \(.*body is not JSON\)/,
  refused: /can.t reach/i,
  schema: /payload does not match the expected shape/,
};

const ADT = {
  id: 'adt',
  name: 'ADT feed',
  status: 'healthy',
  transport: 'MLLP Listener',
  metrics: { totalMessagesProcessed: 120, errorRate: 1 },
};

interface Screen {
  screen: string;
  element: () => ReactElement;
  answers: Record<string, unknown>;
  faulted: string[];
  faults: Fault[];
  /** The failed state's title. */
  title: string;
  /** Sentences and figures that would claim something about the data. */
  claims: (string | RegExp)[];
  /** What the screen shows once the Bridge answers again. */
  shows: string | RegExp;
}

const NETWORK_FAULTS: Fault[] = ['502', 'malformed', 'refused'];

const SCREENS: Screen[] = [
  {
    screen: 'the fleet overview',
    element: () => <HomeOverviewPage />,
    answers: { '/api/norv/interfaces': [ADT] },
    faulted: ['/api/norv/'],
    faults: [...NETWORK_FAULTS, 'schema'],
    title: 'Interfaces unavailable',
    claims: [
      'Total interfaces',
      'No interfaces configured',
      'No interfaces monitored yet',
      'Monitoring topology',
    ],
    shows: 'ADT feed',
  },
  {
    screen: 'silence windows',
    element: () => <SilencesScreen />,
    answers: {
      '/api/norv/silences': [
        {
          name: 'Friday patch',
          startUtc: '2026-03-01T10:00:00Z',
          endUtc: '2099-03-01T12:00:00Z',
          isActive: true,
        },
      ],
    },
    faulted: ['/api/norv/'],
    faults: [...NETWORK_FAULTS, 'schema'],
    title: 'Silence windows unavailable',
    claims: ['No silence windows. Alerting is active for every interface.'],
    shows: 'Friday patch',
  },
  {
    screen: 'the remediation review',
    element: () => <RemediationReviewScreen />,
    answers: {
      '/api/norv/healing/audit': [
        {
          id: 'a1',
          timestamp: '2026-03-01T10:00:00Z',
          action: 'Approved',
          ruleId: 'R-7',
          actor: 'ops@example.org',
          details: 'Applied',
        },
      ],
      '/api/norv/healing/queue': [
        {
          ruleId: 'R-8',
          severity: 'low',
          interfaceId: 'adt',
          deviationDescription: 'PID-3 repair',
          proposedAt: '2026-03-01T10:00:00Z',
        },
      ],
    },
    faulted: ['/api/norv/'],
    faults: [...NETWORK_FAULTS, 'schema'],
    title: 'Remediation review unavailable',
    claims: [/^0$/],
    shows: /^1$/,
  },
  {
    screen: 'first-catch evidence',
    element: () => <EvidenceScreen />,
    answers: {
      '/api/norv/intelligence/impact-reports': [
        {
          id: 'r1',
          vendor: 'Epic',
          version: '2026.1',
          severity: 'high',
          affectedInstallations: 4,
          affectedPercentage: 2.5,
          firstObserved: '2026-03-01T10:00:00Z',
          lastObserved: '2026-03-02T10:00:00Z',
          changes: [],
          recommendedAction: 'Hold the upgrade',
        },
      ],
      '/api/norv/healing/audit': [],
    },
    faulted: ['/api/norv/'],
    faults: [...NETWORK_FAULTS, 'schema'],
    title: 'Impact reports unavailable|Evidence unavailable',
    claims: ['$0', /^0$/, 'No first-catch evidence yet', 'No remediation actions recorded yet.'],
    shows: 'Hold the upgrade',
  },
  {
    screen: 'the alert workbench',
    element: () => <AlertQueueScreen />,
    answers: {
      '/api/norv/alerts': [],
      '/api/norv/interfaces': [],
      '/api/norv/alerts/workbench': { items: [CASE], total: 1 },
      '/api/norv/workspaces/local/alert-views': [],
    },
    faulted: ['/api/norv/alerts/workbench'],
    faults: [...NETWORK_FAULTS, 'schema'],
    title: 'Alert queue unavailable',
    claims: [/^0$/, '0 active alerts', '0 active Alerts', 'No Alerts match this view'],
    shows: 'Potassium value out of range',
  },
  {
    screen: 'an alert case',
    element: () => <AlertWorkspaceScreen />,
    answers: {
      '/api/norv/alerts/case-1': DETAIL,
      '/api/norv/alerts/case-1/occurrences': [OCCURRENCE],
      '/api/norv/alerts/case-1/activity': [],
    },
    faulted: ['/api/norv/alerts/case-1'],
    faults: [...NETWORK_FAULTS, 'schema'],
    title: 'Alert unavailable',
    claims: ['Alert not found'],
    shows: 'Potassium value out of range',
  },
  {
    screen: "a case's evidence",
    element: () => <AlertWorkspaceScreen />,
    answers: {
      '/api/norv/alerts/case-1': DETAIL,
      '/api/norv/alerts/case-1/occurrences': [OCCURRENCE],
      '/api/norv/alerts/case-1/activity': [],
      '/api/norv/alert-occurrences/occ-1/evidence': occurrenceEvidence(),
    },
    faulted: ['/api/norv/alert-occurrences/'],
    faults: [...NETWORK_FAULTS, 'schema'],
    title: 'Evidence unavailable',
    claims: ['Evidence was not retained for this historical occurrence.'],
    shows: 'HL7 message',
  },
];

const CASES = SCREENS.flatMap((entry) => entry.faults.map((fault) => ({ ...entry, fault })));

function failedState(title: string): HTMLElement {
  const heading = screen.getByRole('heading', { name: new RegExp(`^(${title})$`) });
  const state = heading.closest('[role="alert"]');
  expect(state, `the failed state "${heading.textContent}" is an alert`).not.toBeNull();
  return state as HTMLElement;
}

describe('a screen whose read failed and that holds nothing good', () => {
  it.each(CASES)('shows $screen as failed on a $fault answer, and reads again on Retry', async (entry) => {
    bridge.answers = entry.answers;
    bridge.faulted = entry.faulted;
    bridge.fault = entry.fault;
    render(entry.element());

    // A loaded machine may take a while to settle the screen's reads and renders.
    const state = await waitFor(() => failedState(entry.title), { timeout: 5000 });
    expect(state).toHaveTextContent(REASONS[entry.fault]);
    for (const claim of entry.claims) expect(screen.queryAllByText(claim)).toEqual([]);

    bridge.fault = null;
    fireEvent.click(within(state).getByRole('button', { name: 'Retry' }));
    expect((await screen.findAllByText(entry.shows, {}, { timeout: 5000 })).length).toBeGreaterThan(0);
    expect(screen.queryByRole('heading', { name: new RegExp(`^(${entry.title})$`) })).toBeNull();
  });
});

describe("a case's evidence", () => {
  it.each([
    ['an answer without evidence', { success: true }],
    [
      'the Bridge saying it kept none',
      { success: false, error: { code: 'NOT_FOUND', message: 'No evidence was kept' } },
    ],
  ])('is "not retained" on %s', async (_name, answer) => {
    bridge.answers = { ...SCREENS.at(-1)!.answers };
    vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
      const path = new URL(String(input)).pathname;
      if (path.endsWith('/evidence')) return envelope(answer, answer.success ? 200 : 404);
      return envelope({ success: true, data: bridge.answers[path] });
    });
    render(<AlertWorkspaceScreen />);
    expect(
      await screen.findByText('Evidence was not retained for this historical occurrence.'),
    ).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Retry' })).toBeNull();
  });
});

// Keeps the act() warnings of late answers out of the log.
afterEach(async () => {
  await act(async () => {});
});
