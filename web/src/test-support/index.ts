export { alertItem, bridgeAlert, deviation, reviewItem } from './records';
