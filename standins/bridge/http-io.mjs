// @ts-check

/**
 * What a route handler answers: a status, and a JSON body unless the status is 204.
 * @typedef {object} JsonReply
 * @property {number} status
 * @property {unknown} [body]
 * @property {string} [text] The body already written as JSON text, sent in place of `body`.
 * @property {Array<string | Buffer>} [chunks] The body already written as JSON, in pieces sent one after another in place of `body`.
 * @property {Record<string, string>} [headers]
 */

/**
 * A success envelope. The error member is left out rather than set to null,
 * because the page rejects an envelope whose "error" is null.
 * @param {unknown} data
 * @param {number} [status]
 * @returns {JsonReply}
 */
export function ok(data, status = 200) {
  return { status, body: { success: true, data } };
}

/** @returns {JsonReply} */
export function noContent() {
  return { status: 204 };
}

/**
 * @param {number} status
 * @param {string} code
 * @param {string} message
 * @returns {JsonReply}
 */
export function fail(status, code, message) {
  return { status, body: { success: false, error: { code, message } } };
}

/** A failure a handler raises instead of returning; the server turns it into an envelope. */
export class HttpError extends Error {
  /**
   * @param {number} status
   * @param {string} code
   * @param {string} message
   */
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

/** Request bodies are small JSON documents; anything larger is refused. */
export const BODY_LIMIT_BYTES = 1024 * 1024;
/** The control surface takes larger ones: a test may raise an alert with megabytes of text. */
export const CONTROL_BODY_LIMIT_BYTES = 16 * 1024 * 1024;

/**
 * Reads the request body as JSON. An empty body reads as an empty object, since
 * several endpoints take "{}" and some clients send nothing instead.
 * @param {import("node:http").IncomingMessage} req
 * @param {number} [limit]
 * @returns {Promise<unknown>}
 */
export async function readJsonBody(req, limit = BODY_LIMIT_BYTES) {
  /** @type {Buffer[]} */
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > limit) {
      throw new HttpError(413, "PAYLOAD_TOO_LARGE", `Request body exceeds ${limit} bytes`);
    }
    chunks.push(chunk);
  }
  const text = Buffer.concat(chunks).toString("utf8").trim();
  if (text === "") return {};
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpError(400, "INVALID_JSON", "Request body is not valid JSON");
  }
}

/**
 * @param {import("node:http").ServerResponse} res
 * @param {JsonReply} reply
 */
export function writeReply(res, reply) {
  if (reply.status === 204 || (reply.body === undefined && reply.text === undefined && reply.chunks === undefined)) {
    res.writeHead(reply.status, reply.headers ?? {});
    res.end();
    return;
  }
  if (reply.chunks) {
    const chunks = reply.chunks.map((chunk) => (typeof chunk === "string" ? Buffer.from(chunk, "utf8") : chunk));
    res.writeHead(reply.status, {
      "Content-Type": "application/json; charset=utf-8",
      "Content-Length": chunks.reduce((sum, chunk) => sum + chunk.length, 0),
      ...reply.headers,
    });
    for (const chunk of chunks) res.write(chunk);
    res.end();
    return;
  }
  const text = reply.text ?? JSON.stringify(reply.body);
  res.writeHead(reply.status, {
    "Content-Type": "application/json; charset=utf-8",
    "Content-Length": Buffer.byteLength(text),
    ...reply.headers,
  });
  res.end(text);
}

/**
 * Sends the status, the headers and the first half of a JSON reply, then drops
 * the connection: the body the headers promise never arrives whole.
 * @param {import("node:http").ServerResponse} res
 * @param {JsonReply} reply
 */
export function writeCutReply(res, reply) {
  const body = Buffer.from(reply.text ?? JSON.stringify(reply.body ?? null), "utf8");
  res.writeHead(reply.status, {
    "Content-Type": "application/json; charset=utf-8",
    "Content-Length": body.length,
    ...reply.headers,
  });
  res.write(body.subarray(0, Math.floor(body.length / 2)), () => cut(res));
}

/**
 * Ends the exchange abruptly, as a Bridge that crashed mid-answer would.
 * @param {import("node:http").ServerResponse} res
 */
function cut(res) {
  res.socket?.destroy();
  res.destroy();
}

/**
 * Streams objects as NDJSON, one JSON text per line. With `cutAfter` the
 * connection is dropped after that many lines, without the terminating chunk.
 * @param {import("node:http").ServerResponse} res
 * @param {AsyncIterable<unknown> | Iterable<unknown>} items
 * With `cutAfter` the connection drops after that many lines; with
 * `badLineAfter` a line that is not JSON follows them and the answer ends;
 * with `endAfter` the answer ends cleanly there, without its final line.
 * @param {{ cutAfter?: number, badLineAfter?: number, endAfter?: number, status?: number }} [options]
 */
export async function writeNdjson(res, items, options = {}) {
  res.writeHead(options.status ?? 200, {
    "Content-Type": "application/x-ndjson; charset=utf-8",
    "Cache-Control": "no-cache",
    "X-Content-Type-Options": "nosniff",
  });
  res.flushHeaders();
  let lines = 0;
  // The last line handed over, settled once it has left for the socket: a cut waits for
  // it, since dropping the connection throws away whatever is still queued or corked.
  let written = Promise.resolve();
  for await (const item of items) {
    if (res.destroyed) return;
    if (options.cutAfter !== undefined && lines >= options.cutAfter) {
      await written;
      cut(res);
      return;
    }
    if (options.badLineAfter !== undefined && lines >= options.badLineAfter) {
      res.end('{"delta": "unfinished\n');
      return;
    }
    if (options.endAfter !== undefined && lines >= options.endAfter) break;
    const line = `${JSON.stringify(item)}\n`;
    written = new Promise((done) => res.write(line, () => done()));
    lines += 1;
  }
  res.end();
}

/**
 * Sends a download. With `cut` only the first half of the body is sent before
 * the connection drops.
 * @param {import("node:http").ServerResponse} res
 * @param {{ contentType: string, fileName: string, body: string | Buffer, cut?: boolean }} blob
 */
export function writeBlob(res, blob) {
  const body = typeof blob.body === "string" ? Buffer.from(blob.body, "utf8") : blob.body;
  res.writeHead(200, {
    "Content-Type": blob.contentType,
    "Content-Length": body.length,
    "Content-Disposition": `attachment; filename="${blob.fileName.replace(/["\\\r\n]/g, "_")}"`,
  });
  if (blob.cut) {
    res.write(body.subarray(0, Math.floor(body.length / 2)), () => cut(res));
    return;
  }
  res.end(body);
}
