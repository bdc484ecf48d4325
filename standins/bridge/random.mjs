// @ts-check

/**
 * A small seeded random source. The simulation draws every number from one of
 * these so that a run started with the same seed produces the same fleet.
 *
 * @typedef {object} Random
 * @property {() => number} next A float in [0, 1).
 * @property {(min: number, max: number) => number} int An integer in [min, max].
 * @property {<T>(items: readonly T[]) => T} pick One element of a non-empty list.
 * @property {(probability: number) => boolean} chance True with the given probability.
 * @property {(mean: number) => number} poisson A Poisson-distributed count.
 * @property {(mean: number, spread: number) => number} gaussian A normally distributed value.
 */

/**
 * Creates a random source. With a seed the sequence is mulberry32 and repeatable;
 * without one it is seeded from the clock.
 *
 * @param {number | undefined} seed
 * @returns {Random}
 */
export function createRandom(seed) {
  let state = (seed ?? Date.now() ^ (process.pid << 16)) >>> 0;

  function next() {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }

  /** @param {number} min @param {number} max */
  function int(min, max) {
    return min + Math.floor(next() * (max - min + 1));
  }

  /** @template T @param {readonly T[]} items @returns {T} */
  function pick(items) {
    return items[Math.floor(next() * items.length)];
  }

  /** @param {number} probability */
  function chance(probability) {
    return next() < probability;
  }

  /** @param {number} mean @param {number} spread */
  function gaussian(mean, spread) {
    const u = 1 - next();
    const v = next();
    return mean + spread * Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * v);
  }

  // Knuth's method is exact for small means; larger means use the normal
  // approximation, which is plenty for traffic counts and much cheaper.
  /** @param {number} mean */
  function poisson(mean) {
    if (mean <= 0) return 0;
    if (mean > 30) return Math.max(0, Math.round(gaussian(mean, Math.sqrt(mean))));
    const limit = Math.exp(-mean);
    let k = 0;
    let p = 1;
    do {
      k += 1;
      p *= next();
    } while (p > limit);
    return k - 1;
  }

  return { next, int, pick, chance, poisson, gaussian };
}
