import type { Page } from 'playwright-core';

/** What the stand-in shell answers: a value, or a rejection with an error text. */
export type StandInAnswer = { value: unknown } | { error: string };

export interface ShellStandInConfig {
  answers: Record<string, StandInAnswer>;
  /** Entries the shell's store file already holds when the page loads. */
  storeFile?: Record<string, unknown>;
  /** The shell's store never answers the page's request to open its file. */
  storeNeverAnswers?: boolean;
  /** The account service's host the shell names; empty, as a shell that names none, by default. */
  accountHost?: string;
}

interface StandInWindow {
  __shellCalls: { cmd: string; args: unknown }[];
  __shellStoreFile: Record<string, unknown>;
  __shellEmit: (event: string, payload: unknown) => void;
}

// Runs in the page before any of its scripts, in the place of the native shell's
// injected objects. It must not refer to anything outside its own body.
function installShellStandIn(config: ShellStandInConfig): void {
  const target = window as unknown as Record<string, unknown> & StandInWindow;
  const calls: { cmd: string; args: unknown }[] = [];
  const listeners = new Map<string, Set<(e: { event: string; id: number; payload: unknown }) => void>>();
  const storeFile: Record<string, unknown> = { ...(config.storeFile ?? {}) };
  let paused = false;
  let nextEventId = 1;

  const invoke = (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
    calls.push({ cmd, args: args ?? null });
    if (cmd === 'toggle_pause' && !(cmd in config.answers)) {
      paused = !paused;
      return Promise.resolve(paused);
    }
    const answer = config.answers[cmd];
    if (!answer) return Promise.reject(`Command ${cmd} not found`);
    if ('error' in answer) return Promise.reject(answer.error);
    return Promise.resolve(JSON.parse(JSON.stringify(answer.value)));
  };

  const store = {
    get: async (key: string) => storeFile[key],
    set: async (key: string, value: unknown) => {
      storeFile[key] = value;
    },
    delete: async (key: string) => delete storeFile[key],
    has: async (key: string) => key in storeFile,
    keys: async () => Object.keys(storeFile),
    values: async () => Object.values(storeFile),
    entries: async () => Object.entries(storeFile),
    length: async () => Object.keys(storeFile).length,
    clear: async () => {
      for (const key of Object.keys(storeFile)) delete storeFile[key];
    },
    reset: async () => undefined,
    save: async () => undefined,
    reload: async () => undefined,
  };

  target.__shellCalls = calls;
  target.__shellStoreFile = storeFile;
  target.__shellEmit = (event, payload) => {
    for (const handler of listeners.get(event) ?? []) handler({ event, id: nextEventId++, payload });
  };
  target.__NORV_INTERNALS__ = { invoke, accountHost: config.accountHost ?? '' };
  target.__NORV__ = {
    core: { invoke },
    event: {
      listen: async (
        event: string,
        handler: (e: { event: string; id: number; payload: unknown }) => void,
      ) => {
        const set = listeners.get(event) ?? new Set();
        set.add(handler);
        listeners.set(event, set);
        return () => set.delete(handler);
      },
      emit: async () => undefined,
    },
    app: { getVersion: async () => '0.2.0-beta.1', getName: async () => 'Norv' },
    window: {
      getCurrentWindow: () => ({
        label: 'main',
        minimize: async () => undefined,
        toggleMaximize: async () => undefined,
        close: async () => undefined,
        startDragging: async () => undefined,
        setFocus: async () => undefined,
        isMaximized: async () => false,
      }),
    },
    store: { load: () => (config.storeNeverAnswers ? new Promise(() => undefined) : Promise.resolve(store)) },
  };
}

export async function installShell(page: Page, config: ShellStandInConfig): Promise<void> {
  await page.addInitScript(installShellStandIn, config);
}

export async function shellCalls(page: Page): Promise<{ cmd: string; args: unknown }[]> {
  return page.evaluate(() => (window as unknown as StandInWindow).__shellCalls);
}

export async function shellStoreFile(page: Page): Promise<Record<string, unknown>> {
  return page.evaluate(() => ({ ...(window as unknown as StandInWindow).__shellStoreFile }));
}

export async function emitShellEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(([name, data]) => (window as unknown as StandInWindow).__shellEmit(name, data), [
    event,
    payload,
  ] as const);
}
