import type { BridgeEnvelope } from './bridge-envelope';
import type { LargeAnswerKind } from './large-answers';

/** What the page asks of the series worker. */
export type LargeAnswerRequest =
  { type: 'read'; id: number; url: string; kind: LargeAnswerKind } | { type: 'abort'; id: number };

/** The worker's one answer to a read: the envelope the Bridge client would have made. */
export interface LargeAnswerReply {
  id: number;
  envelope: BridgeEnvelope<unknown>;
}
