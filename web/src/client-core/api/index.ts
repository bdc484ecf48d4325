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
export {
  BODY_TEXT_MAX_LENGTH,
  EMAIL_ADDRESS_MAX_LENGTH,
  REQUEST_LINE_TEXT_MAX_LENGTH,
  isWithinBound,
  textBoundNote,
  textMaxLength,
  type TextBound,
  type TextCarrier,
} from './text-bounds';
