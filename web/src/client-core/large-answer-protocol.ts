import type { BridgeEnvelope } from './bridge-envelope';
import type { LargeAnswerKind } from './large-answers';

/** What the page asks of the large-answer worker. */
export type LargeAnswerRequest =
  | { type: 'read'; id: number; url: string; kind: LargeAnswerKind }
  /** An answer's bytes as they arrived, taken over by the worker, to decode and parse as JSON. */
  | { type: 'parse'; id: number; pieces: Uint8Array[] }
  | { type: 'abort'; id: number };

/** The worker's one answer to a read: the envelope the Bridge client would have made. */
export interface LargeAnswerReply {
  id: number;
  envelope: BridgeEnvelope<unknown>;
}
