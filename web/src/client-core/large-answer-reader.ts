import { get, type OperatorReadOptions } from './bridge-client';
import { resolveBridgeBase } from './bridge-connection';
import { type BridgeEnvelope } from './bridge-envelope';
import { withinReadTimeLimit } from './read-time-limit';
import { readLargeAnswer, type LargeAnswerKind, type LargeAnswers } from './large-answers';
import { largeAnswerWorker } from './large-answer-worker-link';

async function readOnce<K extends LargeAnswerKind>(
  path: string,
  kind: K,
  signal: AbortSignal | undefined,
): Promise<BridgeEnvelope<LargeAnswers[K]>> {
  if (largeAnswerWorker.start()) {
    const url = (await resolveBridgeBase()) + path;
    const envelope = await largeAnswerWorker.read(url, kind, signal ?? new AbortController().signal);
    if (envelope !== null) return envelope as BridgeEnvelope<LargeAnswers[K]>;
  }
  const envelope = await get(path, undefined, { operatorStarted: true, ...(signal ? { signal } : {}) });
  if (!envelope.success || envelope.data === undefined) return envelope as BridgeEnvelope<LargeAnswers[K]>;
  return readLargeAnswer(kind, { success: true, data: envelope.data });
}

/**
 * Reads an answer that carries long series, checked and thinned for drawing (see
 * `readLargeAnswer`), away from the page's thread where it can. Like `get`, a read the
 * operator started waits as long as it takes; the screens' own reads are given up after
 * the read time limit.
 */
export function getLargeAnswer<K extends LargeAnswerKind>(
  path: string,
  kind: K,
  options?: OperatorReadOptions,
): Promise<BridgeEnvelope<LargeAnswers[K]>> {
  if (options?.operatorStarted) return readOnce(path, kind, options.signal);
  return withinReadTimeLimit((signal) => readOnce(path, kind, signal));
}
