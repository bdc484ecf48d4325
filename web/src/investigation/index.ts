export { InspectDetailRoute } from './inspect-detail-route';
