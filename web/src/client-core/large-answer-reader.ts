import { get, type OperatorReadOptions } from './bridge-client';
import { resolveBridgeBase } from './bridge-connection';
import { cancelledErr, type BridgeEnvelope } from './bridge-envelope';
import { withinReadTimeLimit } from './read-time-limit';
import { readLargeAnswer, type LargeAnswerKind, type LargeAnswers } from './large-answers';
import type { LargeAnswerReply, LargeAnswerRequest } from './large-answer-protocol';

/** How long the worker is kept after its last read, before it is ended to give its memory back. */
const IDLE_END_MS = 15_000;

/**
 * The page's side of the large-answer worker, started on the first read and ended once it
 * has had nothing to read for a while: parsing a large answer leaves its heap large, and
 * the memory goes back only with the worker. Where no worker can start or run, the page
 * reads the answer itself, alike.
 */
class LargeAnswerWorker {
  private nextId = 0;
  private pending = new Map<number, (envelope: BridgeEnvelope<unknown>) => void>();
  private isBroken = false;
  private worker: Worker | null = null;
  private idleTimer: ReturnType<typeof setTimeout> | undefined;

  /** Whether a worker runs to read with, starting one when none does. */
  start(): boolean {
    if (this.isBroken) return false;
    if (this.worker) return true;
    if (typeof Worker === 'undefined') return false;
    try {
      this.worker = new Worker(new URL('./large-answer.worker.ts', import.meta.url), {
        type: 'module',
        name: 'large-answer-reader',
      });
    } catch {
      this.isBroken = true;
      return false;
    }
    this.worker.onmessage = (event: MessageEvent<LargeAnswerReply>) =>
      this.settle(event.data.id, event.data.envelope);
    this.worker.onerror = () => this.fail();
    this.worker.onmessageerror = () => this.fail();
    return true;
  }

  /** The worker's envelope, or null when the worker failed and the page must read it. */
  read(url: string, kind: LargeAnswerKind, signal: AbortSignal): Promise<BridgeEnvelope<unknown> | null> {
    const id = ++this.nextId;
    clearTimeout(this.idleTimer);
    return new Promise((resolve) => {
      if (signal.aborted) return resolve(cancelledErr());
      const abort = () => {
        this.post({ type: 'abort', id });
        this.settle(id, cancelledErr());
      };
      signal.addEventListener('abort', abort, { once: true });
      this.pending.set(id, (envelope) => {
        signal.removeEventListener('abort', abort);
        resolve(envelope);
      });
      this.post({ type: 'read', id, url, kind });
    });
  }

  private post(request: LargeAnswerRequest) {
    try {
      this.worker?.postMessage(request);
    } catch {
      this.fail();
    }
  }

  private settle(id: number, envelope: BridgeEnvelope<unknown> | null) {
    const resolve = this.pending.get(id);
    this.pending.delete(id);
    resolve?.(envelope as BridgeEnvelope<unknown>);
    if (this.pending.size === 0 && this.worker) {
      clearTimeout(this.idleTimer);
      this.idleTimer = setTimeout(() => this.end(), IDLE_END_MS);
    }
  }

  /** Ends an idle worker; the next read starts another. */
  private end() {
    if (this.pending.size > 0) return;
    this.worker?.terminate();
    this.worker = null;
  }

  private fail() {
    this.isBroken = true;
    this.worker?.terminate();
    this.worker = null;
    for (const id of [...this.pending.keys()]) this.settle(id, null);
  }
}

const largeAnswerWorker = new LargeAnswerWorker();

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
