import { resolveBridgeBase } from './bridge-connection';
import { unansweredErr } from './bridge-link';
import { readNdjson } from './ndjson';

/**
 * Why a streamed Bridge answer stopped: the request never got an answer
 * ("network"), or got none the page can read from a Bridge that answers its probe
 * ("refused"), the Bridge answered an error status ("status"), the body broke
 * off part way ("interrupted"), a line was not JSON ("malformed"), or the
 * caller aborted it ("aborted").
 */
export type BridgeStreamFailure = 'network' | 'refused' | 'status' | 'interrupted' | 'malformed' | 'aborted';

export class BridgeStreamError extends Error {
  readonly kind: BridgeStreamFailure;
  /** The HTTP status of a "status" failure. */
  readonly status?: number;
  /** The code and message of the error envelope the Bridge sent with an error status. */
  readonly envelopeError?: { code: string; message: string };

  constructor(
    kind: BridgeStreamFailure,
    message: string,
    details: { status?: number; envelopeError?: { code: string; message: string }; cause?: unknown } = {},
  ) {
    super(message, details.cause === undefined ? undefined : { cause: details.cause });
    this.name = 'BridgeStreamError';
    this.kind = kind;
    if (details.status !== undefined) this.status = details.status;
    if (details.envelopeError) this.envelopeError = details.envelopeError;
  }
}

function isAbort(error: unknown, signal: AbortSignal | undefined): boolean {
  return (
    signal?.aborted === true ||
    (typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError')
  );
}

function envelopeErrorOf(text: string): { code: string; message: string } | undefined {
  try {
    const body: unknown = JSON.parse(text);
    if (typeof body !== 'object' || body === null) return undefined;
    const error = (body as { error?: unknown }).error;
    if (typeof error !== 'object' || error === null) return undefined;
    const { code, message } = error as { code?: unknown; message?: unknown };
    if (typeof message !== 'string' || message.trim() === '') return undefined;
    return { code: typeof code === 'string' ? code : 'UNKNOWN_ERROR', message };
  } catch {
    return undefined;
  }
}

async function* streamFrom(path: string, init: RequestInit, signal: AbortSignal | undefined) {
  let response: Response;
  try {
    const base = await resolveBridgeBase();
    response = await fetch(base + path, signal ? { ...init, signal } : init);
  } catch (error) {
    if (isAbort(error, signal))
      throw new BridgeStreamError('aborted', 'The request was cancelled', { cause: error });
    const unanswered = (await unansweredErr()).error;
    const kind = unanswered?.code === 'REQUEST_REFUSED' ? 'refused' : 'network';
    throw new BridgeStreamError(kind, unanswered?.message ?? "Can't reach the Bridge", { cause: error });
  }
  if (!response.ok) {
    const text = await response.text().catch(() => '');
    const envelopeError = envelopeErrorOf(text);
    throw new BridgeStreamError(
      'status',
      envelopeError?.message ?? `The Bridge answered HTTP ${response.status}.`,
      {
        status: response.status,
        ...(envelopeError ? { envelopeError } : {}),
      },
    );
  }
  try {
    yield* readNdjson(response.body, () => response.text());
  } catch (error) {
    if (isAbort(error, signal))
      throw new BridgeStreamError('aborted', 'The request was cancelled', { cause: error });
    if (error instanceof SyntaxError) {
      throw new BridgeStreamError('malformed', 'A streamed line is not JSON', { cause: error });
    }
    throw new BridgeStreamError('interrupted', 'The stream broke off', { cause: error });
  }
}

/**
 * Streams the NDJSON answer of a GET, one parsed object per line. Rejects with
 * a `BridgeStreamError` when there is no answer, the answer is an error status,
 * a line is not JSON, or the signal aborts the request.
 */
export function getStream(path: string, signal?: AbortSignal): AsyncGenerator<unknown, void, undefined> {
  return streamFrom(path, {}, signal);
}

/** Streams the NDJSON answer of a POST with a JSON body, as `getStream` does. */
export function postStream(
  path: string,
  body: unknown,
  signal?: AbortSignal,
): AsyncGenerator<unknown, void, undefined> {
  return streamFrom(
    path,
    { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) },
    signal,
  );
}
