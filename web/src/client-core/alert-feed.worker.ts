// Reads the Bridge's alert feed away from the page's thread. The feed can run to
// thousands of alerts and megabytes of text, and decoding, parsing and checking it in
// the page would hold the page for as long; here it costs the page nothing, and the
// page receives only the alerts that changed since the last read.
import { malformedErr, NETWORK_ERROR_MESSAGE, toApiResponse } from './bridge-envelope';
import type { FeedWorkerReply, FeedWorkerRequest } from './alert-feed-protocol';
import { readFeedRecord, type CachedFeedAlert } from './feed-records';

/** New or changed alerts go to the page in messages of at most this many, so that no one message is long to receive. */
const ITEMS_PER_MESSAGE = 250;
const UNREADABLE = 'The Bridge returned an unexpected response.';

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

/** The feed's body with the answer's status, or null when no answer came. */
async function fetchText(url: string, signal: AbortSignal): Promise<{ text: string; status: number } | null> {
  try {
    const response = await fetch(url, { signal });
    return { text: await response.text(), status: response.status };
  } catch {
    return null;
  }
}

/** The feed's records, or why the body is not a successful envelope holding a list. */
function recordsOf(text: string, status: number): unknown[] | { reason: string } {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return { reason: malformedErr(`HTTP ${status} body is not JSON`).error?.message ?? UNREADABLE };
  }
  const envelope = toApiResponse(body);
  if (envelope.success && Array.isArray(envelope.data)) return envelope.data as unknown[];
  return { reason: envelope.error?.message || UNREADABLE };
}

async function read(id: number, url: string, names: ReadonlyMap<string, string>): Promise<void> {
  const controller = new AbortController();
  running.set(id, controller);
  const answer = await fetchText(url, controller.signal);
  running.delete(id);
  if (answer === null) {
    // A read the page gave up needs no reason; one that found no Bridge says so.
    const reason = controller.signal.aborted ? undefined : NETWORK_ERROR_MESSAGE;
    return scope.postMessage({ type: 'failed', id, reason });
  }
  const { text } = answer;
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
  const records = recordsOf(text, answer.status);
  if (!Array.isArray(records)) return scope.postMessage({ type: 'failed', id, reason: records.reason });
  const next = new Map<string, CachedFeedAlert>();
  const order: string[] = [];
  let changed = [];
  for (const raw of records) {
    const record = readFeedRecord(raw, cache, names);
    if (!record) continue;
    const { item } = record.entry;
    // An alert listed twice is one alert: the first keeps its place.
    if (next.has(item.id)) continue;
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
