import type { BridgeEnvelope } from './bridge-envelope';
import type { SeriesAnswerKind } from './series-answers';

/** What the page asks of the series worker. */
export type SeriesRequest =
  { type: 'read'; id: number; url: string; kind: SeriesAnswerKind } | { type: 'abort'; id: number };

/** The worker's one answer to a read: the envelope the Bridge client would have made. */
export interface SeriesReply {
  id: number;
  envelope: BridgeEnvelope<unknown>;
}
