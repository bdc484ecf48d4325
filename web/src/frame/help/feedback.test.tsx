import { ExternalOpenerProvider, type ExternalOpener } from '@/design-system';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  FEEDBACK_FAILED,
  FEEDBACK_NOT_CONFIGURED,
  FEEDBACK_RATE_LIMITED,
  FEEDBACK_REFUSED,
  FEEDBACK_UNREACHABLE,
  buildFeedbackReport,
  safeIssueUrl,
  submitFeedback,
  type FeedbackDraft,
  type FeedbackResult,
} from './feedback';
import { HelpFeedbackModal } from './help-feedback-modal';

const draft: FeedbackDraft = {
  category: 'bug',
  message: 'The dock forgets its tab',
  app: 'Norv',
  appVersion: '0.2.0',
  os: 'windows',
  route: '/alerts',
  diagnostics: { includeScreenshot: false, includeLogs: true },
};

const answer = (status: number, body: string) => vi.fn().mockResolvedValue(new Response(body, { status }));

describe('submitFeedback', () => {
  it('posts the report with the key headers to one function address', async () => {
    const fetchImpl = answer(200, JSON.stringify({ issueUrl: 'https://issues.example/1' }));
    const report = buildFeedbackReport(draft, 'install-1');
    const result = await submitFeedback(report, {
      installId: 'install-1',
      baseUrl: 'https://fn.example/',
      apiKey: 'pk',
      fetchImpl,
    });
    expect(result).toEqual({ ok: true, issueUrl: 'https://issues.example/1' });
    const [url, init] = fetchImpl.mock.calls[0]!;
    expect(url).toBe('https://fn.example/functions/v1/issue-forward');
    expect(init.headers).toEqual({
      'Content-Type': 'application/json',
      apikey: 'pk',
      Authorization: 'Bearer pk',
    });
    expect(Object.keys(JSON.parse(init.body))).toEqual([
      'category',
      'message',
      'app',
      'appVersion',
      'os',
      'route',
      'installId',
      'diagnostics',
    ]);
  });

  it.each<[string, () => ReturnType<typeof vi.fn>, FeedbackResult]>([
    [
      'a network failure',
      () => vi.fn().mockRejectedValue(new TypeError('offline')),
      { ok: false, error: FEEDBACK_UNREACHABLE },
    ],
    [
      'a report the service turned away unread while it answers',
      () =>
        vi.fn(async (_url: string, init?: RequestInit) => {
          if (init?.method === 'POST') throw new TypeError('Failed to fetch');
          return new Response(null, { status: 200 });
        }),
      { ok: false, error: FEEDBACK_REFUSED },
    ],
    ['429', () => answer(429, '{}'), { ok: false, error: FEEDBACK_RATE_LIMITED }],
    ['500', () => answer(500, '{}'), { ok: false, error: FEEDBACK_FAILED }],
    ['a body without issueUrl', () => answer(200, '{"id":1}'), { ok: false, error: FEEDBACK_FAILED }],
    ['an unreadable body', () => answer(201, 'not json'), { ok: false, error: FEEDBACK_FAILED }],
  ])('turns %s into its message', async (_, makeFetch, expected) => {
    const result = await submitFeedback(buildFeedbackReport(draft, 'i'), {
      installId: 'i',
      baseUrl: 'https://fn.example',
      fetchImpl: makeFetch(),
    });
    expect(result).toEqual(expected);
  });

  it('sends nothing without a base address and no key headers without a key', async () => {
    vi.stubEnv('NEXT_PUBLIC_SUPABASE_URL', '');
    vi.stubEnv('NEXT_PUBLIC_SUPABASE_PUBLISHABLE_KEY', '');
    const fetchImpl = answer(200, '{"issueUrl":"https://x.example"}');
    const report = buildFeedbackReport(draft, 'i');
    expect(await submitFeedback(report, { installId: 'i', fetchImpl })).toEqual({
      ok: false,
      error: FEEDBACK_NOT_CONFIGURED,
    });
    expect(fetchImpl).not.toHaveBeenCalled();
    await submitFeedback(report, { installId: 'i', baseUrl: 'https://fn.example', fetchImpl });
    expect(fetchImpl.mock.calls[0]![1].headers).toEqual({ 'Content-Type': 'application/json' });
  });

  it.each([
    ['https://issues.example/1', 'https://issues.example/1'],
    ['javascript:alert(1)', null],
    ['http://issues.example/1', null],
    ['http://127.0.0.1:54321/issues/1', 'http://127.0.0.1:54321/issues/1'],
    ['not a url', null],
  ])('offers %j as a link: %j', (url, expected) => {
    expect(safeIssueUrl(url)).toBe(expected);
  });
});

