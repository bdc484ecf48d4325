import { type z, type ZodTypeAny } from 'zod';
import { parseAnswerBody } from './answer-body';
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
import { withinReadTimeLimit } from './read-time-limit';

const JSON_HEADERS = { 'Content-Type': 'application/json' };

/**
 * A read the operator asked for (a query run, a search) waits for its answer however long
 * it takes: the screen says when it is slow and lets the operator cancel through `signal`.
 */
export interface OperatorReadOptions {
  operatorStarted: true;
  signal?: AbortSignal;
}

async function send(
  path: string,
  init: RequestInit | undefined,
  schema: ZodTypeAny | undefined,
): Promise<BridgeEnvelope<unknown>> {
  let response: Response;
  let bytes: AnswerBytes;
  try {
    const base = await resolveBridgeBase();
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
  const parsed = await parseAnswerBody(bytes);
  if (parsed === 'lost') return networkErr();
  // The status says whether a refusal or a success came back unreadable.
  if (parsed === 'not-json') return malformedErr(`HTTP ${response.status} body is not JSON`);
  return schema ? toApiResponse(parsed.body, schema) : toApiResponse(parsed.body);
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
