export { PartnerDetailRoute } from './partner-detail-route';
