export { AlertDetailRoute } from './alert-detail-route';
