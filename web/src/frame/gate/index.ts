export { probeBridge, PROBE_TIMEOUT_MS } from '@/client-core';
export {
  useBridgeLinkStatus,
  BRIDGE_PROBE_INTERVAL_MS,
  DEFAULT_BRIDGE_PORT,
  type BridgeLinkStatus,
  type BridgeLinkResult,
} from './use-bridge-link-status';
export { useReloadableSession, type ReloadableSession } from './use-reloadable-session';
export {
  SessionBridgeGate,
  isUngatedPath,
  GATE_OFFLINE_DESCRIPTION,
  type SessionBridgeGateProps,
} from './session-bridge-gate';
export { BridgeOffline, type BridgeOfflineProps } from './bridge-offline';
export { SignInScreen, ACCOUNT_HOST } from './sign-in-screen';
export { NotFoundScreen } from './not-found-screen';
export { RootErrorScreen, type RootErrorScreenProps } from './root-error-screen';
