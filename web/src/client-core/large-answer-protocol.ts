import type { BridgeEnvelope } from './bridge-envelope';
import type { LargeAnswerKind } from './large-answers';

/** What the page asks of the large-answer worker. */
export type LargeAnswerRequest =
  | { type: 'read'; id: number; url: string; kind: LargeAnswerKind }
  /** An answer's bytes as they arrived, taken over by the worker, to decode and parse as JSON. */
  | { type: 'parse'; id: number; pieces: Uint8Array[] }
  /** A read of any other answer, fetched, decoded and parsed by the worker. */
  | { type: 'get'; id: number; url: string }
  | { type: 'abort'; id: number };

/**
 * What became of a read the worker fetched: the answer's status and its body as JSON
 * (`{ body }`, 'not-json', or 'none' for an answer without one), or why there is none.
 */
export type FetchedAnswer =
  { status: number; parsed: { body: unknown } | 'not-json' | 'none' } | 'unanswered' | 'broken' | 'cancelled';

/**
 * The worker's one answer to a request: for a read of a long series or a parse, the
 * envelope the Bridge client would have made; for a fetched read, what became of it.
 */
export type LargeAnswerReply =
  { id: number; envelope: BridgeEnvelope<unknown> } | { id: number; fetched: FetchedAnswer };
