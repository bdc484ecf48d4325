// Reads the Bridge's alert feed away from the page's thread. The feed can run to
// thousands of alerts and megabytes of text, and decoding, parsing and checking it in
// the page would hold the page for as long; here it costs the page nothing, and the
// page receives only the alerts that changed since the last read.
import { toApiResponse } from './bridge-envelope';
import type { FeedWorkerReply, FeedWorkerRequest } from './alert-feed-protocol';
import { readFeedRecord, type CachedFeedAlert } from './feed-records';

/** New or changed alerts go to the page in messages of at most this many, so that no one message is long to receive. */
const ITEMS_PER_MESSAGE = 250;

const scope = self as unknown as {
  postMessage: (reply: FeedWorkerReply) => void;
  onmessage: ((event: MessageEvent<FeedWorkerRequest>) => void) | null;
};

let lastText: string | null = null;
let lastNames = '';
let cache = new Map<string, CachedFeedAlert>();
const running = new Map<number, AbortController>();

const namesKey = (names: ReadonlyMap<string, string>) =>
  [...names].map(([id, name]) => `${id}\u0000${name}`).join('\u0001');

async function fetchText(url: string, signal: AbortSignal): Promise<string | null> {
  try {
    const response = await fetch(url, { signal });
    return await response.text();
  } catch {
    return null;
  }
}

/** The feed's records, or null when the body is not a successful envelope holding a list. */
function recordsOf(text: string): unknown[] | null {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return null;
  }
  const envelope = toApiResponse(body);
  return envelope.success && Array.isArray(envelope.data) ? (envelope.data as unknown[]) : null;
}

async function read(id: number, url: string, names: ReadonlyMap<string, string>): Promise<void> {
  const controller = new AbortController();
  running.set(id, controller);
  const text = await fetchText(url, controller.signal);
  running.delete(id);
  if (text === null) return scope.postMessage({ type: 'failed', id });
  // Reading and answering below runs without a pause, so the page receives each
  // read's messages whole and in the order the cache changed.
  const key = namesKey(names);
  if (key !== lastNames) {
    // Names changed, so every alert's interface name may have.
    cache = new Map();
    lastNames = key;
    lastText = null;
  }
  if (text === lastText) return scope.postMessage({ type: 'unchanged', id });
  const records = recordsOf(text);
  if (records === null) return scope.postMessage({ type: 'failed', id });
  const next = new Map<string, CachedFeedAlert>();
  const order: string[] = [];
  let changed = [];
  for (const raw of records) {
    const record = readFeedRecord(raw, cache, names);
    if (!record) continue;
    const { item } = record.entry;
    order.push(item.id);
    next.set(item.id, record.entry);
    if (!record.isNew) continue;
    changed.push(item);
    if (changed.length === ITEMS_PER_MESSAGE) {
      scope.postMessage({ type: 'items', id, items: changed });
      changed = [];
    }
  }
  if (changed.length > 0) scope.postMessage({ type: 'items', id, items: changed });
  cache = next;
  lastText = text;
  scope.postMessage({ type: 'done', id, order });
}

scope.onmessage = (event) => {
  const request = event.data;
  if (request.type === 'abort') running.get(request.id)?.abort();
  else void read(request.id, request.url, request.names);
};
