import { z, type ZodTypeAny } from 'zod';

export interface EnvelopeError {
  code: string;
  message: string;
}

export interface BridgeEnvelope<T = unknown> {
  success: boolean;
  data?: T;
  error?: EnvelopeError;
}

export const NETWORK_ERROR_MESSAGE = "Can't reach the Bridge";
export const NO_ANSWER_MESSAGE = 'The Bridge did not answer';

export const CANCELLED_MESSAGE = 'The request was cancelled';

export type MalformedReason =
  | `HTTP ${number} body is not JSON`
  | 'body is not a { success, data, error } envelope'
  | 'payload does not match the expected shape';

// Members beyond these are ignored; "error" may be absent but not null, while
// "data" may be null.
const envelopeSchema = z.object({
  success: z.boolean(),
  data: z.unknown().optional(),
  error: z.object({ message: z.string(), code: z.string().optional() }).optional(),
});

function hasOwn(value: object, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(value, key);
}

export function networkErr<T = never>(): BridgeEnvelope<T> {
  return { success: false, error: { code: 'NETWORK_ERROR', message: NETWORK_ERROR_MESSAGE } };
}

/** A read that had no answer within the time limit, though the Bridge took the request. */
export function noAnswerErr<T = never>(): BridgeEnvelope<T> {
  return { success: false, error: { code: 'TIMEOUT_ERROR', message: NO_ANSWER_MESSAGE } };
}

/** A request its caller aborted; the caller has moved on and shows nothing of it. */
export function cancelledErr<T = never>(): BridgeEnvelope<T> {
  return { success: false, error: { code: 'CANCELLED', message: CANCELLED_MESSAGE } };
}

export function malformedErr<T = never>(reason: MalformedReason): BridgeEnvelope<T> {
  return {
    success: false,
    error: { code: 'MALFORMED_RESPONSE', message: `The Bridge returned an unexpected response (${reason})` },
  };
}

/**
 * Validates a parsed body as the response envelope and, when a schema is given,
 * its payload. The payload is handed on as received.
 */
export function toApiResponse<S extends ZodTypeAny>(body: unknown, schema: S): BridgeEnvelope<z.input<S>>;
export function toApiResponse(body: unknown): BridgeEnvelope<unknown>;
export function toApiResponse(body: unknown, schema?: ZodTypeAny): BridgeEnvelope<unknown> {
  const parsed = envelopeSchema.safeParse(body);
  if (!parsed.success || typeof body !== 'object' || body === null) {
    return malformedErr('body is not a { success, data, error } envelope');
  }
  // zod treats an explicit undefined like an absent member; JSON cannot carry
  // undefined, so only a present null needs the extra check.
  if (hasOwn(body, 'error') && parsed.data.error === undefined) {
    return malformedErr('body is not a { success, data, error } envelope');
  }
  const { success, data, error } = parsed.data;
  if (schema && success && data !== null && data !== undefined && !schema.safeParse(data).success) {
    return malformedErr('payload does not match the expected shape');
  }
  const envelope: BridgeEnvelope<unknown> = { success };
  if (data !== null && data !== undefined) envelope.data = data;
  if (error) envelope.error = { code: error.code ?? 'UNKNOWN_ERROR', message: error.message };
  return envelope;
}

export function createBridgeEnvelope() {
  return { networkErr, malformedErr, toApiResponse };
}

export function engineGap<T = never>(label: string): Promise<BridgeEnvelope<T>> {
  return Promise.resolve({
    success: false,
    error: { code: 'ENGINE_GAP', message: `${label} has no Bridge endpoint yet` },
  });
}

/**
 * Checks the payload of an envelope whose function hands the Bridge's data on
 * as sent, for the screen that reads it. A payload of another shape becomes the
 * "MALFORMED_RESPONSE" envelope.
 */
export function withPayloadSchema<S extends ZodTypeAny>(
  envelope: BridgeEnvelope<unknown>,
  schema: S,
): BridgeEnvelope<z.output<S>> {
  if (!envelope.success || envelope.data === undefined) {
    return envelope.error
      ? { success: envelope.success, error: envelope.error }
      : { success: envelope.success };
  }
  const parsed = schema.safeParse(envelope.data);
  return parsed.success
    ? { success: true, data: parsed.data }
    : malformedErr('payload does not match the expected shape');
}
