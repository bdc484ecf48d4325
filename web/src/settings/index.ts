export {
  NorvSettingsPage,
  initialSettingsTab,
  SETTINGS_TAB_IDS,
  type NorvSettingsPageProps,
  type SettingsTabId,
} from './norv-settings-page';
export { SettingsShell, type SettingsShellProps } from './settings-shell';
export {
  PaidValueHistoryPanel,
  type PaidValueHistoryPanelProps,
} from './value-history/paid-value-history-panel';
export { AmbientSuggestionsSettings } from './pages/ambient-suggestions-settings';
