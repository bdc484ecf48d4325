import { hostedFetch, type TextBound } from '@/client-core';

export const HELP_FEEDBACK_MIN_MESSAGE_LENGTH = 10;

export type FeedbackCategory = 'bug' | 'feature' | 'question' | 'other';

export interface FeedbackDiagnostics {
  appName: string;
  appVersion?: string;
  os?: string;
  route: string;
}

export interface FeedbackReport {
  category: FeedbackCategory;
  message: string;
  email?: string;
  app: string;
  appVersion: string;
  os: string;
  route: string;
  installId: string;
  diagnostics: { includeScreenshot: boolean; includeLogs: boolean };
}

/** What the dialog hands to its submit handler; the install id is added on sending. */
export type FeedbackDraft = Omit<FeedbackReport, 'installId'>;

export type FeedbackResult = { ok: true; issueUrl: string } | { ok: false; error: string };

export interface SubmitFeedbackOptions {
  installId: string;
  baseUrl?: string;
  apiKey?: string;
  fetchImpl?: (input: string, init?: RequestInit) => Promise<Response>;
}

export const FEEDBACK_NOT_CONFIGURED = "Feedback isn't configured for this build. Please email us instead.";
export const FEEDBACK_UNREACHABLE =
  "Couldn't reach the feedback service. Check your connection and try again.";
export const FEEDBACK_RATE_LIMITED = 'Too many submissions. Please try again later.';
export const FEEDBACK_FAILED = "Couldn't submit feedback. Please try again later.";
export const FEEDBACK_REFUSED =
  'The feedback service turned the report away without an answer. Please try again later, or email us instead.';

/** The report travels in one body, which the feedback service takes up to 64 KiB of. */
export const FEEDBACK_MESSAGE_BOUND: TextBound = { carrier: 'body', what: 'Messages', to: 'send it' };
export const FEEDBACK_EMAIL_BOUND: TextBound = { carrier: 'email', what: 'E-mail addresses', to: 'send' };

/** Orders the members as the feedback service expects them and leaves out an empty e-mail. */
export function buildFeedbackReport(draft: FeedbackDraft, installId: string): FeedbackReport {
  const report: FeedbackReport = {
    category: draft.category,
    message: draft.message,
    ...(draft.email ? { email: draft.email } : {}),
    app: draft.app,
    appVersion: draft.appVersion,
    os: draft.os,
    route: draft.route,
    installId,
    diagnostics: draft.diagnostics,
  };
  return report;
}

/** Sends a report to the hosted function that turns it into a tracked issue. */
export async function submitFeedback(
  report: FeedbackReport,
  options: SubmitFeedbackOptions,
): Promise<FeedbackResult> {
  const baseUrl = options.baseUrl ?? process.env.NEXT_PUBLIC_SUPABASE_URL;
  if (!baseUrl) return { ok: false, error: FEEDBACK_NOT_CONFIGURED };
  const apiKey = options.apiKey ?? process.env.NEXT_PUBLIC_SUPABASE_PUBLISHABLE_KEY;
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (apiKey) {
    headers.apikey = apiKey;
    headers.Authorization = `Bearer ${apiKey}`;
  }
  const send = options.fetchImpl ?? hostedFetch;
  const address = `${baseUrl.replace(/\/$/, '')}/functions/v1/issue-forward`;
  let response: Response;
  try {
    response = await send(address, { method: 'POST', headers, body: JSON.stringify(report) });
  } catch {
    return {
      ok: false,
      error: (await answersAtAll(send, address)) ? FEEDBACK_REFUSED : FEEDBACK_UNREACHABLE,
    };
  }
  if (response.status === 429) return { ok: false, error: FEEDBACK_RATE_LIMITED };
  if (response.status < 200 || response.status > 299) return { ok: false, error: FEEDBACK_FAILED };
  let body: unknown = null;
  try {
    body = await response.json();
  } catch {
    body = null;
  }
  const issueUrl =
    typeof body === 'object' && body !== null ? (body as { issueUrl?: unknown }).issueUrl : undefined;
  return typeof issueUrl === 'string' ? { ok: true, issueUrl } : { ok: false, error: FEEDBACK_FAILED };
}

/**
 * Whether the service answers a plain request at all. A report that got no answer the page
 * can read was refused by a service that is there (a body it would not take, say) or never
 * reached one; only the second is a matter of the connection. The opaque answer of a
 * no-cors request says enough: it resolves whenever the server answered anything.
 */
async function answersAtAll(send: NonNullable<SubmitFeedbackOptions['fetchImpl']>, address: string) {
  try {
    await send(address, { method: 'GET', mode: 'no-cors', cache: 'no-store' });
    return true;
  } catch {
    return false;
  }
}

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1']);

/** An issue address worth offering as a link: a well-formed https address, or http on loopback. */
export function safeIssueUrl(issueUrl: string | undefined): string | null {
  if (!issueUrl) return null;
  try {
    const url = new URL(issueUrl);
    // Plain http only to this machine, as the shell's opener allows it (a local feedback service).
    const isLoopbackHttp = url.protocol === 'http:' && LOOPBACK_HOSTS.has(url.hostname);
    return url.protocol === 'https:' || isLoopbackHttp ? issueUrl : null;
  } catch {
    return null;
  }
}
