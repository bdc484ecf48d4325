export { AlertDetailRoute } from './alert-detail-route';
export { AlertQueueScreen, FEED_REFRESH_MS } from './alert-queue-screen';
export { SilencesScreen } from './silences-screen';
export { AlertWorkspaceScreen } from './alert-workspace-screen';
