import { create } from 'zustand';
import { onSessionEnd } from '../session-data';

/** Why the latest refresh of the alert feed failed, and when the feed was last read (null: never). */
export interface AlertFeedFailure {
  reason: string;
  since: number | null;
}

interface AlertFeedStatus {
  /** Null while the latest finished refresh read the feed, or before any has finished. */
  failure: AlertFeedFailure | null;
  /** Reads the feed again; set by the module that reads it. */
  retry: () => void;
  report(failure: AlertFeedFailure | null): void;
  setRetry(retry: () => void): void;
}

/**
 * How the app store's alert feed fared at its latest refresh, for every place that shows
 * the feed's alerts: a list that could not be read must not pass for a quiet fleet.
 */
export const useAlertFeedStatus = create<AlertFeedStatus>()((set) => ({
  failure: null,
  retry: () => undefined,
  report: (failure) => set({ failure }),
  setRetry: (retry) => set({ retry }),
}));

// The next account's feed has not been read yet, well or badly.
onSessionEnd(() => useAlertFeedStatus.getState().report(null));
