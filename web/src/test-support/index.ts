export { alertItem, bridgeAlert, deviation, reviewItem } from './records';
export { installFakeShell, removeFakeShell } from '../client-core/fixtures/shell';
export { alertCase, caseDetail, occurrence, occurrenceEvidence } from '../alerts/fixtures/alert-cases';
export { NoResizeObserver } from './layout';
export { SETTLE_WAIT } from './waits';
