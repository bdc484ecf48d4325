// @ts-check
// Large answers on demand, so that a test or a benchmark can see how the page bears them:
// many interfaces, a long dashboard series, a query answer of many wide points, and a chat
// reply streamed in many long pieces. Each is off (0) until the control endpoint sets it.
import { HttpError } from "./http-io.mjs";

const MINUTE_MS = 60_000;

/** The most of each a control request may ask for: enough for any client's limits. */
export const VOLUME_LIMITS = {
  interfaces: 100_000,
  seriesPoints: 5_000_000,
  queryPoints: 1_000_000,
  pointMembers: 200,
  replyDeltas: 100_000,
  deltaCharacters: 1_000_000,
};

/** @typedef {keyof typeof VOLUME_LIMITS} VolumeKey */

export class VolumeSettings {
  constructor() {
    /** Interfaces listed in all, the fleet's own first; 0 lists the fleet alone. */
    this.interfaces = 0;
    /** Points of each series of the fleet dashboard (volume and error rate). */
    this.seriesPoints = 0;
    /** Points of an analytics time-series answer. */
    this.queryPoints = 0;
    /** Members of each of those points, `bucket` and `value` among them. */
    this.pointMembers = 2;
    /** Deltas of a chat reply. */
    this.replyDeltas = 0;
    /** Characters of each of those deltas. */
    this.deltaCharacters = 1000;
  }

  /**
   * Sets the members the request names, each a whole number within its limit.
   * @param {Record<string, unknown>} input
   */
  set(input) {
    for (const [key, value] of Object.entries(input)) {
      if (!(key in VOLUME_LIMITS)) throw new HttpError(400, "BAD_REQUEST", `Unknown volume '${key}'`);
      const limit = VOLUME_LIMITS[/** @type {VolumeKey} */ (key)];
      if (typeof value !== "number" || !Number.isInteger(value) || value < 0 || value > limit) {
        throw new HttpError(400, "BAD_REQUEST", `${key} must be a whole number from 0 to ${limit}`);
      }
    }
    Object.assign(this, input);
    return this.describe();
  }

  describe() {
    return {
      interfaces: this.interfaces,
      seriesPoints: this.seriesPoints,
      queryPoints: this.queryPoints,
      pointMembers: this.pointMembers,
      replyDeltas: this.replyDeltas,
      deltaCharacters: this.deltaCharacters,
    };
  }
}

/**
 * The interface records padded with copies of them under new ids and names
 * ("Volume interface 00001" and on) up to the count asked for.
 * @template {{ id: string, name: string }} R
 * @param {R[]} records
 * @param {number} count
 * @returns {R[]}
 */
export function paddedInterfaces(records, count) {
  if (count <= records.length || records.length === 0) return records;
  const padded = [...records];
  const width = String(count).length;
  for (let index = records.length; index < count; index += 1) {
    const number = String(index - records.length + 1).padStart(width, "0");
    padded.push({
      ...records[index % records.length],
      id: `volume-iface-${number}`,
      name: `Volume interface ${number}`,
    });
  }
  return padded;
}

/**
 * `count` points one minute apart, ending at `now`, written as a JSON list: each with its
 * bucket, a value from `valueAt`, and `extra` further members the page does not read.
 * Written as text, since a million points built as objects take the stand-in many seconds.
 * @param {number} count
 * @param {number} now
 * @param {(index: number) => number} valueAt
 * @param {number} [extra]
 */
function minutePointsJson(count, now, valueAt, extra = 0) {
  const start = Math.floor(now / MINUTE_MS) * MINUTE_MS - (count - 1) * MINUTE_MS;
  const parts = new Array(count);
  for (let index = 0; index < count; index += 1) {
    let point = `{"bucket":"${new Date(start + index * MINUTE_MS).toISOString()}","value":${valueAt(index)}`;
    for (let member = 0; member < extra; member += 1) {
      const name = `extra${String(member + 1).padStart(2, "0")}`;
      point += member % 2 === 0 ? `,"${name}":${index + member}` : `,"${name}":"note ${member}"`;
    }
    parts[index] = `${point}}`;
  }
  return `[${parts.join(",")}]`;
}

