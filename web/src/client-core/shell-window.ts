import { shellCall, type ShellResult } from './shell-bridge';
import { shellGlobalApi, shellInternals } from './shell-globals';

/** The window operations the frame's title bar needs. */
export interface ShellWindowControls {
  minimize?: () => unknown;
  toggleMaximize?: () => unknown;
  close?: () => unknown;
}

const WINDOW_NAMESPACES = ['window', 'webviewWindow'] as const;
const WINDOW_GETTERS = ['getCurrentWindow', 'getCurrent', 'getCurrentWebviewWindow'] as const;

function asRecord(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null;
}

/** True when the shell's global objects are present, so its window can be driven. */
export function hasShellWindow(): boolean {
  return shellGlobalApi() !== undefined || shellInternals() !== undefined;
}

/**
 * Finds the current window through the shell's window API: the first getter
 * that yields an object able to minimize or close. Null when there is none or
 * a getter throws.
 */
export function findShellWindow(): ShellWindowControls | null {
  const api = asRecord(shellGlobalApi());
  if (!api) return null;
  for (const namespace of WINDOW_NAMESPACES) {
    const space = asRecord(api[namespace]);
    if (!space) continue;
    for (const getter of WINDOW_GETTERS) {
      const get = space[getter];
      if (typeof get !== 'function') continue;
      try {
        const found = asRecord(get.call(space));
        if (found && (typeof found.minimize === 'function' || typeof found.close === 'function')) {
          return found as ShellWindowControls;
        }
      } catch {
        // A throwing getter counts as no window.
      }
    }
  }
  return null;
}

/** Runs one window operation; a missing or failing window API leaves the window as it is. */
export async function runShellWindowAction(action: keyof ShellWindowControls): Promise<void> {
  const target = findShellWindow();
  const operation = target?.[action];
  if (typeof operation !== 'function') return;
  try {
    await operation.call(target);
  } catch {
    // Nothing to undo: the window simply stays as it was.
  }
}

/** The application's version as the shell reports it, or null when it cannot be read. */
export async function readShellAppVersion(): Promise<string | null> {
  const app = shellGlobalApi()?.app;
  const getVersion = app?.getVersion;
  if (typeof getVersion !== 'function') return null;
  try {
    const version = await getVersion.call(app);
    return typeof version === 'string' && version !== '' ? version : null;
  } catch {
    return null;
  }
}

/**
 * The host name of the account service the shell opens for sign-in, which may be
 * another than the build's when the shell was started with its own. Null outside
 * the shell or when the shell names none.
 */
export function shellAccountHost(): string | null {
  const host = shellInternals()?.accountHost;
  return typeof host === 'string' && host !== '' ? host : null;
}

/**
 * Opens an address in the user's browser through the shell, which checks it
 * against its allowlist. The page never opens outside addresses itself.
 */
export function openExternalUrl(url: string): Promise<ShellResult> {
  return shellCall('open_external_url', { url });
}

/** The web view's fetch, for the few calls that go to hosted services rather than the Bridge. */
export function hostedFetch(input: string, init?: RequestInit): Promise<Response> {
  return fetch(input, init);
}
