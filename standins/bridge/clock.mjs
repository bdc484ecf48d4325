// @ts-check

/**
 * The one clock every figure and time stamp of the stand-in is read from. It
 * follows the system clock unless a test pins it, so that figures read by
 * separate requests can be compared at one instant.
 */
export class StandinClock {
  /** @type {number | null} */
  pinnedAt = null;

  /** Epoch milliseconds: the pinned instant, else the system clock. */
  now = () => this.pinnedAt ?? Date.now();

  /**
   * Holds the clock at `at`, or lets it follow the system clock again with null.
   * @param {number | null} at epoch milliseconds
   */
  pin(at) {
    this.pinnedAt = at;
  }
}
