export * from './shell-bridge';
export type { ShellEvent, ShellStore, ShellWindow } from './shell-globals';
