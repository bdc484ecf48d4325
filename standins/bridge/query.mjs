// @ts-check
import { HttpError } from "./http-io.mjs";

const UNIT_MS = { m: 60_000, h: 3_600_000, d: 86_400_000 };

/**
 * Reads a time bound that is either an ISO-8601 instant or a window code such as
 * "24h", "7d" or "15m" counted back from `now`.
 * @param {string | null} text
 * @param {string} name
 * @param {number} now
 * @returns {number | undefined} epoch milliseconds
 */
export function parseInstant(text, name, now) {
  if (text === null || text === "") return undefined;
  const window = /^(\d+)([mhd])$/.exec(text);
  if (window) return now - Number(window[1]) * UNIT_MS[/** @type {"m" | "h" | "d"} */ (window[2])];
  const at = Date.parse(text);
  if (Number.isNaN(at)) {
    throw new HttpError(400, "BAD_REQUEST", `${name} must be an ISO-8601 time or a window such as 24h`);
  }
  return at;
}

/**
 * @param {string | null} text
 * @param {string} name
 * @param {{ min?: number, max?: number }} [range]
 * @returns {number | undefined}
 */
export function parseNumber(text, name, range = {}) {
  if (text === null || text === "") return undefined;
  const value = Number(text);
  if (!Number.isFinite(value)) throw new HttpError(400, "BAD_REQUEST", `${name} must be a number`);
  if ((range.min !== undefined && value < range.min) || (range.max !== undefined && value > range.max)) {
    throw new HttpError(400, "BAD_REQUEST", `${name} is out of range`);
  }
  return value;
}

/**
 * @param {unknown} body
 * @returns {Record<string, unknown>}
 */
export function requireObject(body) {
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    throw new HttpError(400, "BAD_REQUEST", "Expected a JSON object");
  }
  return /** @type {Record<string, unknown>} */ (body);
}

/**
 * @param {Record<string, unknown>} body
 * @param {string} key
 * @returns {string}
 */
export function requireText(body, key) {
  const value = body[key];
  if (typeof value !== "string" || value.trim() === "") {
    throw new HttpError(400, "BAD_REQUEST", `${key} is required`);
  }
  return value;
}

/**
 * @param {Record<string, unknown>} body
 * @param {string} key
 * @returns {string | undefined}
 */
export function optionalText(body, key) {
  const value = body[key];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "string") throw new HttpError(400, "BAD_REQUEST", `${key} must be a string`);
  return value;
}
