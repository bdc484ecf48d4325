import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useNorvStore } from '@/client-core';
import { AlertQueueScreen, AlertWorkspaceScreen, SilencesScreen } from '@/alerts';
import { HelpFeedbackModal } from '@/frame';
import { ReviewQueueScreen, TraceExplorerScreen } from '@/investigation';
import { ReportScheduler, SourcesPage } from '@/monitoring';
import { caseDetail, NoResizeObserver, occurrence, occurrenceEvidence, reviewItem } from '@/test-support';

// Every field whose text is sent takes only what can be sent: a text longer than its bound
// is kept in the field, which says so, and no request carries it.

vi.setConfig({ testTimeout: 20_000 });
vi.mock('next/navigation', () => ({
  usePathname: () => '/',
  useRouter: () => ({ push: vi.fn(), replace: vi.fn(), back: vi.fn() }),
  useSearchParams: () => new URLSearchParams('alertId=case-1'),
}));

/** Every request and submit-handler call, with its address decoded and its body. */
let sent: string[] = [];

const ANSWERS: Record<string, unknown> = {
  '/api/norv/silences': [],
  '/api/norv/healing/queue': [reviewItem('rule-202', '2026-01-01T10:00:00Z')],
  '/api/norv/alerts/case-1': caseDetail(),
  '/api/norv/alerts/case-1/occurrences': [occurrence()],
  '/api/norv/alerts/case-1/activity': [],
  '/api/norv/alert-occurrences/occ-1/evidence': occurrenceEvidence(),
  '/api/norv/sources': [
    {
      name: 'adt-feed',
      sourceType: 'mllp',
      interfaceId: 'epic-adt',
      interfaceIdIsPrefix: false,
      isRunning: true,
      isHealthy: true,
      messagesReceived: 1200,
      errorCount: 3,
      consecutiveFailures: 0,
    },
  ],
  '/api/norv/sources/config': [{ name: 'adt-feed', type: 'mllp', validationMode: 'strict' }],
  '/api/norv/alerts': [],
  '/api/norv/interfaces': [],
  '/api/norv/alerts/workbench': { items: [], total: 0 },
  '/api/norv/workspaces/local/alert-views': [],
};

