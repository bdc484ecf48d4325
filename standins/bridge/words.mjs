// @ts-check
import { HttpError } from "./http-io.mjs";

/**
 * Words appended to the Bridge's answers through the control endpoint, so that a test can
 * see how the page draws any text the Bridge may send: each aims at the answers of the GET
 * requests whose path begins with a prefix, and appends its word to every string held by
 * one of the named members, wherever they stand in the answer (in a list too).
 * @typedef {object} AppendedWord
 * @property {string} path Prefix of the request paths it applies to.
 * @property {string[]} members The members whose strings get the word.
 * @property {string} word
 */

export class WordStore {
  constructor() {
    /** @type {AppendedWord[]} */
    this.words = [];
  }

  /**
   * Adds a word from a control request.
   * @param {Record<string, unknown>} input
   * @returns {{ path: string, members: string[], length: number }}
   */
  add(input) {
    const { path, members, word } = input;
    if (typeof path !== "string" || !path.startsWith("/api/")) {
      throw new HttpError(400, "BAD_REQUEST", "path must be a path prefix under /api/");
    }
    if (!Array.isArray(members) || members.length === 0 || !members.every((m) => typeof m === "string")) {
      throw new HttpError(400, "BAD_REQUEST", "members must name at least one member");
    }
    if (typeof word !== "string") throw new HttpError(400, "BAD_REQUEST", "word must be a string");
    this.words.push({ path, members: /** @type {string[]} */ (members), word });
    return { path, members: /** @type {string[]} */ (members), length: word.length };
  }

  clear() {
    const count = this.words.length;
    this.words = [];
    return count;
  }

  /**
   * The answer body with the words aimed at `pathname` appended.
   * @param {string} pathname
   * @param {unknown} body
   */
  apply(pathname, body) {
    let result = body;
    for (const entry of this.words) {
      if (pathname.startsWith(entry.path)) result = appended(result, new Set(entry.members), entry.word, false);
    }
    return result;
  }
}

/**
 * @param {unknown} value
 * @param {Set<string>} members
 * @param {string} word
 * @param {boolean} isNamed Whether `value` is held by a named member.
 * @returns {unknown}
 */
function appended(value, members, word, isNamed) {
  if (typeof value === "string") return isNamed ? value + word : value;
  if (Array.isArray(value)) return value.map((item) => appended(item, members, word, isNamed));
  if (typeof value !== "object" || value === null) return value;
  /** @type {Record<string, unknown>} */
  const copy = {};
  for (const [key, member] of Object.entries(value)) copy[key] = appended(member, members, word, members.has(key));
  return copy;
}
