export { ShellAnswersPanel } from './shell-answers-panel';