beforeEach(() => {
  sent = [];
  vi.stubGlobal('ResizeObserver', NoResizeObserver);
  vi.stubGlobal('fetch', async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    sent.push(`${init?.method ?? 'GET'} ${decodeURIComponent(url.href)} ${String(init?.body ?? '')}`);
    const data = ANSWERS[url.pathname];
    const body = data === undefined ? { success: true } : { success: true, data };
    return new Response(JSON.stringify(body), { headers: { 'Content-Type': 'application/json' } });
  });
  useNorvStore.setState({ interfaces: [], searchQuery: '' });
  window.localStorage.clear();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const handler =
  (name: string) =>
  (...args: unknown[]) => {
    sent.push(`${name} ${JSON.stringify(args)}`);
  };

const typeInto = (field: HTMLElement, text: string) => fireEvent.change(field, { target: { value: text } });

interface FieldCase {
  field: string;
  /** What is typed: longer than the field's bound. */
  text: string;
  /** The start of what the field says. */
  note: string;
  /** Renders the screen and finds the field. */
  open: () => Promise<HTMLElement>;
  /** Fills the rest of the form and tries every way the screen sends the text. */
  send: (field: HTMLElement) => Promise<void>;
}

const pressEnter = (field: HTMLElement) => void fireEvent.keyDown(field, { key: 'Enter' });
const submitForm = (field: HTMLElement) => void fireEvent.submit(field.closest('form')!);
const clickButton = (name: string | RegExp) => void fireEvent.click(screen.getByRole('button', { name }));

async function renderAndFind(element: ReactElement, name: string | RegExp): Promise<HTMLElement> {
  render(element);
  return screen.findByRole('textbox', { name });
}

const FIELDS: FieldCase[] = [
  {
    field: 'a silence window name (a path segment)',
    text: 'é'.repeat(3_000),
    note: 'Window names are limited to 500 characters. This one has 3,000 and is not sent',
    open: async () => {
      render(<SilencesScreen />);
      await screen.findByText(/No silence windows/);
      return screen.getByRole('textbox', { name: 'Window name' });
    },
    send: async (field) => {
      submitForm(field);
      clickButton('Create window');
    },
  },
  {
    field: 'a silence window reason (a body)',
    text: 'maintenance '.repeat(900),
    note: 'Reasons are limited to 10,000 characters. This one has 10,799',
    open: async () => {
      render(<SilencesScreen />);
      await screen.findByText(/No silence windows/);
      typeInto(screen.getByRole('textbox', { name: 'Window name' }), 'Night patch');
      return screen.getByRole('textbox', { name: 'Reason' });
    },
    send: async (field) => submitForm(field),
  },
  {
    field: 'a trace search (a query value)',
    text: 'MSH|'.repeat(5_000),
    note: 'Trace searches are limited to 500 characters. This one has 20,000 and is not sent',
    open: () => renderAndFind(<TraceExplorerScreen />, 'MRN'),
    send: async (field) => {
      pressEnter(field);
      clickButton('Search');
    },
  },
  {
    field: 'a feedback message (a body of 64 KiB)',
    text: 'The dock forgets its tab. '.repeat(2_700),
    note: 'Messages are limited to 10,000 characters. This one has 70,199',
    open: () =>
      renderAndFind(
        <HelpFeedbackModal
          open
          onOpenChange={() => undefined}
          diagnostics={{ appName: 'Norv', route: '/alerts' }}
          onSubmit={handler('submit feedback')}
        />,
        /Message/,
      ),
    send: async (field) => submitForm(field),
  },
  {
    field: 'a feedback e-mail address',
    text: `${'a'.repeat(250)}@clinic.example`,
    note: 'E-mail addresses are limited to 254 characters. This one has 265',
    open: async () => {
      const field = await renderAndFind(
        <HelpFeedbackModal
          open
          onOpenChange={() => undefined}
          diagnostics={{ appName: 'Norv', route: '/alerts' }}
          onSubmit={handler('submit feedback')}
        />,
        /Email/,
      );
      typeInto(screen.getByRole('textbox', { name: /Message/ }), 'The dock forgets its tab');
      return field;
    },
    send: async (field) => submitForm(field),
  },
  {
    field: "a case's note (a body)",
    text: 'Vendor paged. '.repeat(800),
    note: 'Notes are limited to 10,000 characters. This one has 11,199',
    open: async () => {
      render(<AlertWorkspaceScreen />);
      fireEvent.click(await screen.findByRole('button', { name: 'Add note' }));
      return within(await screen.findByRole('dialog', { name: 'Add note' })).getByRole('textbox');
    },
    send: async (field) => {
      fireEvent.keyDown(field, { key: 'Enter', ctrlKey: true });
      submitForm(field);
    },
  },
  {
    field: 'a reason for rejecting a rule (a body)',
    text: 'Drops a valid identifier. '.repeat(400),
    note: 'Reasons are limited to 10,000 characters. This one has 10,399',
    open: async () => {
      render(<ReviewQueueScreen />);
      fireEvent.click(await screen.findByTestId('reject-rule-202'));
      return within(screen.getByRole('dialog', { name: 'Reject this rule' })).getByRole('textbox');
    },
    send: async () => clickButton('Reject'),
  },
  {
    field: 'a report schedule name (a body)',
    text: 'Weekly '.repeat(1_500),
    note: 'Schedule names are limited to 10,000 characters. This one has 10,500',
    open: async () => {
      render(<ReportScheduler />);
      fireEvent.click(await screen.findByRole('button', { name: 'New Schedule' }));
      return screen.getByRole('textbox', { name: 'Name' });
    },
    send: async () => clickButton('Create Schedule'),
  },
  {
    field: 'report recipients (a body)',
    text: 'oncall@clinic.example, '.repeat(500),
    note: 'Recipient lists are limited to 10,000 characters. This one has 11,500',
    open: async () => {
      render(<ReportScheduler />);
      fireEvent.click(await screen.findByRole('button', { name: 'New Schedule' }));
      typeInto(screen.getByRole('textbox', { name: 'Name' }), 'Weekly');
      return screen.getByRole('textbox', { name: /Recipients/ });
    },
    send: async () => clickButton('Create Schedule'),
  },
  {
    field: "a source's monitoring setting (a body)",
    text: 'epic'.repeat(2_600),
    note: 'Values are limited to 10,000 characters. This one has 10,400',
    open: async () => {
      render(<SourcesPage />);
      fireEvent.click((await screen.findAllByRole('button', { name: 'Configure' }))[0]!);
      return within(await screen.findByRole('dialog')).getByRole('textbox', { name: 'Vendor profile' });
    },
    send: async () => clickButton('Save and apply'),
  },
  {
    field: 'a saved view name (a body)',
    text: 'Night shift '.repeat(900),
    note: 'View names are limited to 10,000 characters. This one has 10,799',
    open: async () => {
      render(<AlertQueueScreen />);
      fireEvent.click(await screen.findByRole('button', { name: 'Save view' }));
      return screen.findByRole('textbox', { name: 'View name' });
    },
    send: async () => clickButton('Save as new'),
  },
];

describe('a text longer than its field can send', () => {
  it.each(FIELDS)('is kept in $field, which says so, and is never sent', async (entry) => {
    const field = await entry.open();
    typeInto(field, entry.text);
    await act(() => entry.send(field));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));

    expect(field).toHaveValue(entry.text);
    expect(field).toHaveAttribute('aria-invalid', 'true');
    const note = document.getElementById(field.getAttribute('aria-describedby')?.split(' ').at(-1) ?? '');
    expect(note?.textContent).toContain(entry.note);
    const carried = sent.filter(
      (request) => request.includes(entry.text.trim()) || !request.startsWith('GET'),
    );
    expect(carried).toEqual([]);
  });

  it('keeps no long trace search among the recent ones, and drops one stored before', async () => {
    window.localStorage.setItem(
      'norv:traces:recent',
      JSON.stringify([
        { field: 'patientId', value: 'x'.repeat(20_000) },
        { field: 'patientId', value: '123456' },
      ]),
    );
    render(<TraceExplorerScreen />);
    await waitFor(() => expect(screen.getByRole('button', { name: 'MRN 123456' })).toBeInTheDocument());
    expect(screen.queryByText(/x{501}/)).toBeNull();
  });
});
