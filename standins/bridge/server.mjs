// @ts-check
import http from "node:http";
import { answerPreflight, applyCors } from "./cors.mjs";
import { CONTROL_BODY_LIMIT_BYTES, HttpError, fail, readJsonBody, writeCutReply, writeReply } from "./http-io.mjs";

/** @typedef {import("./services.mjs").BridgeServices} BridgeServices */
/** @typedef {import("./router.mjs").Router} Router */

/** A body that is not JSON at all, as a proxy error page would be. */
const MALFORMED_BODY =
  "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head><body>Bad Gateway</body></html>";

/** JSON cut off in the middle, as a proxy that truncated the answer would send. */
const MALFORMED_JSON = '{"success":true,"data":{"items":[{"id":"';

/** JSON, but not the { success, data, error } envelope. */
const MALFORMED_ENVELOPE = JSON.stringify({ success: "yes", payload: null });

/**
 * @typedef {object} ServerParts
 * @property {Router} api Routes under "/api/" and "/hubs/", subject to the scenario.
 * @property {Router} control Routes under "/__control/", never subject to it.
 * @property {(req: http.IncomingMessage, socket: import("node:stream").Duplex, head: Buffer) => void} [upgrade]
 * @property {(pathname: string) => void} [concurrentEdit] Changes what a write names, as another editor would.
 */

