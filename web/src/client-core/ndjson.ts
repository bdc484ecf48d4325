function parseLine(line: string): unknown[] {
  const trimmed = line.trim();
  return trimmed === '' ? [] : [JSON.parse(trimmed)];
}

/**
 * Reads newline-delimited JSON from a response body as it arrives. A character
 * split across chunks stays whole, blank lines are skipped, and a line that is
 * not JSON ends the sequence with an error.
 */
export async function* readNdjson(body: ReadableStream<Uint8Array> | null, whole: () => Promise<string>) {
  if (!body || typeof body.getReader !== 'function') {
    for (const line of (await whole()).split('\n')) yield* parseLine(line);
    return;
  }
  const reader = body.getReader();
  const decoder = new TextDecoder('utf-8');
  let buffer = '';
  let isFinished = false;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        isFinished = true;
        break;
      }
      buffer += decoder.decode(value, { stream: true });
      // Lines are cut out by position and the rest kept once per chunk, so a
      // chunk of many lines costs no more than its length.
      let start = 0;
      let newline = buffer.indexOf('\n');
      while (newline >= 0) {
        yield* parseLine(buffer.slice(start, newline));
        start = newline + 1;
        newline = buffer.indexOf('\n', start);
      }
      buffer = buffer.slice(start);
    }
    buffer += decoder.decode();
    yield* parseLine(buffer);
  } finally {
    // Stopping early (a consumer's break or a bad line) cancels the rest of the body.
    if (!isFinished) await reader.cancel().catch(() => undefined);
    reader.releaseLock();
  }
}
