// @ts-check

export const MINUTE_MS = 60_000;
export const HOUR_MS = 60 * MINUTE_MS;
export const DAY_MS = 24 * HOUR_MS;

/** Thirty days of one-minute buckets: enough for the longest window any view asks for. */
export const RETENTION_MINUTES = 30 * 24 * 60;

/**
 * @typedef {object} TrafficTotals
 * @property {number} total
 * @property {number} failed
 * @property {number} latencySum Sum of per-message processing times in milliseconds.
 */

/**
 * @typedef {TrafficTotals & { start: number }} TrafficBucket
 */

/**
 * Per-minute message counters of one interface, kept in a fixed ring of typed
 * arrays so that a month of history costs about a megabyte and never grows.
 */
export class TrafficSeries {
  constructor() {
    this.minutes = new Int32Array(RETENTION_MINUTES).fill(-1);
    this.total = new Uint32Array(RETENTION_MINUTES);
    this.failed = new Uint32Array(RETENTION_MINUTES);
    this.latency = new Float64Array(RETENTION_MINUTES);
  }

  /**
   * Adds traffic to the minute that holds the instant `at`.
   * @param {number} at epoch milliseconds
   * @param {number} total
   * @param {number} failed
   * @param {number} latencySum
   */
  add(at, total, failed, latencySum) {
    const minute = Math.floor(at / MINUTE_MS);
    const slot = minute % RETENTION_MINUTES;
    if (this.minutes[slot] !== minute) {
      this.minutes[slot] = minute;
      this.total[slot] = 0;
      this.failed[slot] = 0;
      this.latency[slot] = 0;
    }
    this.total[slot] += total;
    this.failed[slot] += failed;
    this.latency[slot] += latencySum;
  }

  /**
   * Totals over the minutes whose start lies in [from, to).
   * @param {number} from
   * @param {number} to
   * @returns {TrafficTotals}
   */
  sum(from, to) {
    const result = { total: 0, failed: 0, latencySum: 0 };
    this.#each(from, to, (slot) => {
      result.total += this.total[slot];
      result.failed += this.failed[slot];
      result.latencySum += this.latency[slot];
    });
    return result;
  }

  /**
   * Totals grouped into consecutive buckets of `bucketMs`, aligned to the bucket size.
   * @param {number} from
   * @param {number} to
   * @param {number} bucketMs a whole number of minutes
   * @returns {TrafficBucket[]}
   */
  buckets(from, to, bucketMs) {
    const first = Math.floor(from / bucketMs) * bucketMs;
    /** @type {TrafficBucket[]} */
    const buckets = [];
    for (let start = first; start < to; start += bucketMs) {
      buckets.push({ start, total: 0, failed: 0, latencySum: 0 });
    }
    this.#each(first, to, (slot, minuteStart) => {
      const bucket = buckets[Math.floor((minuteStart - first) / bucketMs)];
      bucket.total += this.total[slot];
      bucket.failed += this.failed[slot];
      bucket.latencySum += this.latency[slot];
    });
    return buckets;
  }

  /**
   * @param {number} from
   * @param {number} to
   * @param {(slot: number, minuteStart: number) => void} visit
   */
  #each(from, to, visit) {
    const lastMinute = Math.ceil(to / MINUTE_MS) - 1;
    const firstMinute = Math.max(Math.floor(from / MINUTE_MS), lastMinute - RETENTION_MINUTES + 1);
    for (let minute = firstMinute; minute <= lastMinute; minute += 1) {
      const slot = minute % RETENTION_MINUTES;
      if (this.minutes[slot] === minute) visit(slot, minute * MINUTE_MS);
    }
  }
}
