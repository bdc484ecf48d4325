import { beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetSessionData } from '../session-data';
import { FEED_RECHECK_MS, useAlertFeedStatus } from './alert-feed-status';

const FAILURE = { reason: "Can't reach the Bridge.", since: 1_000 };

beforeEach(() => {
  forgetSessionData();
  vi.useFakeTimers();
});

describe('a feed failure beside the Bridge answering again', () => {
  // Each step: how long after the last one the Bridge answers, and whether a failure
  // stands then; the reads are counted once every wait is over.
  it.each<[string, [number, boolean][], number]>([
    ['a failure, then alerts through the hub', [[0, true]], 1],
    ['no failure', [[0, false]], 0],
    [
      'a burst of answers, the failure still standing',
      [
        [0, true],
        [16, true],
        [16, true],
      ],
      2,
    ],
    [
      'a burst of answers, the failure ending meanwhile',
      [
        [0, true],
        [16, true],
        [16, false],
      ],
      1,
    ],
    [
      'answers a recheck apart',
      [
        [0, true],
        [FEED_RECHECK_MS, true],
      ],
      2,
    ],
  ])('reads the feed again after %s', (_what, steps, reads) => {
    const reread = vi.fn();
    useAlertFeedStatus.getState().setReading({ retry: vi.fn(), reread });
    for (const [after, isFailing] of steps) {
      vi.advanceTimersByTime(after);
      useAlertFeedStatus.getState().report(isFailing ? FAILURE : null);
      useAlertFeedStatus.getState().bridgeAnswered();
    }
    vi.advanceTimersByTime(FEED_RECHECK_MS);
    expect(reread).toHaveBeenCalledTimes(reads);
  });
});
