import {
  DEFAULT_HISTORY_POLICY,
  isValidHistoryPolicy,
  keepsNoHistory,
  newestFirst,
  pruneThreads,
  readStoredThread,
  type HistoryPolicy,
  type ThreadMap,
} from './ai-threads';

export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface BackgroundRunRecord {
  runId: string;
  threadId: string;
  messageId: string;
  approvedPlan?: string[];
}

export interface HistoryKeys {
  threads: string;
  active: string;
  backgroundRun: string;
  policy: string;
}

export function historyKeys(namespace: string): HistoryKeys {
  return {
    threads: `${namespace}-threads`,
    active: `${namespace}-active-thread`,
    backgroundRun: `${namespace}-background-run`,
    // The policy last applied on this device, so a reload prunes with it instead of the default.
    policy: `${namespace}-history-policy`,
  };
}

function readJson(storage: StorageLike | null, key: string): unknown {
  try {
    const text = storage?.getItem(key);
    return text == null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

function write(storage: StorageLike | null, key: string, value: unknown): void {
  try {
    storage?.setItem(key, JSON.stringify(value));
  } catch {
    // A full or unavailable storage leaves the page's state as it is.
  }
}

function remove(storage: StorageLike | null, ...keys: string[]): void {
  for (const key of keys) {
    try {
      storage?.removeItem(key);
    } catch {
      // As for writes.
    }
  }
}

/** The stored threads that have a thread's shape; anything else is dropped. */
export function readStoredThreads(storage: StorageLike | null, keys: HistoryKeys): ThreadMap {
  const stored = readJson(storage, keys.threads);
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return {};
  const threads: ThreadMap = {};
  for (const value of Object.values(stored)) {
    const thread = readStoredThread(value);
    if (thread) threads[thread.id] = thread;
  }
  return threads;
}

export function readActiveId(storage: StorageLike | null, keys: HistoryKeys): string {
  const value = readJson(storage, keys.active);
  return typeof value === 'string' ? value : '';
}

export function readStoredPolicy(storage: StorageLike | null, keys: HistoryKeys): HistoryPolicy {
  const value = readJson(storage, keys.policy);
  if (typeof value !== 'object' || value === null) return DEFAULT_HISTORY_POLICY;
  const { retentionDays, maxThreads } = value as Record<string, unknown>;
  if (typeof retentionDays !== 'number' || typeof maxThreads !== 'number') return DEFAULT_HISTORY_POLICY;
  const policy = { retentionDays, maxThreads };
  return isValidHistoryPolicy(policy) ? policy : DEFAULT_HISTORY_POLICY;
}

export function writeStoredPolicy(
  storage: StorageLike | null,
  keys: HistoryKeys,
  policy: HistoryPolicy,
): void {
  write(storage, keys.policy, policy);
}

/** Writes the threads a policy keeps, newest first, and the active id that survived. */
export function persistHistory(
  storage: StorageLike | null,
  keys: HistoryKeys,
  threads: ThreadMap,
  activeId: string,
  policy: HistoryPolicy,
  now: number,
): void {
  if (keepsNoHistory(policy)) {
    remove(storage, keys.threads, keys.active);
    return;
  }
  const kept = newestFirst(Object.values(pruneThreads(threads, policy, now)));
  write(storage, keys.threads, Object.fromEntries(kept.map((thread) => [thread.id, thread])));
  if (kept.some((thread) => thread.id === activeId)) write(storage, keys.active, activeId);
  else if (kept[0]) write(storage, keys.active, kept[0].id);
  else remove(storage, keys.threads, keys.active);
}

export function clearStoredHistory(storage: StorageLike | null, keys: HistoryKeys): void {
  remove(storage, keys.threads, keys.active);
}

export function readBackgroundRecord(
  storage: StorageLike | null,
  keys: HistoryKeys,
): BackgroundRunRecord | null {
  const value = readJson(storage, keys.backgroundRun);
  if (typeof value !== 'object' || value === null) return null;
  const { runId, threadId, messageId, approvedPlan } = value as Record<string, unknown>;
  if (typeof runId !== 'string' || typeof threadId !== 'string') return null;
  const record: BackgroundRunRecord = {
    runId,
    threadId,
    messageId: typeof messageId === 'string' ? messageId : '',
  };
  if (Array.isArray(approvedPlan) && approvedPlan.every((step) => typeof step === 'string')) {
    record.approvedPlan = approvedPlan;
  }
  return record;
}

export function writeBackgroundRecord(
  storage: StorageLike | null,
  keys: HistoryKeys,
  record: BackgroundRunRecord,
) {
  write(storage, keys.backgroundRun, record);
}

export function removeBackgroundRecord(storage: StorageLike | null, keys: HistoryKeys) {
  remove(storage, keys.backgroundRun);
}
