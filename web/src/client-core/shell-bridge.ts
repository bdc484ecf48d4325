import { shellGlobalApi, shellInternals, type ShellUnlisten } from './shell-globals';

type InvokeFn = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

export type ShellErrorCode = 'network' | 'rate_limited' | 'server';

export interface ShellError {
  code: ShellErrorCode;
  message: string;
  details?: unknown;
}

export type ShellResult<T = unknown> = { ok: true; value: T } | { ok: false; error: ShellError };

export const SHELL_UNAVAILABLE_MESSAGE = "The Norv shell's command bridge is unavailable in this runtime.";

const RATE_LIMIT_PATTERN = /rate.?limit/i;

// The generic wrappers accept either object; the shell's internal object is only a
// fallback for runtimes that expose it without the public API.
function genericInvoke(): InvokeFn | undefined {
  const api = shellGlobalApi();
  if (api) {
    const invoke = api.core?.invoke;
    return typeof invoke === 'function' ? invoke.bind(api.core) : undefined;
  }
  const internals = shellInternals();
  const invoke = internals?.invoke;
  return typeof invoke === 'function' ? invoke.bind(internals) : undefined;
}

function publicInvoke(): InvokeFn | undefined {
  const core = shellGlobalApi()?.core;
  const invoke = core?.invoke;
  return typeof invoke === 'function' ? invoke.bind(core) : undefined;
}

export function hasShellGlobal(): boolean {
  return (
    typeof shellGlobalApi()?.core?.invoke === 'function' || typeof shellInternals()?.invoke === 'function'
  );
}

/** True when the shell's public page API is present (the page runs inside Norv). */
export function isInShell(): boolean {
  return shellGlobalApi() !== undefined;
}

export async function shellInvoke(name: string, args?: Record<string, unknown>): Promise<unknown> {
  const invoke = genericInvoke();
  if (!invoke) return null;
  try {
    const answer = await invoke(name, args);
    return answer === undefined ? null : answer;
  } catch {
    return null;
  }
}

export async function shellInvokeCommand(name: string, args?: Record<string, unknown>): Promise<boolean> {
  const invoke = genericInvoke();
  if (!invoke) return false;
  try {
    await invoke(name, args);
    return true;
  } catch {
    return false;
  }
}

export function shellErrorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

export function toShellError(reason: unknown): ShellError {
  const message = shellErrorText(reason);
  return { code: RATE_LIMIT_PATTERN.test(message) ? 'rate_limited' : 'server', message };
}

async function callWith(
  invoke: InvokeFn | undefined,
  name: string,
  args?: Record<string, unknown>,
): Promise<ShellResult> {
  if (!invoke) return { ok: false, error: { code: 'network', message: SHELL_UNAVAILABLE_MESSAGE } };
  try {
    const value = await invoke(name, args);
    return { ok: true, value: value === undefined ? null : value };
  } catch (reason) {
    return { ok: false, error: toShellError(reason) };
  }
}

/**
 * Calls any shell command and keeps its error text, for screens that show the
 * shell's own answer. Never throws.
 */
export function shellCall(name: string, args?: Record<string, unknown>): Promise<ShellResult> {
  return callWith(genericInvoke(), name, args);
}

export interface GetSessionOptions {
  missingShellMeansSignedOut?: boolean;
}

export async function getSession(options: GetSessionOptions = {}): Promise<ShellResult> {
  if (options.missingShellMeansSignedOut && !shellGlobalApi()) return { ok: true, value: null };
  return callWith(publicInvoke(), 'get_session');
}

export function startRelay(redirectAfter?: string): Promise<ShellResult> {
  return callWith(publicInvoke(), 'start_relay', { redirectAfter: redirectAfter ?? null });
}

/**
 * Subscribes to a shell event. Resolves to null when the event interface is
 * absent or the subscription failed.
 */
export async function listenShellEvent(
  event: string,
  handler: (payload: unknown) => void,
): Promise<ShellUnlisten | null> {
  const events = shellGlobalApi()?.event;
  const listen = events?.listen;
  if (typeof listen !== 'function') return null;
  try {
    const unlisten = await listen.call(events, event, (e) => handler(e?.payload));
    return typeof unlisten === 'function' ? unlisten : null;
  } catch {
    return null;
  }
}