/** @param {number} index */
const volumeAt = (index) => Math.round(500 + 400 * Math.sin(index / 229) + (index % 997 === 0 ? 3000 : 0));
/** @param {number} index */
const rateAt = (index) => Math.round((2 + 1.5 * Math.cos(index / 311) + (index % 1009 === 0 ? 40 : 0)) * 100) / 100;

/**
 * A success envelope for `data` with further members already written as JSON.
 * @param {Record<string, unknown>} data
 * @param {Record<string, Buffer>} written
 * @returns {import("./http-io.mjs").JsonReply}
 */
function okWith(data, written) {
  const head = JSON.stringify(data);
  /** @type {Array<string | Buffer>} */
  const chunks = [`{"success":true,"data":${head.slice(0, -1)}`];
  Object.entries(written).forEach(([key, json], index) => {
    chunks.push(`${index === 0 && head === "{}" ? "" : ","}${JSON.stringify(key)}:`, json);
  });
  chunks.push("}}");
  return { status: 200, chunks };
}

/** The long answers written last, by what they hold, so that a second read costs nothing. */
const written = new Map();

/**
 * @param {string} key
 * @param {() => string} write
 */
function once(key, write) {
  if (!written.has(key)) {
    if (written.size >= 4) written.clear();
    written.set(key, Buffer.from(write(), "utf8"));
  }
  return /** @type {Buffer} */ (written.get(key));
}

const volumeSeries = (/** @type {number} */ count, /** @type {number} */ now) =>
  once(`volume:${count}`, () => `{"dataPoints":${minutePointsJson(count, now, volumeAt)}}`);
const rateSeries = (/** @type {number} */ count, /** @type {number} */ now) =>
  once(`rate:${count}`, () => `{"dataPoints":${minutePointsJson(count, now, rateAt)}}`);
const widePoints = (/** @type {number} */ count, /** @type {number} */ members, /** @type {number} */ now) =>
  once(`query:${count}:${members}`, () => minutePointsJson(count, now, volumeAt, Math.max(0, members - 2)));

/**
 * Writes the long answers the settings ask for now, when the control endpoint sets them:
 * writing a million points holds the stand-in for seconds, and a page whose probes go
 * unanswered meanwhile would take the Bridge for gone.
 * @param {VolumeSettings} volume
 * @param {number} now
 */
export function writeVolumeAnswers(volume, now) {
  if (volume.seriesPoints > 0) {
    volumeSeries(volume.seriesPoints, now);
    rateSeries(volume.seriesPoints, now);
  }
  if (volume.queryPoints > 0) widePoints(volume.queryPoints, volume.pointMembers, now);
}

/**
 * The fleet dashboard with its two series `count` points long.
 * @param {Record<string, unknown>} document
 * @param {number} count
 * @param {number} now
 */
export function longDashboardReply(document, count, now) {
  const rest = { ...document };
  delete rest.throughputSeries;
  delete rest.errorSeries;
  return okWith(rest, {
    throughputSeries: volumeSeries(count, now),
    errorSeries: rateSeries(count, now),
  });
}

/**
 * An analytics answer of `count` points, each with `members` members: `bucket`, `value`
 * and further ones the page does not read.
 * @param {Record<string, unknown>} result
 * @param {number} count
 * @param {number} members
 * @param {number} now
 */
export function wideQueryReply(result, count, members, now) {
  const rest = { ...result };
  delete rest.dataPoints;
  return okWith(rest, { dataPoints: widePoints(count, members, now) });
}

const WORDS = ["interface", "message", "segment", "feed", "latency", "error", "acknowledged", "queue", "PV1", "OBX"];

/**
 * A reply of `deltas` pieces of `characters` characters each: words and spaces, with no
 * line end, so that nothing in the text itself divides it. Each piece starts with its
 * number, so that the last one can be recognised.
 * @param {number} deltas
 * @param {number} characters
 * @returns {Generator<string>}
 */
export function* longReplyDeltas(deltas, characters) {
  for (let index = 0; index < deltas; index += 1) {
    let piece = `d${index} `;
    for (let word = index; piece.length < characters; word += 1) piece += `${WORDS[word % WORDS.length]} `;
    yield piece.slice(0, characters);
  }
}
