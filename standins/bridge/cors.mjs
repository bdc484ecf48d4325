// @ts-check

/** The page's own origin inside the desktop shell. */
export const APP_ORIGIN = "norv://app";

/**
 * Headers the page must be able to read from a cross-origin answer: the identity
 * pair the link probe and diagnostics look at, and the download file name.
 */
const EXPOSED_HEADERS = "x-corvane-bridge, x-corvane-bridge-pid, Content-Disposition";

const ALLOWED_METHODS = "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS";

/**
 * Origins allowed to read the Bridge's answers: the shell's page, and pages served
 * from this machine's loopback addresses (development servers and browser tests).
 * Any other site the user visits must not be able to read local monitoring data.
 * @param {string} origin
 */
export function isAllowedOrigin(origin) {
  if (origin === APP_ORIGIN) return true;
  let url;
  try {
    url = new URL(origin);
  } catch {
    return false;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return false;
  return url.hostname === "127.0.0.1" || url.hostname === "localhost" || url.hostname === "[::1]";
}

/**
 * Adds the CORS answer headers for the request's origin. The origin is reflected
 * with credentials allowed, because the realtime hub's client negotiates with
 * credentials included, which rules out the "*" wildcard.
 * @param {import("node:http").IncomingMessage} req
 * @param {import("node:http").ServerResponse} res
 * @returns {boolean} false when the request comes from an origin that is not allowed
 */
export function applyCors(req, res) {
  const origin = req.headers.origin;
  res.setHeader("Vary", "Origin");
  if (origin === undefined) return true;
  if (!isAllowedOrigin(origin)) return false;
  res.setHeader("Access-Control-Allow-Origin", origin);
  res.setHeader("Access-Control-Allow-Credentials", "true");
  res.setHeader("Access-Control-Expose-Headers", EXPOSED_HEADERS);
  return true;
}

/**
 * Answers a preflight request.
 * @param {import("node:http").IncomingMessage} req
 * @param {import("node:http").ServerResponse} res
 */
export function answerPreflight(req, res) {
  if (!applyCors(req, res)) {
    res.writeHead(403);
    res.end();
    return;
  }
  const requested = req.headers["access-control-request-headers"];
  res.writeHead(204, {
    "Access-Control-Allow-Methods": ALLOWED_METHODS,
    ...(requested ? { "Access-Control-Allow-Headers": requested } : {}),
    "Access-Control-Max-Age": "600",
  });
  res.end();
}
