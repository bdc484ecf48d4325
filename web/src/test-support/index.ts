export { alertItem, deviation, reviewItem } from './records';
