// Reads the Bridge's answers away from the page's thread. Tens of megabytes received by the
// page are taken in, decoded and parsed there in tasks of most of a second each: the web
// view gathers what arrives while the page is busy and hands it over in ever larger pieces.
// Here the page receives only the parsed records. Long series are thinned as they are read,
// so that the page receives the few thousand points it can draw, not a million; a large
// answer the page received itself (to a write) is parsed here too.
import { cancelledErr, networkErr, type BridgeEnvelope } from './bridge-envelope';
import { joinAnswerBytes } from './answer-bytes';
import type { FetchedAnswer, LargeAnswerReply, LargeAnswerRequest } from './large-answer-protocol';
import { readLargeAnswerText } from './large-answers';

const scope = self as unknown as {
  postMessage: (reply: LargeAnswerReply) => void;
  onmessage: ((event: MessageEvent<LargeAnswerRequest>) => void) | null;
};

const running = new Map<number, AbortController>();

async function read(request: Extract<LargeAnswerRequest, { type: 'read' }>): Promise<void> {
  const controller = new AbortController();
  running.set(request.id, controller);
  let envelope: BridgeEnvelope<unknown>;
  try {
    const response = await fetch(request.url, { signal: controller.signal });
    envelope =
      response.status === 204
        ? { success: true }
        : readLargeAnswerText(request.kind, await response.text(), response.status);
  } catch {
    envelope = controller.signal.aborted ? cancelledErr() : networkErr();
  }
  running.delete(request.id);
  scope.postMessage({ id: request.id, envelope });
}

/** An answer's text as JSON, or 'not-json'. */
function parseText(text: string): { body: unknown } | 'not-json' {
  try {
    return { body: JSON.parse(text) };
  } catch {
    return 'not-json';
  }
}

async function get(request: Extract<LargeAnswerRequest, { type: 'get' }>): Promise<void> {
  const controller = new AbortController();
  running.set(request.id, controller);
  let fetched: FetchedAnswer;
  try {
    const response = await fetch(request.url, { signal: controller.signal });
    try {
      fetched = {
        status: response.status,
        parsed: response.status === 204 ? 'none' : parseText(await response.text()),
      };
    } catch {
      // An answer that broke off part way.
      fetched = controller.signal.aborted ? 'cancelled' : 'broken';
    }
  } catch {
    fetched = controller.signal.aborted ? 'cancelled' : 'unanswered';
  }
  running.delete(request.id);
  scope.postMessage({ id: request.id, fetched });
}

/** An answer's bytes as JSON, decoded as `Response.text()` decodes them. */
function parse(request: Extract<LargeAnswerRequest, { type: 'parse' }>): void {
  let envelope: BridgeEnvelope<unknown>;
  try {
    envelope = { success: true, data: JSON.parse(new TextDecoder().decode(joinAnswerBytes(request.pieces))) };
  } catch {
    // The page says why, with the answer's status.
    envelope = { success: false };
  }
  scope.postMessage({ id: request.id, envelope });
}

scope.onmessage = (event) => {
  const request = event.data;
  if (request.type === 'abort') running.get(request.id)?.abort();
  else if (request.type === 'parse') parse(request);
  else if (request.type === 'get') void get(request);
  else void read(request);
};
