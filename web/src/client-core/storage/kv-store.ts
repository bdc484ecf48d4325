import { shellGlobalApi, shellInternals, type ShellStore } from '../shell-globals';

export const SHELL_STORE_FILE = 'corvane-layout.json';

export interface WebStorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

const values = new Map<string, string>();
let file: ShellStore | null = null;
let hydration: Promise<void> | null = null;
let isHydrated = false;
const hydrationListeners = new Set<() => void>();
// Keys written before the shell's file was read, to be written to it afterwards.
const writesBeforeHydration = new Set<string>();

function localStore(): Storage | null {
  try {
    return typeof window !== 'undefined' && window.localStorage ? window.localStorage : null;
  } catch {
    return null;
  }
}

function copyLocalStorage(): void {
  const storage = localStore();
  if (!storage) return;
  try {
    for (let index = 0; index < storage.length; index += 1) {
      const key = storage.key(index);
      const value = key === null ? null : storage.getItem(key);
      if (key !== null && value !== null) values.set(key, value);
    }
  } catch (error) {
    console.warn('Could not read local storage into the key-value store.', error);
  }
}

function asText(value: unknown): string {
  return typeof value === 'string' ? value : JSON.stringify(value);
}

function writeLocal(key: string, value: string | null): void {
  try {
    const storage = localStore();
    if (value === null) storage?.removeItem(key);
    else storage?.setItem(key, value);
  } catch (error) {
    console.warn(`Could not write "${key}" to local storage.`, error);
  }
}

/** How a write reached the store's persistent targets. */
export type KvWriteOutcome = { ok: true } | { ok: false; error: string };

const WRITTEN: KvWriteOutcome = { ok: true };
const writeFailureListeners = new Set<(key: string, error: string) => void>();

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function writeFile(key: string, value: string | null): Promise<KvWriteOutcome> {
  const target = file;
  if (!target) return Promise.resolve(WRITTEN);
  return Promise.resolve()
    .then(async () => {
      if (value === null) await target.delete(key);
      else await target.set(key, value);
      await target.save();
    })
    .then(
      () => WRITTEN,
      (error: unknown): KvWriteOutcome => {
        // The shell keeps its last good file when it refuses a write (a value too large
        // for the file, a full disk); the value lives on in memory for this page only.
        const text = `Could not write "${key}" to ${SHELL_STORE_FILE}: ${errorText(error)}`;
        console.warn(text);
        for (const listener of [...writeFailureListeners]) listener(key, text);
        return { ok: false, error: text };
      },
    );
}

async function openShellFile(): Promise<ShellStore> {
  const load = shellGlobalApi()?.store?.load;
  if (typeof load !== 'function') throw new Error("The shell's store API is not available.");
  return load(SHELL_STORE_FILE, { autoSave: false });
}

/**
 * How long the page waits for the shell's store file. The window shows nothing until
 * the values are loaded, so a store that never answers must not hold it for ever.
 */
export const KV_HYDRATE_LIMIT_MS = 10000;

/** Shown in the frame when the store file did not answer within the limit. */
export const KV_STORE_LATE_MESSAGE =
  'Saved preferences did not load in time, so Norv is running without them. Changes made now may not be kept after Norv restarts.';

let loadError: string | null = null;

/**
 * Reads the shell's store file into the map. Values the file holds win over
 * writes made before it was read: those writes were made without seeing the
 * stored value, so they must not replace it. An answer that arrives after the
 * page gave up waiting is left unused.
 */
async function loadStoredValues(isAbandoned: () => boolean): Promise<void> {
  if (!shellInternals()) {
    copyLocalStorage();
    return;
  }
  try {
    const opened = await openShellFile();
    const entries = await opened.entries();
    if (isAbandoned()) return;
    for (const [key, value] of entries) {
      const text = asText(value);
      values.set(key, text);
      writesBeforeHydration.delete(key);
      writeLocal(key, text);
    }
    file = opened;
    for (const key of writesBeforeHydration) void writeFile(key, values.get(key) ?? null);
  } catch (error) {
    if (isAbandoned()) return;
    console.warn(`Could not open ${SHELL_STORE_FILE}; keeping preferences in local storage only.`, error);
    copyLocalStorage();
  }
}

