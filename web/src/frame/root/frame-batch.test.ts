import { afterEach, describe, expect, it, vi } from 'vitest';
import { HIDDEN_FLUSH_MS, batchPerFrame } from './frame-batch';

describe('a per-frame batch', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['a shown window, at its next frame', true, 16],
    ['a hidden window, which runs no frames, after a short wait', false, HIDDEN_FLUSH_MS],
  ])('hands over everything pushed, in order and in one call, in %s', (_, runsFrames, waitMs) => {
    vi.useFakeTimers();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal('cancelAnimationFrame', () => undefined);
    const apply = vi.fn<(items: number[]) => void>();
    const batch = batchPerFrame(apply);

    for (let item = 0; item < 1000; item += 1) batch.push(item);
    vi.advanceTimersByTime(waitMs - 1);
    if (runsFrames) frames.splice(0).forEach((frame) => frame(0));
    else expect(apply).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);

    expect(apply).toHaveBeenCalledTimes(1);
    expect(apply.mock.calls[0]?.[0]).toEqual(Array.from({ length: 1000 }, (_, item) => item));
    // The next item opens a new batch.
    batch.push(1000);
    vi.advanceTimersByTime(HIDDEN_FLUSH_MS);
    expect(apply).toHaveBeenLastCalledWith([1000]);
  });
});
