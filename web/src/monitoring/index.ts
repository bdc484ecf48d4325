export { PartnerDetailRoute } from './partner-detail-route';
export { SourcesPage } from './sources/sources-page';