/** @param {number} ms */
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * The reply with the first record of its list (the data, or the data's items) listed once
 * more at the end; a reply that holds no list is left as it is.
 * @param {import("./http-io.mjs").JsonReply} reply
 */
function withRepeatedRecord(reply) {
  const body = /** @type {{ data?: unknown } | undefined} */ (reply.body);
  const data = body?.data;
  const repeat = (/** @type {unknown[]} */ list) => (list.length > 0 ? [...list, list[0]] : list);
  if (Array.isArray(data)) return { ...reply, body: { ...body, data: repeat(data) } };
  const items = /** @type {{ items?: unknown } | null} */ (data)?.items;
  if (data && typeof data === "object" && Array.isArray(items)) {
    return { ...reply, body: { ...body, data: { ...data, items: repeat(items) } } };
  }
  return reply;
}

/**
 * An HTML error page with the given status, as a reverse proxy or a crashed host answers.
 * @param {number} status
 */
function htmlErrorPage(status) {
  const title = `${status} ${http.STATUS_CODES[status] ?? "Error"}`;
  return `<!DOCTYPE html><html><head><title>${title}</title></head><body><h1>${title}</h1><hr><p>corvane-gateway</p></body></html>`;
}

/**
 * Whether a path belongs to the API that the scenario's readiness and body faults apply to.
 * The health probe decides its own answer.
 * @param {string} pathname
 */
function isScenarioPath(pathname) {
  return (pathname.startsWith("/api/") && pathname !== "/api/health") || pathname.startsWith("/hubs/");
}

/**
 * @param {BridgeServices} services
 * @param {ServerParts} parts
 */
export function createBridgeServer(services, parts) {
  const server = http.createServer((req, res) => {
    const started = Date.now();
    res.on("finish", () => {
      services.log(`${req.method} ${req.url} ${res.statusCode} ${Date.now() - started}ms`);
    });
    handle(services, parts, req, res).catch((error) => {
      services.log(`internal error on ${req.method} ${req.url}: ${error?.stack ?? error}`);
      if (!res.headersSent) writeReply(res, fail(500, "INTERNAL_ERROR", "The Bridge failed to answer this request"));
      else res.destroy();
    });
  });
  server.on("upgrade", (req, socket, head) => {
    const pathname = new URL(req.url ?? "/", "http://127.0.0.1").pathname;
    const ready = services.scenario.health(services.pid).ready;
    if (services.faults.take("GET", pathname)?.kind === "refuse") {
      services.log(`refused the upgrade of ${pathname} (injected fault)`);
      socket.destroy();
      return;
    }
    if (!parts.upgrade || !pathname.startsWith("/hubs/") || !ready) {
      socket.end("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    parts.upgrade(req, socket, head);
  });
  // Keep-alive sockets would otherwise hold a stopping server open for five seconds.
  server.keepAliveTimeout = 2000;
  return server;
}

/**
 * @param {BridgeServices} services
 * @param {ServerParts} parts
 * @param {http.IncomingMessage} req
 * @param {http.ServerResponse} res
 */
async function handle(services, parts, req, res) {
  const url = new URL(req.url ?? "/", "http://127.0.0.1");
  const method = req.method ?? "GET";
  const health = services.scenario.health(services.pid);
  for (const [name, value] of Object.entries(health.headers)) res.setHeader(name, value);

  if (method === "OPTIONS" && req.headers["access-control-request-method"]) {
    answerPreflight(req, res);
    return;
  }
  if (!applyCors(req, res)) {
    writeReply(res, fail(403, "ORIGIN_NOT_ALLOWED", "Requests from this origin are not accepted"));
    return;
  }

  const isControl = url.pathname.startsWith("/__control/");
  const fault = isControl ? null : services.faults.take(method, url.pathname);
  if (fault) {
    switch (fault.kind) {
      case "refuse":
        services.log(`${method} ${req.url} refused (injected fault)`);
        req.socket.destroy();
        return;
      case "latency":
        await sleep(fault.latencyMs);
        if (res.destroyed) return;
        break;
      case "http-error":
        req.resume();
        res.writeHead(fault.status, { "Content-Type": "text/html; charset=utf-8" });
        res.end(htmlErrorPage(fault.status));
        return;
      case "malformed-json":
        req.resume();
        res.writeHead(200, { "Content-Type": "application/json; charset=utf-8" });
        res.end(MALFORMED_JSON);
        return;
      case "version-conflict":
        parts.concurrentEdit?.(url.pathname);
        break;
      default:
        break;
    }
  }
  const cutStream = fault?.kind === "cut-stream";
  const streamFault =
    fault?.kind === "cut-stream" || fault?.kind === "bad-line" || fault?.kind === "early-end" ? fault.kind : null;

  if (!isControl && isScenarioPath(url.pathname)) {
    if (!health.ready) {
      writeReply(res, fail(503, "BRIDGE_NOT_READY", "The Bridge is starting"));
      return;
    }
    if (services.scenario.name === "malformed-body") {
      req.resume();
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end(MALFORMED_BODY);
      return;
    }
    if (services.scenario.name === "malformed-envelope") {
      req.resume();
      res.writeHead(200, { "Content-Type": "application/json; charset=utf-8" });
      res.end(MALFORMED_ENVELOPE);
      return;
    }
  }

  const router = isControl ? parts.control : parts.api;
  const match = router.match(method, url.pathname);
  if (match.kind === "not-found") {
    req.resume();
    writeReply(res, fail(404, "NOT_FOUND", `No endpoint ${method} ${url.pathname}`));
    return;
  }
  if (match.kind === "bad-path") {
    req.resume();
    writeReply(res, fail(400, "BAD_REQUEST", "The path is not valid percent-encoding"));
    return;
  }
  if (match.kind === "method-not-allowed") {
    req.resume();
    const reply = fail(405, "METHOD_NOT_ALLOWED", `${method} is not allowed on ${url.pathname}`);
    writeReply(res, { ...reply, headers: { Allow: match.allowed.join(", ") } });
    return;
  }

  /** @type {Promise<unknown> | null} */
  let bodyPromise = null;
  const body = () => (bodyPromise ??= readJsonBody(req, isControl ? CONTROL_BODY_LIMIT_BYTES : undefined));
  try {
    const reply = await match.handler({
      req,
      res,
      url,
      params: match.params,
      body,
      services,
      cutStream,
      streamFault,
    });
    if (reply && !isControl && method === "GET" && reply.body !== undefined) {
      reply.body = services.words.apply(url.pathname, reply.body);
    }
    if (reply && fault?.kind === "repeat-record") writeReply(res, withRepeatedRecord(reply));
    else if (reply && cutStream) writeCutReply(res, reply);
    else if (reply) writeReply(res, reply);
    else if (!res.headersSent && !res.destroyed) {
      throw new Error(`handler for ${method} ${url.pathname} wrote no answer`);
    }
  } catch (error) {
    if (!(error instanceof HttpError)) throw error;
    if (res.headersSent) {
      res.destroy();
      return;
    }
    writeReply(res, fail(error.status, error.code, error.message));
  } finally {
    if (bodyPromise === null) req.resume();
  }
}