describe('HelpFeedbackModal', () => {
  // jsdom has no layout; the switches and the select only need the observer to exist.
  beforeEach(() => {
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
  });

  const diagnostics = { appName: 'Norv', route: '/alerts' };

  it('enables sending at ten trimmed characters and sends a report without an empty e-mail', async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn().mockResolvedValue({ ok: true, issueUrl: 'https://issues.example/9' });
    render(
      <HelpFeedbackModal open onOpenChange={() => undefined} diagnostics={diagnostics} onSubmit={onSubmit} />,
    );
    expect(screen.getAllByText('unknown')).toHaveLength(2);
    const message = screen.getByPlaceholderText('Describe what happened…');
    const send = screen.getByRole('button', { name: 'Send feedback' });
    await user.type(message, '  123456789  ');
    expect(send).toBeDisabled();
    await user.type(message, '0');
    expect(send).toBeEnabled();
    await user.type(screen.getByRole('textbox', { name: /Email/ }), '   ');
    await user.click(send);
    expect(onSubmit).toHaveBeenCalledWith({
      category: 'bug',
      message: '123456789  0',
      app: 'Norv',
      appVersion: 'unknown',
      os: 'unknown',
      route: '/alerts',
      diagnostics: { includeScreenshot: false, includeLogs: false },
    });
    expect(await screen.findByText('Thanks — we got it')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'View your issue' })).toHaveAttribute(
      'href',
      'https://issues.example/9',
    );
  });

  it.each([
    ['opens it and shows nothing more', { ok: true } as const, null],
    [
      'says a refused host is not opened and offers the link to copy',
      { ok: false, isRefused: true } as const,
      "Norv doesn't open links to issues.example in your browser. Copy the link to open it yourself:",
    ],
    [
      'says the browser did not open and offers the link to copy',
      { ok: false, isRefused: false } as const,
      "Your browser didn't open. Copy the link to open it yourself:",
    ],
  ])('"View your issue" in the shell %s', async (_what, outcome, message) => {
    const user = userEvent.setup();
    const opener = vi.fn<ExternalOpener>().mockResolvedValue(outcome);
    render(
      <ExternalOpenerProvider opener={opener}>
        <HelpFeedbackModal
          open
          onOpenChange={() => undefined}
          diagnostics={diagnostics}
          onSubmit={() => Promise.resolve({ ok: true, issueUrl: 'https://issues.example/9' })}
        />
      </ExternalOpenerProvider>,
    );
    await user.type(screen.getByPlaceholderText('Describe what happened…'), 'The tail froze again');
    await user.click(screen.getByRole('button', { name: 'Send feedback' }));
    await user.click(await screen.findByRole('link', { name: 'View your issue' }));
    expect(opener).toHaveBeenCalledWith('https://issues.example/9');
    if (message === null) {
      expect(screen.queryByRole('button', { name: 'Copy link' })).toBeNull();
    } else {
      expect(await screen.findByText(message)).toBeInTheDocument();
      expect(screen.getByText('https://issues.example/9')).toBeInTheDocument();
      expect(screen.getByRole('button', { name: 'Copy link' })).toBeInTheDocument();
    }
  });

  it('shows the failure, keeps the form and offers to try again', async () => {
    const user = userEvent.setup();
    const onSubmit = vi
      .fn()
      .mockResolvedValueOnce({ ok: false, error: FEEDBACK_RATE_LIMITED })
      .mockRejectedValueOnce(new Error('boom'));
    render(
      <HelpFeedbackModal open onOpenChange={() => undefined} diagnostics={diagnostics} onSubmit={onSubmit} />,
    );
    await user.type(screen.getByPlaceholderText('Describe what happened…'), 'Too many alerts at once');
    await user.click(screen.getByRole('button', { name: 'Send feedback' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(FEEDBACK_RATE_LIMITED);
    expect(screen.getByPlaceholderText('Describe what happened…')).toHaveValue('Too many alerts at once');
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Could not submit feedback. Please try again.',
    );
  });

  it('closes when the submit handler returns no promise, and starts empty when opened again', async () => {
    const user = userEvent.setup();
    const onOpenChange = vi.fn();
    const { rerender } = render(
      <HelpFeedbackModal
        open
        onOpenChange={onOpenChange}
        diagnostics={diagnostics}
        onSubmit={() => undefined}
      />,
    );
    await user.type(screen.getByPlaceholderText('Describe what happened…'), 'Something odd happened');
    await user.click(screen.getByRole('button', { name: 'Send feedback' }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    rerender(
      <HelpFeedbackModal
        open={false}
        onOpenChange={onOpenChange}
        diagnostics={diagnostics}
        onSubmit={() => undefined}
      />,
    );
    rerender(
      <HelpFeedbackModal
        open
        onOpenChange={onOpenChange}
        diagnostics={diagnostics}
        onSubmit={() => undefined}
      />,
    );
    expect(screen.getByPlaceholderText('Describe what happened…')).toHaveValue('');
  });
});
