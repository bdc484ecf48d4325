export * from './shell-bridge';
export type { ShellEvent, ShellStore, ShellWindow } from './shell-globals';
export * from './session';
export * from './bridge-diagnostics';
export * from './bridge-connection';
export * from './bridge-envelope';
export { noteBridgeLink, refusedErr, REFUSED_MESSAGE, __resetBridgeLink } from './bridge-link';
export { probeBridge, PROBE_TIMEOUT_MS } from './bridge-probe';
export * from './record-list';
export { get, post, put, del, getBlob, getText, type OperatorReadOptions } from './bridge-client';
export * from './bridge-stream';
export * from './bridge-request';
export { READ_TIME_LIMIT_MS, readTimeLimitMs, watchForStall } from './read-time-limit';
export * from './use-overdue';
export * from './use-bridge-call';
export * from './realtime-hub';
export * from './records';
export * from './monitoring-answers';
export {
  downsampleSeriesIndexes,
  READ_COLUMNS,
  thinSeries,
  type SeriesPoint,
  type ThinnedSeries,
} from './series-thinning';
export type { DashboardAnswer, FleetDashboardAnswer, TimeSeriesAnswer } from './large-answers';
export { getLargeAnswer } from './large-answer-reader';
export { getDownload, DOWNLOAD_CUT_MESSAGE, type DownloadOptions } from './bridge-download';
export { bridgeAlertSchema, mapAlert, mapSeverity, type BridgeAlert } from './mappers';
export { isSameJson, readFeedRecord, type CachedFeedAlert } from './feed-records';
export { AlertFeedReader, type FeedWorkerRead } from './alert-feed-reader';
export * from './api';
export * from './storage';
export * from './stores/norv-store';
export * from './stores/selection-store';
export * from './stores/alert-feed-status';
export * from './session-data';
export * from './value-ledger';
export * from './shell-window';
export * from './routing/detail-route-id';
export * from './routing/leave-guard';
export * from './yield-to-page';
