import { PAGE_SLICE_MS, yieldToPage } from './yield-to-page';

/** An answer's body as it arrived, piece by piece. */
export type AnswerBytes = readonly Uint8Array[];

/** The pieces joined into one run of bytes. */
export function joinAnswerBytes(pieces: AnswerBytes): Uint8Array<ArrayBuffer> {
  const length = pieces.reduce((sum, piece) => sum + piece.byteLength, 0);
  const joined = new Uint8Array(length);
  let offset = 0;
  for (const piece of pieces) {
    joined.set(piece, offset);
    offset += piece.byteLength;
  }
  return joined;
}

/**
 * An answer's body, read as it arrives. Read whole at once (`arrayBuffer()`), or piece by
 * piece without a break, tens of megabytes that have already arrived are taken in by the
 * page's thread in one task of most of a second; here the page gets a turn every few
 * milliseconds. Rejects as `arrayBuffer()` does when the answer breaks off or is cancelled.
 */
export async function readAnswerBytes(response: Response): Promise<AnswerBytes> {
  if (!response.body) return [new Uint8Array(await response.arrayBuffer())];
  const reader = response.body.getReader();
  const pieces: Uint8Array[] = [];
  let sliceStart = performance.now();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return pieces;
    if (value.byteLength > 0) pieces.push(value);
    if (performance.now() - sliceStart > PAGE_SLICE_MS) {
      await yieldToPage();
      sliceStart = performance.now();
    }
  }
}
