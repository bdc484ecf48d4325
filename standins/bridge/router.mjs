// @ts-check

/**
 * Everything a route handler can reach.
 * @typedef {object} RequestContext
 * @property {import("node:http").IncomingMessage} req
 * @property {import("node:http").ServerResponse} res
 * @property {URL} url
 * @property {Record<string, string>} params Decoded path parameters.
 * @property {() => Promise<unknown>} body The request body parsed as JSON, read once on demand.
 * @property {import("./services.mjs").BridgeServices} services
 * @property {boolean} cutStream An injected fault asks for the answer to be cut off part way.
 * @property {"cut-stream" | "bad-line" | "early-end" | null} [streamFault] How an injected fault spoils an NDJSON answer.
 */

/**
 * A handler answers with a reply, or writes the response itself and answers nothing.
 * @typedef {(ctx: RequestContext) => import("./http-io.mjs").JsonReply | void | Promise<import("./http-io.mjs").JsonReply | void>} Handler
 */

/**
 * @typedef {{ kind: "found", handler: Handler, params: Record<string, string> }
 *   | { kind: "method-not-allowed", allowed: string[] }
 *   | { kind: "bad-path" }
 *   | { kind: "not-found" }} RouteMatch
 */

/**
 * @typedef {object} Route
 * @property {string} method
 * @property {string[]} segments Literal segments, or ":name" for a parameter.
 * @property {Handler} handler
 */

/** A small method-and-path router; path parameters are single, percent-decoded segments. */
export class Router {
  constructor() {
    /** @type {Route[]} */
    this.routes = [];
  }

  /**
   * @param {string} method
   * @param {string} pattern e.g. "/api/norv/silences/:name"
   * @param {Handler} handler
   */
  add(method, pattern, handler) {
    this.routes.push({
      method,
      segments: pattern.split("/").slice(1),
      handler,
    });
    return this;
  }

  /** @param {string} pattern @param {Handler} handler */
  get(pattern, handler) {
    return this.add("GET", pattern, handler);
  }

  /** @param {string} pattern @param {Handler} handler */
  post(pattern, handler) {
    return this.add("POST", pattern, handler);
  }

  /** @param {string} pattern @param {Handler} handler */
  put(pattern, handler) {
    return this.add("PUT", pattern, handler);
  }

  /** @param {string} pattern @param {Handler} handler */
  patch(pattern, handler) {
    return this.add("PATCH", pattern, handler);
  }

  /** @param {string} pattern @param {Handler} handler */
  delete(pattern, handler) {
    return this.add("DELETE", pattern, handler);
  }

  /**
   * @param {string} method
   * @param {string} pathname the raw, still percent-encoded path
   * @returns {RouteMatch}
   */
  match(method, pathname) {
    const parts = pathname.split("/").slice(1);
    /** @type {string[]} */
    const allowed = [];
    for (const route of this.routes) {
      const params = matchSegments(route.segments, parts);
      if (params === null) continue;
      if (params === undefined) return { kind: "bad-path" };
      if (route.method === method || (method === "HEAD" && route.method === "GET")) {
        return { kind: "found", handler: route.handler, params };
      }
      allowed.push(route.method);
    }
    return allowed.length > 0 ? { kind: "method-not-allowed", allowed } : { kind: "not-found" };
  }
}

/**
 * @param {string[]} segments
 * @param {string[]} parts
 * @returns {Record<string, string> | null | undefined} null when the path does not fit,
 *   undefined when it fits but a parameter is not valid percent-encoding
 */
function matchSegments(segments, parts) {
  if (segments.length !== parts.length) return null;
  /** @type {Record<string, string>} */
  const params = {};
  for (let i = 0; i < segments.length; i += 1) {
    const segment = segments[i];
    if (segment.startsWith(":")) {
      if (parts[i] === "") return null;
      try {
        params[segment.slice(1)] = decodeURIComponent(parts[i]);
      } catch {
        return undefined;
      }
    } else if (segment !== parts[i]) {
      return null;
    }
  }
  return params;
}
