// Types of the objects the native shell injects into its own page, and the only
// place that reads them from the window. Outside the shell they do not exist.

export interface ShellEvent {
  event: string;
  id: number;
  payload: unknown;
}

export type ShellUnlisten = () => void;

export interface ShellStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<boolean>;
  has(key: string): Promise<boolean>;
  keys(): Promise<string[]>;
  values(): Promise<unknown[]>;
  entries(): Promise<[string, unknown][]>;
  length(): Promise<number>;
  clear(): Promise<void>;
  reset(): Promise<void>;
  save(): Promise<void>;
  reload(): Promise<void>;
}

export interface ShellWindow {
  label: string;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  setFocus(): Promise<void>;
  isMaximized(): Promise<boolean>;
}

export interface ShellGlobalApi {
  core?: { invoke?: (cmd: string, args?: Record<string, unknown>) => Promise<unknown> };
  event?: {
    listen?: (event: string, handler: (e: ShellEvent) => void) => Promise<ShellUnlisten>;
    emit?: (event: string, payload?: unknown) => Promise<void>;
  };
  app?: { getVersion?: () => Promise<string>; getName?: () => Promise<string> };
  window?: { getCurrentWindow?: () => ShellWindow };
  store?: {
    load?: (path: string, options?: { autoSave?: boolean | number }) => Promise<ShellStore>;
  };
}

export interface ShellInternals {
  invoke?: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
  /** The host name of the account service the shell signs in at; empty when it has none. */
  accountHost?: string;
}

declare global {
  interface Window {
    __NORV__?: ShellGlobalApi;
    __NORV_INTERNALS__?: ShellInternals;
  }
}

export function shellGlobalApi(): ShellGlobalApi | undefined {
  if (typeof window === 'undefined') return undefined;
  const api = window.__NORV__;
  return typeof api === 'object' && api !== null ? api : undefined;
}

export function shellInternals(): ShellInternals | undefined {
  if (typeof window === 'undefined') return undefined;
  const internals = window.__NORV_INTERNALS__;
  return typeof internals === 'object' && internals !== null ? internals : undefined;
}
