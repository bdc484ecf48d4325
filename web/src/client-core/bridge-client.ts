import { type z, type ZodTypeAny } from 'zod';
import { parseAnswerBody, type ParsedAnswer } from './answer-body';
import { readAnswerBytes, type AnswerBytes } from './answer-bytes';
import { resolveBridgeBase } from './bridge-connection';
import {
  cancelledErr,
  malformedErr,
  networkErr,
  toApiResponse,
  type BridgeEnvelope,
} from './bridge-envelope';
import { unansweredErr } from './bridge-link';
import { largeAnswerWorker } from './large-answer-worker-link';
import { withinReadTimeLimit } from './read-time-limit';

const JSON_HEADERS = { 'Content-Type': 'application/json' };

// The worker that reads the Bridge's answers starts with the page, so that its start
// overlaps the page's own rather than delaying the page's first reads.
if (typeof window !== 'undefined') largeAnswerWorker.start();

/**
 * A read the operator asked for (a query run, a search) waits for its answer however long
 * it takes: the screen says when it is slow and lets the operator cancel through `signal`.
 */
export interface OperatorReadOptions {
  operatorStarted: true;
  signal?: AbortSignal;
}

/** The envelope of an answer's body, by what it held. */
function envelopeOf(
  status: number,
  parsed: ParsedAnswer,
  schema: ZodTypeAny | undefined,
): BridgeEnvelope<unknown> {
  if (parsed === 'lost') return networkErr();
  // The status says whether a refusal or a success came back unreadable.
  if (parsed === 'not-json') return malformedErr(`HTTP ${status} body is not JSON`);
  return schema ? toApiResponse(parsed.body, schema) : toApiResponse(parsed.body);
}

/**
 * A read fetched by the large-answer worker, so that the page's thread never takes in an
 * answer's bytes; null where no worker runs, and the page reads it itself.
 */
async function readInWorker(
  url: string,
  signal: AbortSignal | undefined,
  schema: ZodTypeAny | undefined,
): Promise<BridgeEnvelope<unknown> | null> {
  if (!largeAnswerWorker.start()) return null;
  const fetched = await largeAnswerWorker.get(url, signal);
  if (fetched === null) return null;
  if (fetched === 'cancelled') return cancelledErr();
  if (fetched === 'unanswered') return unansweredErr();
  if (fetched === 'broken') return networkErr();
  if (fetched.parsed === 'none') return { success: true };
  return envelopeOf(fetched.status, fetched.parsed, schema);
}

async function send(
  path: string,
  init: RequestInit | undefined,
  schema: ZodTypeAny | undefined,
): Promise<BridgeEnvelope<unknown>> {
  let base: string;
  try {
    base = await resolveBridgeBase();
  } catch {
    return init?.signal?.aborted ? cancelledErr() : unansweredErr();
  }
  // Reads go to the worker; a write is sent from the page, and its answer read here piece by
  // piece (and parsed in the worker when large).
  if (init?.method === undefined) {
    const read = await readInWorker(base + path, init?.signal ?? undefined, schema);
    if (read) return read;
  }
  let response: Response;
  let bytes: AnswerBytes;
  try {
    response = init ? await fetch(base + path, init) : await fetch(base + path);
  } catch {
    return init?.signal?.aborted ? cancelledErr() : unansweredErr();
  }
  if (response.status === 204) return { success: true };
  try {
    bytes = await readAnswerBytes(response);
  } catch {
    // An answer that broke off part way.
    return init?.signal?.aborted ? cancelledErr() : networkErr();
  }
  return envelopeOf(response.status, await parseAnswerBody(bytes), schema);
}

// The overloads narrow the payload type to what the given schema accepted.
export function get<S extends ZodTypeAny>(
  path: string,
  schema: S,
  options?: OperatorReadOptions,
): Promise<BridgeEnvelope<z.input<S>>>;
export function get(
  path: string,
  schema?: undefined,
  options?: OperatorReadOptions,
): Promise<BridgeEnvelope<unknown>>;
export function get(
  path: string,
  schema?: ZodTypeAny,
  options?: OperatorReadOptions,
): Promise<BridgeEnvelope<unknown>> {
  // A read the operator started is theirs to give up, so its answer is never thrown away.
  if (options?.operatorStarted) return send(path, options.signal ? { signal: options.signal } : {}, schema);
  // The screens' own reads are given up after the time limit; writes are not: a write may
  // still land after it, and the operator must not be told it failed.
  return withinReadTimeLimit((signal) => send(path, { signal }, schema));
}

export function post<S extends ZodTypeAny>(
  path: string,
  body: unknown,
  schema: S,
): Promise<BridgeEnvelope<z.input<S>>>;
export function post(path: string, body: unknown): Promise<BridgeEnvelope<unknown>>;
export function post(path: string, body: unknown, schema?: ZodTypeAny): Promise<BridgeEnvelope<unknown>> {
  return send(path, { method: 'POST', headers: JSON_HEADERS, body: JSON.stringify(body) }, schema);
}

export function put<S extends ZodTypeAny>(
  path: string,
  body: unknown,
  schema: S,
): Promise<BridgeEnvelope<z.input<S>>>;
export function put(path: string, body: unknown): Promise<BridgeEnvelope<unknown>>;
export function put(path: string, body: unknown, schema?: ZodTypeAny): Promise<BridgeEnvelope<unknown>> {
  return send(path, { method: 'PUT', headers: JSON_HEADERS, body: JSON.stringify(body) }, schema);
}

export function del<S extends ZodTypeAny>(path: string, schema: S): Promise<BridgeEnvelope<z.input<S>>>;
export function del(path: string): Promise<BridgeEnvelope<unknown>>;
export function del(path: string, schema?: ZodTypeAny): Promise<BridgeEnvelope<unknown>> {
  return send(path, { method: 'DELETE' }, schema);
}

/**
 * The answer body as text, for a caller that checks a large answer itself (in slices,
 * or against the last one); null when the Bridge cannot be reached or the signal aborts.
 */
export async function getText(path: string, signal?: AbortSignal): Promise<string | null> {
  try {
    const base = await resolveBridgeBase();
    const response = await fetch(base + path, signal ? { signal } : undefined);
    return await response.text();
  } catch {
    return null;
  }
}

/** The answer body as a blob, whatever the status; rejects when the request fails. */
export async function getBlob(path: string): Promise<Blob> {
  const base = await resolveBridgeBase();
  const response = await fetch(base + path);
  return response.blob();
}
