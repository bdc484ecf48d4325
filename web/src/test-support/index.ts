export { alertItem, bridgeAlert, deviation, reviewItem } from './records';
export { installFakeShell, removeFakeShell } from '../client-core/fixtures/shell';
