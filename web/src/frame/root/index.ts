export { NorvAppShell, COPILOT_OPEN_KEY } from './norv-app-shell';
export { NorvFrame, BOTTOM_DOCK_KEY, ACTIVITY_BAR_EXPANDED_KEY } from './norv-frame';
export { NORV_ACTIVITY_SECTIONS } from './activity-sections';
export { LiveAlertTail, LIVE_ALERT_TAIL_ID } from './live-alert-tail';
export { RecentEvents, RECENT_EVENTS_ID } from './recent-events';
export { ConnectionModeChip } from './connection-mode-chip';
export { FleetMiniMap, MINI_MAP_LIMIT } from './fleet-mini-map';
export { alertAge } from './alert-age';
