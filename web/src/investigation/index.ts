export {
  InspectCard,
  InspectedMessageView,
  MessageInspectorScreen,
  MessageInspectorScreen as InspectDetailRoute,
  findingAnnotation,
  type InspectedMessage,
} from './inspect/message-inspector';
export { TraceExplorerScreen } from './traces/trace-explorer';
export {
  DEFAULT_HL7_DELIMITERS,
  TOKEN_COLORS,
  declaredDelimiters,
  describeHL7Header,
  describeHL7Input,
  eachHL7Line,
  fieldPath,
  isHeaderSegment,
  parseHL7Lines,
  splitHL7Line,
  tokenizeLine,
  type FieldAnnotation,
  type HL7Delimiters,
  type HL7SegmentLine,
  type HL7Token,
  type HL7TokenType,
} from './hl7/hl7-lines';
export { HL7MessageViewer, type HL7MessageViewerProps, type ReferenceField } from './hl7/hl7-message-viewer';
export {
  HL7_FIELD_VIEW_LIMITS,
  hl7FieldViewRefusal,
  hl7TextRefusal,
  measureHL7Text,
  type HL7TextSize,
} from './hl7/hl7-size';
export {
  HL7DiffView,
  diffHL7,
  type DiffPair,
  type DiffStatus,
  type HL7DiffViewProps,
} from './hl7/hl7-diff-view';
export { DeviationsScreen, RemediationHistoryScreen } from './deviations/deviation-screens';
export { DeviationAnalysisPanel, type DeviationGuidance } from './deviations/deviation-panel';
export { ReviewQueueScreen } from './remediation/review-queue';
export { CircuitBreakersScreen } from './remediation/circuit-breakers';
export { PlaybookEditorScreen } from './remediation/playbooks';
export { RemediationReviewScreen } from './remediation/remediation-review';
export { EvidenceScreen } from './evidence/evidence-screen';
export {
  VendorCommsScreen,
  VendorCommunicationList,
  type VendorCommunication,
} from './evidence/vendor-comms';
