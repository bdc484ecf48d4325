// @ts-check
import { HttpError } from "./http-io.mjs";

/**
 * Faults injected through the control endpoint, each aimed at the requests
 * whose path begins with a prefix, or only at the one path when armed as exact
 * (so a read can fail alone while the reads under it still answer). Unlike a scenario, a fault is narrow and
 * short-lived: it fires a given number of times and is then gone. "repeat-record" answers
 * a list with its first record listed once more at the end, as a Bridge naming one record
 * twice would.
 */
export const FAULT_KINDS = /** @type {const} */ ([
  "latency",
  "http-error",
  "malformed-json",
  "cut-stream",
  "bad-line",
  "early-end",
  "refuse",
  "version-conflict",
  "repeat-record",
]);

/** @typedef {(typeof FAULT_KINDS)[number]} FaultKind */

/**
 * @typedef {object} Fault
 * @property {string} id
 * @property {FaultKind} kind
 * @property {string} path Prefix of the request paths it applies to.
 * @property {boolean} exact Applies to that path alone, not to the paths under it.
 * @property {string | null} method Only requests of this method, or any.
 * @property {number | null} remaining Times left to fire; null fires until cleared.
 * @property {number} latencyMs Used by "latency".
 * @property {number} status Used by "http-error".
 */

/**
 * @param {unknown} value
 * @param {string} name
 * @param {number} fallback
 * @param {number} max
 */
function whole(value, name, fallback, max) {
  if (value === undefined || value === null) return fallback;
  if (typeof value !== "number" || !Number.isInteger(value) || value < 0 || value > max) {
    throw new HttpError(400, "BAD_REQUEST", `${name} must be a whole number from 0 to ${max}`);
  }
  return value;
}

export class FaultStore {
  constructor() {
    /** @type {Fault[]} */
    this.faults = [];
    this.sequence = 0;
  }

  /**
   * Adds a fault from a control request.
   * @param {Record<string, unknown>} input
   */
  add(input) {
    const kind = input.kind;
    if (typeof kind !== "string" || !FAULT_KINDS.includes(/** @type {FaultKind} */ (kind))) {
      throw new HttpError(400, "BAD_REQUEST", `kind must be one of ${FAULT_KINDS.join(", ")}`);
    }
    const path = input.path ?? "/api/";
    if (typeof path !== "string" || !path.startsWith("/") || path.startsWith("/__control")) {
      throw new HttpError(400, "BAD_REQUEST", "path must be a path prefix outside /__control/");
    }
    const method = input.method ?? null;
    if (method !== null && (typeof method !== "string" || !/^[A-Z]+$/.test(method))) {
      throw new HttpError(400, "BAD_REQUEST", "method must be an upper-case HTTP method");
    }
    const exact = input.exact ?? false;
    if (typeof exact !== "boolean") throw new HttpError(400, "BAD_REQUEST", "exact must be true or false");
    const times = whole(input.times, "times", 1, 1_000_000);
    const status = whole(input.status, "status", 502, 599);
    if (status < 400) throw new HttpError(400, "BAD_REQUEST", "status must be an error status, 400 to 599");
    this.sequence += 1;
    /** @type {Fault} */
    const fault = {
      id: `fault-${this.sequence}`,
      kind: /** @type {FaultKind} */ (kind),
      path,
      exact,
      method,
      remaining: times === 0 ? null : times,
      latencyMs: whole(input.latencyMs, "latencyMs", 2000, 120_000),
      status,
    };
    this.faults.push(fault);
    return fault;
  }

  clear() {
    const count = this.faults.length;
    this.faults = [];
    return count;
  }

  /**
   * Takes the first fault that applies to a request, counting it down.
   * @param {string} method
   * @param {string} pathname
   * @returns {Fault | null}
   */
  take(method, pathname) {
    const index = this.faults.findIndex(
      (f) =>
        (f.exact ? pathname === f.path : pathname.startsWith(f.path)) && (f.method === null || f.method === method),
    );
    if (index < 0) return null;
    const fault = this.faults[index];
    if (fault.remaining !== null) {
      fault.remaining -= 1;
      if (fault.remaining === 0) this.faults.splice(index, 1);
    }
    return fault;
  }
}
