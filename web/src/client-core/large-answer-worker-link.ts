import { cancelledErr, type BridgeEnvelope } from './bridge-envelope';
import type { LargeAnswerKind } from './large-answers';
import type { FetchedAnswer, LargeAnswerReply, LargeAnswerRequest } from './large-answer-protocol';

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
  private pending = new Map<number, (reply: LargeAnswerReply | null) => void>();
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
    this.worker.onmessage = (event: MessageEvent<LargeAnswerReply>) => this.settle(event.data.id, event.data);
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
        this.settle(id, { id, envelope: cancelledErr() });
      };
      signal.addEventListener('abort', abort, { once: true });
      this.pending.set(id, (reply) => {
        signal.removeEventListener('abort', abort);
        resolve(reply && 'envelope' in reply ? reply.envelope : null);
      });
      this.post({ type: 'read', id, url, kind });
    });
  }

  /**
   * A read of `url`, fetched, decoded and parsed by the worker; null when the worker failed
   * and the page must read it itself.
   */
  get(url: string, signal: AbortSignal | undefined): Promise<FetchedAnswer | null> {
    const id = ++this.nextId;
    clearTimeout(this.idleTimer);
    return new Promise((resolve) => {
      if (signal?.aborted) return resolve('cancelled');
      const abort = () => {
        this.post({ type: 'abort', id });
        this.settle(id, { id, fetched: 'cancelled' });
      };
      signal?.addEventListener('abort', abort, { once: true });
      this.pending.set(id, (reply) => {
        signal?.removeEventListener('abort', abort);
        resolve(reply && 'fetched' in reply ? reply.fetched : null);
      });
      this.post({ type: 'get', id, url });
    });
  }

  /**
   * An answer's body, decoded and parsed as JSON by the worker, which takes the pieces'
   * bytes over: `{ body }`, or 'not-json' when they are none; null when the worker failed and
   * the page must parse them itself (it still holds them then only if the worker never took
   * them).
   */
  parse(pieces: readonly Uint8Array[]): Promise<{ body: unknown } | 'not-json' | null> {
    const id = ++this.nextId;
    clearTimeout(this.idleTimer);
    const buffers = [...new Set(pieces.map((piece) => piece.buffer))].filter(
      (buffer): buffer is ArrayBuffer => buffer instanceof ArrayBuffer,
    );
    return new Promise((resolve) => {
      this.pending.set(id, (reply) => {
        if (!reply || !('envelope' in reply)) resolve(null);
        else resolve(reply.envelope.success ? { body: reply.envelope.data } : 'not-json');
      });
      this.post({ type: 'parse', id, pieces: [...pieces] }, buffers);
    });
  }

  private post(request: LargeAnswerRequest, transfer: Transferable[] = []) {
    try {
      this.worker?.postMessage(request, transfer);
    } catch {
      this.fail();
    }
  }

  private settle(id: number, reply: LargeAnswerReply | null) {
    const resolve = this.pending.get(id);
    this.pending.delete(id);
    resolve?.(reply);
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

/** The page's one large-answer worker. */
export const largeAnswerWorker = new LargeAnswerWorker();
