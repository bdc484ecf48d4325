export * from './alerts-api';
export * from './analytics-api';
export * from './remediation-api';
export * from './operations-api';
export { demoAlerts, demoAuditLog, demoPlaybooks, demoReviewQueue } from './demo-data';
export {
  isOnboardingSampleActive,
  onSampleEnd,
  setOnboardingSample,
  useSampleShown,
  type SampleKind,
} from './sample-mode';
export { pathSegment, pathSegmentProblem, rangeSince, type TimeRange } from './request-parts';
