import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { caseDetail, NoResizeObserver, occurrence, occurrenceEvidence } from '@/test-support';
import { AlertWorkspaceScreen } from './alert-workspace-screen';

// A case is read in four parts: the case, its occurrences, its activity and the current
// occurrence's evidence. One part that fails or never answers costs only its own place on
// the screen, which then says so with the reason and Retry; it never claims the part is
// empty, and it never holds back the others.

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({
  usePathname: () => '/alert',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }),
  useSearchParams: () => new URLSearchParams('alertId=case-1'),
}));

const CASE_PATH = '/api/norv/alerts/case-1';
const OCCURRENCES_PATH = `${CASE_PATH}/occurrences`;
const ACTIVITY_PATH = `${CASE_PATH}/activity`;
const EVIDENCE_PATH = '/api/norv/alert-occurrences/occ-1/evidence';

const ANSWERS: Record<string, unknown> = {
  [CASE_PATH]: caseDetail(),
  [OCCURRENCES_PATH]: [occurrence()],
  [ACTIVITY_PATH]: [
    {
      id: 'act-1',
      actorId: 'ops@example.org',
      kind: 'note-added',
      occurredAt: '2026-03-01T11:05:00.000Z',
      metadata: { body: 'Vendor paged' },
    },
  ],
  [EVIDENCE_PATH]: occurrenceEvidence(),
};

/** How a faulted path answers: a response, a refused connection, or never. */
type Answer = () => Promise<Response>;

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
const text = (body: string) => new Response(body, { headers: { 'Content-Type': 'application/json' } });

const FAULTS: { fault: string; answer: Answer; reason: RegExp }[] = [
  {
    fault: 'HTTP 502',
    answer: async () =>
      json(
        { success: false, error: { code: 'BAD_GATEWAY', message: 'The monitoring engine did not answer.' } },
        502,
      ),
    reason: /The monitoring engine did not answer\./,
  },
  {
    fault: 'a refused connection',
    answer: () => Promise.reject(new TypeError('Failed to fetch')),
    reason: /Can't reach the Bridge/,
  },
  { fault: 'a malformed JSON body', answer: async () => text('{"success": tr'), reason: /body is not JSON/ },
  { fault: 'an empty body', answer: async () => text(''), reason: /body is not JSON/ },
  {
    fault: 'a null body',
    answer: async () => text('null'),
    reason: /not a \{ success, data, error \} envelope/,
  },
  {
    fault: 'a list of nulls',
    answer: async () => text('[null,null]'),
    reason: /not a \{ success, data, error \} envelope/,
  },
  {
    fault: 'a wrong envelope',
    answer: async () => json({ ok: true, items: [] }),
    reason: /not a \{ success, data, error \} envelope/,
  },
  {
    fault: 'a success without the list',
    answer: async () => json({ success: true }),
    reason: /answered without the/,
  },
  {
    fault: 'a list of unreadable records',
    answer: async () => json({ success: true, data: [null, null] }),
    reason: /None of the 2 .* could be read/,
  },
];

const bridge = { faults: {} as Record<string, Answer>, reads: [] as string[] };
const never: Answer = () => new Promise<Response>(() => {});

beforeEach(() => {
  bridge.faults = {};
  bridge.reads = [];
  vi.stubGlobal('ResizeObserver', NoResizeObserver);
  vi.stubGlobal('fetch', async (input: RequestInfo | URL) => {
    const path = new URL(String(input)).pathname;
    bridge.reads.push(path);
    const fault = bridge.faults[path];
    if (fault) return fault();
    if (path in ANSWERS) return json({ success: true, data: ANSWERS[path] });
    return json({ success: false, error: { code: 'NOT_FOUND', message: `no route for ${path}` } }, 404);
  });
});

afterEach(async () => {
  // Keeps the act() warnings of late answers out of the log.
  await act(async () => {});
  vi.unstubAllGlobals();
});

/** Opens the case and waits for its header. */
async function openCase() {
  render(<AlertWorkspaceScreen />);
  await screen.findByRole('heading', { name: 'Potassium value out of range' }, { timeout: 5000 });
}

const tab = (name: RegExp) => screen.getByRole('tab', { name });
const EMPTY_CLAIMS = ['Occurrences (0)', 'No data', 'No activity recorded for this Alert yet.'];

function failedState(title: string): HTMLElement {
  const state = screen.getByRole('heading', { name: title }).closest('[role="alert"]');
  expect(state, `"${title}" is drawn as an alert`).not.toBeNull();
  return state as HTMLElement;
}

const LISTS = [
  {
    list: 'occurrences',
    path: OCCURRENCES_PATH,
    tab: /^Occurrences/,
    title: 'Occurrences unavailable',
    shows: 'C1',
  },
  {
    list: 'activity',
    path: ACTIVITY_PATH,
    tab: /^Activity/,
    title: 'Activity unavailable',
    shows: 'note added',
  },
];

