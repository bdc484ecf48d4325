// A hidden window runs no animation frames, so a batch also goes out after this long.
export const HIDDEN_FLUSH_MS = 250;

export interface FrameBatch<Item> {
  /** Keeps the item for the next batch, in arrival order. */
  push(item: Item): void;
  /** Hands over what is waiting now instead of at the next frame. */
  flush(): void;
  /** Drops what is waiting and the scheduled hand-over. */
  cancel(): void;
}

/**
 * Gathers items that arrive one by one and hands them to `apply` together, at most once
 * an animation frame: a burst of thousands then costs a few store updates and redraws
 * instead of one each, and the page keeps time for its timers and input in between.
 */
export function batchPerFrame<Item>(apply: (items: Item[]) => void): FrameBatch<Item> {
  let pending: Item[] = [];
  let frame: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const unschedule = () => {
    if (frame !== null) cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
    frame = null;
    timer = null;
  };
  const flush = () => {
    unschedule();
    if (pending.length === 0) return;
    const items = pending;
    pending = [];
    apply(items);
  };

  return {
    push(item) {
      pending.push(item);
      if (frame !== null || timer !== null) return;
      frame = requestAnimationFrame(flush);
      timer = setTimeout(flush, HIDDEN_FLUSH_MS);
    },
    flush,
    cancel() {
      unschedule();
      pending = [];
    },
  };
}
