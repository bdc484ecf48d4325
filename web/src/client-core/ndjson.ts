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
      let newline = buffer.indexOf('\n');
      while (newline >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        yield* parseLine(line);
        newline = buffer.indexOf('\n');
      }
    }
    buffer += decoder.decode();
    yield* parseLine(buffer);
  } finally {
    // Stopping early (a consumer's break or a bad line) cancels the rest of the body.
    if (!isFinished) await reader.cancel().catch(() => undefined);
    reader.releaseLock();
  }
}
