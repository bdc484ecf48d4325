import { create } from 'zustand';
import { onSessionEnd } from '../session-data';

/** Why the latest refresh of the alert feed failed, and when the feed was last read (null: never). */
export interface AlertFeedFailure {
  reason: string;
  since: number | null;
}

/** How the feed is read again, given by the module that reads it. */
export interface AlertFeedReading {
  /** Reads the feed again now. */
  retry: () => void;
  /** Reads the feed again unless a read is running. */
  reread: () => void;
}

/** The least time between two reads that the Bridge's answers ask for, while a failure stands. */
export const FEED_RECHECK_MS = 10_000;

interface AlertFeedStatus {
  /** Null while the latest finished refresh read the feed, or before any has finished. */
  failure: AlertFeedFailure | null;
  /** Reads the feed again; set by the module that reads it. */
  retry: () => void;
  report(failure: AlertFeedFailure | null): void;
  setReading(reading: AlertFeedReading): void;
  /**
   * Something showed the Bridge answering (alerts came through the hub, the link came back):
   * a standing failure has the feed read again, at once or, within `FEED_RECHECK_MS` of the
   * last such read, when that time is up, so that the notice ends as soon as the feed can
   * be read, wherever the notice is shown.
   */
  bridgeAnswered(): void;
}

let reread: () => void = () => undefined;
let lastRecheckAt = Number.NEGATIVE_INFINITY;
let pendingRecheck: ReturnType<typeof setTimeout> | null = null;

function recheck(): void {
  pendingRecheck = null;
  if (useAlertFeedStatus.getState().failure === null) return;
  lastRecheckAt = Date.now();
  reread();
}

/**
 * How the app store's alert feed fared at its latest read, for every place that shows the
 * feed's alerts: a list that could not be read must not pass for a quiet fleet, and a
 * failure must not outlive the feed's recovery.
 */
export const useAlertFeedStatus = create<AlertFeedStatus>()((set, get) => ({
  failure: null,
  retry: () => undefined,
  report: (failure) => set({ failure }),
  setReading: (reading) => {
    reread = reading.reread;
    set({ retry: reading.retry });
  },
  bridgeAnswered: () => {
    if (get().failure === null || pendingRecheck !== null) return;
    const wait = lastRecheckAt + FEED_RECHECK_MS - Date.now();
    if (wait <= 0) recheck();
    else pendingRecheck = setTimeout(recheck, wait);
  },
}));

// The next account's feed has not been read yet, well or badly.
onSessionEnd(() => {
  if (pendingRecheck !== null) clearTimeout(pendingRecheck);
  pendingRecheck = null;
  lastRecheckAt = Number.NEGATIVE_INFINITY;
  useAlertFeedStatus.getState().report(null);
});
