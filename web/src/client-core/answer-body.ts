import { joinAnswerBytes, type AnswerBytes } from './answer-bytes';
import { largeAnswerWorker } from './large-answer-worker-link';

/**
 * Answers of at least this many bytes are decoded and parsed in the large-answer worker:
 * tens of megabytes of text (a hostile or runaway Bridge's) would otherwise hold the page's
 * thread for a second and more, whatever the screen then draws of them.
 */
export const OFF_PAGE_PARSE_BYTES = 1 << 20;

export type ParsedAnswer = { body: unknown } | 'not-json' | 'lost';

function parseHere(pieces: AnswerBytes): ParsedAnswer {
  try {
    return { body: JSON.parse(new TextDecoder().decode(joinAnswerBytes(pieces))) };
  } catch {
    return 'not-json';
  }
}

/**
 * An answer's body as JSON, decoded as `Response.text()` decodes it: `{ body }`, 'not-json'
 * when it is none, or 'lost' when the worker that took the bytes over ended before it
 * answered. A large body is parsed off the page's thread where a worker runs.
 */
export async function parseAnswerBody(pieces: AnswerBytes): Promise<ParsedAnswer> {
  const length = pieces.reduce((sum, piece) => sum + piece.byteLength, 0);
  if (length >= OFF_PAGE_PARSE_BYTES && largeAnswerWorker.start()) {
    const parsed = await largeAnswerWorker.parse(pieces);
    if (parsed !== null) return parsed;
    // A worker that failed before taking the bytes leaves them here.
    if (pieces.some((piece) => piece.buffer.byteLength === 0)) return 'lost';
  }
  return parseHere(pieces);
}
