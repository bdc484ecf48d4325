// Reads the answers that carry long series away from the page's thread, and parses any
// other large answer the page has received. A series of a
// million points is tens of megabytes of text: decoding, parsing and checking it in the
// page would hold the page for seconds and keep every point in its memory. Here it costs
// the page nothing, and the page receives the few thousand points it can draw.
import { cancelledErr, networkErr, type BridgeEnvelope } from './bridge-envelope';
import { joinAnswerBytes } from './answer-bytes';
import type { LargeAnswerReply, LargeAnswerRequest } from './large-answer-protocol';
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
  else void read(request);
};
