/**
 * Heights of a list's items, measured where drawn and estimated elsewhere, with their
 * running offsets, so that the items in view are found by a binary search.
 */
export class RunningHeights {
  heights = new Float64Array(0);
  offsets = new Float64Array(1);

  /** Starts again from these estimated heights. */
  fill(heights: Float64Array<ArrayBuffer>): void {
    this.heights = heights;
    this.offsets = new Float64Array(heights.length + 1);
    this.recompute();
  }

  recompute(): void {
    for (let index = 0; index < this.heights.length; index += 1)
      this.offsets[index + 1] = (this.offsets[index] ?? 0) + (this.heights[index] ?? 0);
  }

  /** Keeps a measured height; true when it differs from the one kept. */
  set(index: number, height: number): boolean {
    if (index < 0 || index >= this.heights.length || Math.abs((this.heights[index] ?? 0) - height) < 0.5)
      return false;
    this.heights[index] = height;
    return true;
  }

  /** The first item whose bottom lies below `y`. */
  indexAt(y: number): number {
    let low = 0;
    let high = this.heights.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if ((this.offsets[middle + 1] ?? 0) <= y) low = middle + 1;
      else high = middle;
    }
    return low;
  }

  offset(index: number): number {
    return this.offsets[Math.max(0, Math.min(index, this.heights.length))] ?? 0;
  }
}
