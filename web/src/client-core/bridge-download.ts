import { resolveBridgeBase } from './bridge-connection';
import { cancelledErr, toApiResponse, type BridgeEnvelope } from './bridge-envelope';
import { unansweredErr } from './bridge-link';
import { watchForStall } from './read-time-limit';

export const DOWNLOAD_CUT_MESSAGE = 'The download did not complete, so nothing was saved.';
const JSON_INSTEAD_OF_FILE_MESSAGE = 'The Bridge answered JSON instead of the file, so nothing was saved.';

function failure(code: string, message: string): BridgeEnvelope<never> {
  return { success: false, error: { code, message } };
}

function looksLikeHtml(text: string): boolean {
  return /^\s*<(!doctype html|html[\s>])/i.test(text);
}

export interface DownloadOptions {
  /** Cancels the download; it then answers the "CANCELLED" envelope. */
  signal?: AbortSignal;
  /**
   * Told `true` when the Bridge has sent nothing (no answer, or no bytes) for the read
   * time limit, and `false` when bytes come again. A download is never given up by itself.
   */
  onStall?: (stalled: boolean) => void;
}

/**
 * The body's bytes, read chunk by chunk so that each chunk counts as a sign of life.
 * Rejects when the signal aborts part way, so a cancelled download is never a file.
 */
async function readBody(
  response: Response,
  touch: () => void,
  signal: AbortSignal | undefined,
): Promise<Blob> {
  const body = response.body;
  if (!body || typeof body.getReader !== 'function') return response.blob();
  const reader = body.getReader();
  const stop = () => void reader.cancel().catch(() => undefined);
  signal?.addEventListener('abort', stop, { once: true });
  const chunks: BlobPart[] = [];
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (signal?.aborted) throw new DOMException('The download was cancelled.', 'AbortError');
      if (done) break;
      touch();
      // A copy: the stream's chunk may sit on a buffer the Blob type does not accept.
      chunks.push(value.slice());
    }
  } finally {
    signal?.removeEventListener('abort', stop);
  }
  return new Blob(chunks, { type: response.headers.get('Content-Type') ?? '' });
}

/**
 * A file download from the Bridge, as an envelope holding the file's bytes. Only a
 * complete 2xx answer that is neither a response envelope nor a web page counts as
 * the file; anything else carries the Bridge's message or a plain one.
 */
export async function getDownload(
  path: string,
  options: DownloadOptions = {},
): Promise<BridgeEnvelope<Blob>> {
  const { signal, onStall } = options;
  const watch = watchForStall((stalled) => onStall?.(stalled));
  try {
    let response: Response;
    try {
      const base = await resolveBridgeBase();
      response = await fetch(base + path, signal ? { signal } : undefined);
    } catch {
      if (signal?.aborted) return cancelledErr();
      return unansweredErr();
    }
    watch.touch();
    let blob: Blob;
    let text: string;
    try {
      blob = await readBody(response, watch.touch, signal);
      text = await blob.text();
    } catch {
      if (signal?.aborted) return cancelledErr();
      return failure('NETWORK_ERROR', DOWNLOAD_CUT_MESSAGE);
    }
    return judge(response, blob, text);
  } finally {
    watch.stop();
  }
}

/** Whether the bytes are the file, judged by status and shape: never an envelope or a web page. */
function judge(response: Response, blob: Blob, text: string): BridgeEnvelope<Blob> {
  const trimmed = text.trimStart();
  if (trimmed.startsWith('{')) {
    let body: unknown = undefined;
    try {
      body = JSON.parse(text);
    } catch {
      // Not JSON after all; judged by its status below.
    }
    if (body !== undefined) {
      // An error envelope carries the Bridge's own reason; any other JSON, a success
      // envelope included, is still not the file this call asked for.
      const isErrorEnvelope = typeof body === 'object' && body !== null && 'success' in body && !body.success;
      const envelope = isErrorEnvelope ? toApiResponse(body) : null;
      if (envelope && !envelope.success && envelope.error) return { success: false, error: envelope.error };
      if (response.ok) return failure('MALFORMED_RESPONSE', JSON_INSTEAD_OF_FILE_MESSAGE);
    }
  }
  if (!response.ok) return failure('HTTP_ERROR', `The Bridge answered HTTP ${response.status}.`);
  if (looksLikeHtml(trimmed)) {
    return failure('MALFORMED_RESPONSE', 'The Bridge answered a web page instead of the file.');
  }
  return { success: true, data: blob };
}
