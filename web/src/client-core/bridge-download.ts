import { resolveBridgeBase } from './bridge-connection';
import { toApiResponse, type BridgeEnvelope } from './bridge-envelope';

export const DOWNLOAD_CUT_MESSAGE = 'The download did not complete, so nothing was saved.';
const JSON_INSTEAD_OF_FILE_MESSAGE = 'The Bridge answered JSON instead of the file, so nothing was saved.';

function failure(code: string, message: string): BridgeEnvelope<never> {
  return { success: false, error: { code, message } };
}

function looksLikeHtml(text: string): boolean {
  return /^\s*<(!doctype html|html[\s>])/i.test(text);
}

/**
 * A file download from the Bridge, as an envelope holding the file's bytes. Only a
 * complete 2xx answer that is neither a response envelope nor a web page counts as
 * the file; anything else carries the Bridge's message or a plain one.
 */
export async function getDownload(path: string): Promise<BridgeEnvelope<Blob>> {
  let response: Response;
  try {
    const base = await resolveBridgeBase();
    response = await fetch(base + path);
  } catch {
    return failure('NETWORK_ERROR', "Can't reach the Bridge");
  }
  let blob: Blob;
  let text: string;
  try {
    blob = await response.blob();
    text = await blob.text();
  } catch {
    return failure('NETWORK_ERROR', DOWNLOAD_CUT_MESSAGE);
  }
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
