export { AlertDetailRoute } from './alert-detail-route';
export { AlertQueueScreen } from './alert-queue-screen';
export { SilencesScreen } from './silences-screen';
export { AlertWorkspaceScreen } from './alert-workspace-screen';
