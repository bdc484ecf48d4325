import type { ZodTypeAny } from 'zod';
import { resolveBridgeBase } from './bridge-connection';
import { networkErr, toApiResponse, type BridgeEnvelope } from './bridge-envelope';
import { unansweredErr } from './bridge-link';
import { withinReadTimeLimit } from './read-time-limit';

export type FetchFunction = (input: string, init: RequestInit) => Promise<Response>;

export interface BridgeRequesterOptions {
  resolveBridgeBase?: () => Promise<string>;
  fetch?: FetchFunction;
}

export interface BridgeRequest {
  method: 'GET' | 'POST' | 'PUT' | 'DELETE';
  path: string;
  body?: unknown;
  headers?: Record<string, string>;
  schema?: ZodTypeAny;
}

export type BridgeRequester = (request: BridgeRequest) => Promise<BridgeEnvelope<unknown>>;

const defaultFetch: FetchFunction = (input, init) => fetch(input, init);

/**
 * A strict request helper for clients with their own request rules: one
 * trailing "/" of the base is dropped, Content-Type is sent only with a body,
 * and the answer is parsed as JSON whatever its status, so an empty answer
 * (even a 204) is a malformed one. It never rejects.
 */
export function createBridgeRequester(options: BridgeRequesterOptions = {}): BridgeRequester {
  const resolveBase = options.resolveBridgeBase ?? resolveBridgeBase;
  const send = options.fetch ?? defaultFetch;
  const request = async (
    { method, path, body, headers, schema }: BridgeRequest,
    signal?: AbortSignal,
  ): Promise<BridgeEnvelope<unknown>> => {
    let response: Response;
    let text: string;
    try {
      const base = (await resolveBase()).replace(/\/$/, '');
      const init: RequestInit = signal ? { method, signal } : { method };
      if (body !== undefined) {
        init.headers = { 'Content-Type': 'application/json', ...headers };
        init.body = JSON.stringify(body);
      } else if (headers) {
        init.headers = { ...headers };
      }
      response = await send(base + path, init);
    } catch {
      // A read given up at its time limit is answered for by the limit.
      return signal?.aborted ? networkErr() : unansweredErr();
    }
    try {
      text = await response.text();
    } catch {
      // An answer that broke off part way.
      return networkErr();
    }
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return {
        success: false,
        error: {
          code: 'MALFORMED_RESPONSE',
          message: `The Bridge returned an unexpected response (HTTP ${response.status} body is not JSON)`,
        },
      };
    }
    return schema ? toApiResponse(parsed, schema) : toApiResponse(parsed);
  };
  // Reads are given up after the time limit; writes are left to finish.
  return (req) =>
    req.method === 'GET' ? withinReadTimeLimit((signal) => request(req, signal)) : request(req);
}