describe("a case's list whose read failed", () => {
  it.each(LISTS.flatMap((list) => FAULTS.map((fault) => ({ ...list, ...fault }))))(
    'shows the $list tab as unavailable on $fault, claims nothing, and reads it again on Retry',
    async ({ path, tab: name, title, shows, answer, reason }) => {
      bridge.faults[path] = answer;
      await openCase();
      fireEvent.click(tab(name));

      const state = await waitFor(() => failedState(title), { timeout: 5000 });
      expect(state).toHaveTextContent(reason);
      expect(tab(/^Occurrences/).textContent).not.toMatch(/\(0\)/);
      for (const claim of EMPTY_CLAIMS) expect(screen.queryAllByText(claim)).toEqual([]);

      delete bridge.faults[path];
      const readsBefore = bridge.reads.length;
      fireEvent.click(within(state).getByRole('button', { name: 'Retry' }));
      expect(await screen.findByText(shows, {}, { timeout: 5000 })).toBeVisible();
      expect(screen.queryByRole('heading', { name: title })).toBeNull();
      // Retry reads that list alone.
      expect(bridge.reads.slice(readsBefore)).toEqual([path]);
    },
  );

  it('keeps the occurrences shown when a reload fails, says since when, and Retry clears it', async () => {
    await openCase();
    fireEvent.click(tab(/^Occurrences/));
    await screen.findByText('C1', {}, { timeout: 5000 });

    // Choosing an occurrence reads the case and its lists again.
    bridge.faults[OCCURRENCES_PATH] = FAULTS[0]!.answer;
    fireEvent.click(screen.getByText('C1'));
    await screen.findByText('HL7 message', {}, { timeout: 5000 });
    fireEvent.click(tab(/^Occurrences \(1\)$/));
    const notice = await screen.findByText(/^Refresh failed — showing occurrences from \d\d:\d\d:\d\d$/);
    const status = notice.closest('[role="status"]') as HTMLElement;
    expect(status).toHaveTextContent('The monitoring engine did not answer.');
    expect(screen.getByText('C1')).toBeVisible();

    delete bridge.faults[OCCURRENCES_PATH];
    fireEvent.click(within(status).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(screen.queryByText(/^Refresh failed/)).toBeNull(), { timeout: 5000 });
    expect(screen.getByText('C1')).toBeVisible();
  });
});

describe('a case read that never answers', () => {
  it.each([
    { read: 'occurrences', path: OCCURRENCES_PATH, tab: /^Occurrences/, loading: 'Loading occurrences…' },
    { read: 'activity', path: ACTIVITY_PATH, tab: /^Activity/, loading: 'Loading activity…' },
    { read: 'evidence', path: EVIDENCE_PATH, tab: /^Evidence/, loading: 'Loading evidence…' },
  ])('holds back only the $read, which shows its loading state', async ({ path, tab: name, loading }) => {
    bridge.faults[path] = never;
    await openCase();

    // Every other part of the case is shown as read.
    const others = {
      [EVIDENCE_PATH]: { tab: /^Evidence/, shows: 'HL7 message' },
      [OCCURRENCES_PATH]: { tab: /^Occurrences/, shows: 'C1' },
      [ACTIVITY_PATH]: { tab: /^Activity/, shows: 'note added' },
    };
    for (const [otherPath, other] of Object.entries(others)) {
      if (otherPath === path) continue;
      fireEvent.click(tab(other.tab));
      expect(await screen.findByText(other.shows, {}, { timeout: 5000 })).toBeVisible();
    }

    fireEvent.click(tab(name));
    expect(screen.getByRole('status')).toHaveTextContent(loading);
    expect(tab(/^Occurrences/).textContent).not.toMatch(/\(0\)/);
    for (const claim of [
      ...EMPTY_CLAIMS,
      'Evidence was not retained for this historical occurrence.',
      'Loading Alert…',
    ]) {
      expect(screen.queryAllByText(claim)).toEqual([]);
    }
  });
});

describe('a case read that answers without the case', () => {
  it.each([
    ['a success without data', { success: true }],
    ['a success whose data is null', { success: true, data: null }],
  ])('on %s is a failed read with the reason and Retry, not "Alert not found"', async (_name, body) => {
    bridge.faults[CASE_PATH] = async () => json(body);
    render(<AlertWorkspaceScreen />);

    const state = await waitFor(() => failedState('Alert unavailable'), { timeout: 5000 });
    expect(state).toHaveTextContent('The Bridge answered without the Alert.');
    expect(screen.queryByText('Alert not found')).toBeNull();

    delete bridge.faults[CASE_PATH];
    fireEvent.click(within(state).getByRole('button', { name: 'Retry' }));
    expect(
      await screen.findByRole('heading', { name: 'Potassium value out of range' }, { timeout: 5000 }),
    ).toBeVisible();
  });

  it('says "Alert not found" when the Bridge says there is no such case', async () => {
    bridge.faults[CASE_PATH] = async () =>
      json({ success: false, error: { code: 'NOT_FOUND', message: 'No such Alert' } }, 404);
    render(<AlertWorkspaceScreen />);
    expect(await screen.findByText('Alert not found', {}, { timeout: 5000 })).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Retry' })).toBeNull();
  });
});
