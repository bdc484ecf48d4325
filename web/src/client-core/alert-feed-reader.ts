import type { FeedWorkerReply, FeedWorkerRequest } from './alert-feed-protocol';
import { resolveBridgeBase } from './bridge-connection';
import type { AlertItem } from './records';

/** How a read of the feed in the worker ended; `unavailable` asks the caller to read it itself. */
export type FeedWorkerRead =
  | { kind: 'changed' | 'unchanged'; alerts: () => AlertItem[]; version: number }
  | { kind: 'failed'; reason?: string }
  | { kind: 'unavailable' };

interface PendingRead {
  resolve: (read: FeedWorkerRead) => void;
}

/**
 * The page's side of the feed worker. The worker keeps the last feed it read and
 * answers only what changed; this side keeps the same alerts by id, applying every
 * answer in the order it arrives (a dropped read's too, so both sides stay alike),
 * and builds the feed's list from them when asked.
 */
export class AlertFeedReader {
  private nextId = 0;
  private alerts = new Map<string, AlertItem>();
  private order: string[] = [];
  /** Increases with every list the worker sent, so a caller can tell one it has not applied. */
  private version = 0;
  private pending = new Map<number, PendingRead>();
  private isBroken = false;

  private constructor(private readonly worker: Worker) {
    worker.onmessage = (event: MessageEvent<FeedWorkerReply>) => this.receive(event.data);
    // A worker that cannot start or run leaves the reading to the page.
    worker.onerror = () => this.fail();
    worker.onmessageerror = () => this.fail();
  }

  /** A reader with its worker, or null where the page cannot start one. */
  static create(): AlertFeedReader | null {
    if (typeof Worker === 'undefined') return null;
    try {
      return new AlertFeedReader(
        new Worker(new URL('./alert-feed.worker.ts', import.meta.url), {
          type: 'module',
          name: 'alert-feed',
        }),
      );
    } catch {
      return null;
    }
  }

  get isAvailable(): boolean {
    return !this.isBroken;
  }

  /** Reads the feed at `path` of the Bridge, with interface names from `names`. */
  async read(path: string, names: ReadonlyMap<string, string>, signal: AbortSignal): Promise<FeedWorkerRead> {
    if (this.isBroken) return { kind: 'unavailable' };
    const url = (await resolveBridgeBase()) + path;
    const id = ++this.nextId;
    return new Promise<FeedWorkerRead>((resolve) => {
      const abort = () => {
        this.post({ type: 'abort', id });
        this.settle(id, { kind: 'failed' });
      };
      if (signal.aborted) return resolve({ kind: 'failed' });
      signal.addEventListener('abort', abort, { once: true });
      this.pending.set(id, {
        resolve: (read) => {
          signal.removeEventListener('abort', abort);
          resolve(read);
        },
      });
      this.post({ type: 'read', id, url, names });
    });
  }

  /** Ends the worker and drops every alert both sides remember; waiting reads end as failed. */
  close(): void {
    this.isBroken = true;
    this.worker.terminate();
    this.alerts.clear();
    this.order = [];
    for (const id of [...this.pending.keys()]) this.settle(id, { kind: 'failed' });
  }

  private post(request: FeedWorkerRequest) {
    try {
      this.worker.postMessage(request);
    } catch {
      this.fail();
    }
  }

  private list = (): AlertItem[] => {
    const list: AlertItem[] = [];
    for (const id of this.order) {
      const alert = this.alerts.get(id);
      if (alert) list.push(alert);
    }
    return list;
  };

  private receive(reply: FeedWorkerReply) {
    switch (reply.type) {
      case 'items':
        for (const alert of reply.items) this.alerts.set(alert.id, alert);
        return;
      case 'done': {
        const kept = new Set(reply.order);
        for (const id of this.alerts.keys()) if (!kept.has(id)) this.alerts.delete(id);
        this.order = reply.order;
        this.version += 1;
        return this.settle(reply.id, { kind: 'changed', alerts: this.list, version: this.version });
      }
      case 'unchanged':
        return this.settle(reply.id, { kind: 'unchanged', alerts: this.list, version: this.version });
      case 'failed':
        return this.settle(reply.id, { kind: 'failed', reason: reply.reason });
    }
  }

  private settle(id: number, read: FeedWorkerRead) {
    const pending = this.pending.get(id);
    this.pending.delete(id);
    pending?.resolve(read);
  }

  private fail() {
    this.isBroken = true;
    this.worker.terminate();
    for (const id of [...this.pending.keys()]) this.settle(id, { kind: 'unavailable' });
  }
}