async function loadWithinLimit(): Promise<void> {
  let isLate = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(() => {
      isLate = true;
      resolve();
    }, KV_HYDRATE_LIMIT_MS);
  });
  await Promise.race([loadStoredValues(() => isLate), limit]);
  clearTimeout(timer);
  if (!isLate) return;
  console.warn(
    `${SHELL_STORE_FILE} did not answer within ${KV_HYDRATE_LIMIT_MS} ms; keeping preferences in local storage only.`,
  );
  loadError = KV_STORE_LATE_MESSAGE;
  copyLocalStorage();
}

function hydrate(): Promise<void> {
  if (!hydration) {
    hydration = loadWithinLimit().finally(() => {
      isHydrated = true;
      writesBeforeHydration.clear();
      for (const listener of [...hydrationListeners]) listener();
    });
  }
  return hydration;
}

const changeListeners = new Set<(key: string) => void>();

function notifyChange(key: string): void {
  for (const listener of [...changeListeners]) listener(key);
}

/**
 * Stores the value and writes it through. The promise tells whether the shell's
 * file took it; it never rejects, so callers that do not care may ignore it.
 */
function set(key: string, value: unknown): Promise<KvWriteOutcome> {
  const text = asText(value);
  values.set(key, text);
  writeLocal(key, text);
  const written = isHydrated ? writeFile(key, text) : Promise.resolve(WRITTEN);
  if (!isHydrated) writesBeforeHydration.add(key);
  notifyChange(key);
  return written;
}

function remove(key: string): Promise<KvWriteOutcome> {
  values.delete(key);
  writeLocal(key, null);
  const written = isHydrated ? writeFile(key, null) : Promise.resolve(WRITTEN);
  if (!isHydrated) writesBeforeHydration.add(key);
  notifyChange(key);
  return written;
}

function getString(key: string): string | null {
  return values.get(key) ?? null;
}

function getJSON(key: string): unknown {
  const text = values.get(key);
  if (text === undefined) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

export const kvStore = {
  hydrate,
  getString,
  getJSON,
  set,
  remove,
  isHydrated: () => isHydrated,
  /** Why the stored values could not be loaded, for the frame to show; null when they were. */
  loadError: () => loadError,
  /** Calls the listener with the key of every value set or removed from now on. */
  onChange(listener: (key: string) => void): () => void {
    changeListeners.add(listener);
    return () => changeListeners.delete(listener);
  },
  /** Calls the listener with the key and the error text of every write the shell's file refused. */
  onWriteFailed(listener: (key: string, error: string) => void): () => void {
    writeFailureListeners.add(listener);
    return () => writeFailureListeners.delete(listener);
  },
  /** Calls the listener once the stored values are loaded (at once if they already are). */
  onHydrated(listener: () => void): () => void {
    if (isHydrated) {
      listener();
      return () => undefined;
    }
    hydrationListeners.add(listener);
    return () => hydrationListeners.delete(listener);
  },
};

export const kvStorage: WebStorageLike = {
  getItem: getString,
  setItem: (key, value) => void set(key, value),
  removeItem: (key) => void remove(key),
};

/** Forgets everything in memory and reloads from local storage; for tests. */
export function __resetKvStoreForTests(): void {
  values.clear();
  file = null;
  hydration = null;
  isHydrated = false;
  loadError = null;
  writesBeforeHydration.clear();
  copyLocalStorage();
}

copyLocalStorage();

// Inside the shell, start reading the store file as soon as the page loads, so
// the values are there before the first screen decides on defaults.
if (typeof window !== 'undefined' && shellInternals()) void hydrate();
