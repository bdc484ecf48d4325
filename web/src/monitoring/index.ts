export { PartnerDetailRoute } from './partner-detail-route';
export { SourcesPage } from './sources/sources-page';
export { MetricsPage } from './metrics/metrics-page';
export { DashboardSelector } from './dashboards/dashboard-selector';
export { DashboardTemplate, type DashboardTemplateProps } from './dashboards/dashboard-template';
export {
  ADTMonitorDashboard,
  ErrorAnalysisDashboard,
  FleetOverviewDashboard,
  LabMonitorDashboard,
  PharmacyMonitorDashboard,
} from './dashboards/template-dashboard';
export { QueryBuilder } from './query/query-builder';
export { ReportScheduler } from './reports/report-scheduler';
export { NetworkPage } from './network/network-page';
export { PartnerList } from './partners/partner-list';
export { DriftPage } from './drift/drift-page';
