import { create } from 'zustand';
import type { ComposedContext } from './ai-context';
import type { AssistantMode } from './copilot-ui-store';
import type { AgentStep } from './agent-transcript';
import {
  clearStoredHistory,
  historyKeys,
  persistHistory,
  readActiveId,
  readBackgroundRecord,
  readStoredPolicy,
  readStoredThreads,
  removeBackgroundRecord,
  writeBackgroundRecord,
  writeStoredPolicy,
  type BackgroundRunRecord,
  type StorageLike,
} from './ai-history-storage';
import type { AgentRequest, AiRequests } from './ai-requests';
import { createRunActions } from './ai-run-actions';
import {
  errorReply,
  newestFirst,
  newThread,
  pruneThreads,
  withUserMessage,
  type AssistantMessage,
  type AssistantThread,
  type HistoryPolicy,
  type ThreadMap,
} from './ai-threads';

export interface BackgroundRunRef {
  runId: string;
  threadId: string;
  messageId: string;
}

export interface BackgroundNotice {
  runId: string;
  threadId: string;
  status: string;
}

export interface AssistantExport {
  exportVersion: 1;
  exportedAt: string;
  product: string;
  scope: 'device-product';
  phiWarning: string;
  policy: HistoryPolicy;
  threads: AssistantThread[];
}

export const PHI_WARNING =
  'This export can contain PHI and message content. Store and share it according to your organization policy.';

export interface AgentOptions {
  approvedPlan?: string[];
}

export interface AiStoreData {
  threads: ThreadMap;
  activeThreadId: string;
  lastError: string | null;
  historyPolicy: HistoryPolicy;
  streaming: boolean;
  /** The chat, attached run or plan stream in progress has sent nothing for the read time limit. */
  stalled: boolean;
  planning: boolean;
  planPreview: string;
  pendingPlan: string[] | null;
  backgroundRun: BackgroundRunRef | null;
  backgroundNotice: BackgroundNotice | null;
  /** A background start is on its way to the Bridge; it counts as a run in progress. */
  backgroundStarting: boolean;
}

export interface AiStore extends AiStoreData {
  createThread(): string;
  switchThread(id: string): void;
  archiveThread(id: string): void;
  unarchiveThread(id: string): void;
  setMode(mode: AssistantMode): void;
  getActiveThread(): AssistantThread;
  clearCurrent(): void;
  setHistoryPolicy(policy: HistoryPolicy): void;
  clearAllHistory(): boolean;
  exportHistory(): AssistantExport;
  submit(text: string, context: ComposedContext): Promise<void>;
  submitPlan(prompt: string, context: ComposedContext): Promise<string[] | null>;
  clearPlan(): void;
  /** Stops the chat answer or attached run in progress, keeping what arrived of it. */
  stop(): void;
  submitAgent(prompt: string, context: ComposedContext, options?: AgentOptions): Promise<void>;
  submitAgentBackground(prompt: string, context: ComposedContext, options?: AgentOptions): Promise<void>;
  resumeBackgroundRun(): Promise<void>;
  dismissBackgroundNotice(): void;
  /** Reads the stored history again and forgets every stream; for tests. */
  reset(): void;
}

export interface AiStoreConfig {
  product: string;
  requests: AiRequests;
  onCreateThread: () => void;
  namespace: string;
  storage?: () => StorageLike | null;
  now?: () => number;
}

/** What the store's actions share besides its state: storage, the clock and the streams it owns. */
export interface AiStoreContext {
  config: AiStoreConfig;
  now: () => number;
  get: () => AiStore;
  set: (partial: Partial<AiStoreData>) => void;
  persist: () => void;
  readRecord: () => BackgroundRunRecord | null;
  writeRecord: (record: BackgroundRunRecord) => void;
  removeRecord: () => void;
  /** Appends the user's text to the active thread (creating one if needed); answers the thread id. */
  addUserMessage: (text: string) => string;
  appendErrorReply: (threadId: string, text: string) => void;
  /** Puts a message in place, or appends it when asked; false when the thread is gone. */
  putMessage: (threadId: string, message: AssistantMessage, append: boolean) => boolean;
  agentBody: (prompt: string, context: ComposedContext, approvedPlan: string[] | undefined) => AgentRequest;
}

export type StepList = AgentStep[];

function browserStorage(): StorageLike | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

function loadState(storage: StorageLike | null, namespace: string, now: number): Partial<AiStoreData> {
  const keys = historyKeys(namespace);
  const historyPolicy = readStoredPolicy(storage, keys);
  const threads = pruneThreads(readStoredThreads(storage, keys), historyPolicy, now);
  const storedActive = readActiveId(storage, keys);
  const newest = newestFirst(Object.values(threads))[0];
  if (!newest) {
    const thread = newThread(now);
    return { threads: { [thread.id]: thread }, activeThreadId: thread.id, historyPolicy };
  }
  return { threads, activeThreadId: threads[storedActive] ? storedActive : newest.id, historyPolicy };
}

const IDLE: Omit<AiStoreData, 'threads' | 'activeThreadId' | 'historyPolicy'> = {
  lastError: null,
  streaming: false,
  stalled: false,
  planning: false,
  planPreview: '',
  pendingPlan: null,
  backgroundRun: null,
  backgroundNotice: null,
  backgroundStarting: false,
};

/** Builds the assistant's page-wide store of threads and the actions that talk to the Bridge. */
export function createAiStore(config: AiStoreConfig) {
  const storageOf = config.storage ?? browserStorage;
  const now = config.now ?? Date.now;
  const keys = historyKeys(config.namespace);
  const iso = () => new Date(now()).toISOString();

  return create<AiStore>()((setState, get) => {
    const set = (partial: Partial<AiStoreData>) => setState(partial);
    const persist = () => {
      const state = get();
      persistHistory(storageOf(), keys, state.threads, state.activeThreadId, state.historyPolicy, now());
    };
    const activeMode = (): AssistantMode => get().threads[get().activeThreadId]?.mode ?? 'ask';

    const context: AiStoreContext = {
      config,
      now,
      get,
      set,
      persist,
      readRecord: () => readBackgroundRecord(storageOf(), keys),
      writeRecord: (record) => writeBackgroundRecord(storageOf(), keys, record),
      removeRecord: () => removeBackgroundRecord(storageOf(), keys),
      addUserMessage: (text) => {
        let { activeThreadId, threads } = get();
        let thread = threads[activeThreadId];
        if (!thread) {
          thread = newThread(now());
          activeThreadId = thread.id;
        }
        threads = { ...threads, [thread.id]: withUserMessage(thread, text, now()) };
        set({ threads, activeThreadId });
        return thread.id;
      },
      appendErrorReply: (threadId, text) => {
        const thread = get().threads[threadId];
        if (thread) {
          const message = errorReply(text, now());
          set({
            threads: {
              ...get().threads,
              [threadId]: { ...thread, messages: [...thread.messages, message], updatedAt: iso() },
            },
          });
        }
        persist();
      },
      putMessage: (threadId, message, append) => {
        const thread = get().threads[threadId];
        if (!thread) return false;
        const index = thread.messages.findIndex((m) => m.id === message.id);
        if (index < 0 && !append) return true;
        const messages =
          index < 0
            ? [...thread.messages, message]
            : thread.messages.map((m, i) => (i === index ? message : m));
        set({ threads: { ...get().threads, [threadId]: { ...thread, messages, updatedAt: iso() } } });
        return true;
      },
      agentBody: (prompt, composed, approvedPlan) => ({
        product: config.product,
        prompt,
        context: composed,
        ...(approvedPlan ? { approvedPlan } : {}),
      }),
    };

    const runs = createRunActions(context);

    return {
      threads: {},
      activeThreadId: '',
      historyPolicy: { retentionDays: 30, maxThreads: 50 },
      ...IDLE,
      ...loadState(storageOf(), config.namespace, now()),

      createThread: () => {
        config.onCreateThread();
        const thread = newThread(now(), activeMode());
        set({
          threads: { ...get().threads, [thread.id]: thread },
          activeThreadId: thread.id,
          lastError: null,
        });
        persist();
        return thread.id;
      },

      switchThread: (id) => {
        if (!get().threads[id]) return;
        set({ activeThreadId: id, lastError: null });
        persist();
      },

      archiveThread: (id) => {
        const thread = get().threads[id];
        if (!thread) return;
        let threads: ThreadMap = { ...get().threads, [id]: { ...thread, archived: true, updatedAt: iso() } };
        let { activeThreadId } = get();
        if (activeThreadId === id) {
          const next = newestFirst(Object.values(threads)).find((t) => !t.archived);
          if (next) activeThreadId = next.id;
          else {
            const fresh = newThread(now());
            threads = { ...threads, [fresh.id]: fresh };
            activeThreadId = fresh.id;
          }
        }
        set({ threads, activeThreadId });
        persist();
      },

      unarchiveThread: (id) => {
        const thread = get().threads[id];
        if (!thread) return;
        set({ threads: { ...get().threads, [id]: { ...thread, archived: false, updatedAt: iso() } } });
        persist();
      },

      setMode: (mode) => {
        const thread = get().threads[get().activeThreadId];
        if (thread) set({ threads: { ...get().threads, [thread.id]: { ...thread, mode } } });
      },

      getActiveThread: () => get().threads[get().activeThreadId] ?? newThread(now()),

      clearCurrent: () => {
        const id = get().activeThreadId;
        const thread = get().threads[id];
        runs.forgetThread(id);
        if (!thread) return;
        set({
          threads: {
            ...get().threads,
            [id]: { ...thread, messages: [], title: 'New thread', updatedAt: iso() },
          },
          lastError: null,
        });
        persist();
      },

      setHistoryPolicy: (policy) => {
        writeStoredPolicy(storageOf(), keys, policy);
        let threads = pruneThreads(get().threads, policy, now());
        let { activeThreadId } = get();
        const newest = newestFirst(Object.values(threads))[0];
        if (!newest) {
          const fresh = newThread(now(), activeMode());
          threads = { [fresh.id]: fresh };
          activeThreadId = fresh.id;
        } else if (!threads[activeThreadId]) {
          activeThreadId = newest.id;
        }
        set({ historyPolicy: policy, threads, activeThreadId });
        persist();
      },

      clearAllHistory: () => {
        const state = get();
        if (state.backgroundRun || state.backgroundStarting || context.readRecord()) return false;
        runs.forgetAll();
        const fresh = newThread(now(), activeMode());
        clearStoredHistory(storageOf(), keys);
        set({
          ...IDLE,
          threads: { [fresh.id]: fresh },
          activeThreadId: fresh.id,
        });
        persist();
        return true;
      },

      exportHistory: () => ({
        exportVersion: 1,
        exportedAt: iso(),
        product: config.product,
        scope: 'device-product',
        phiWarning: PHI_WARNING,
        policy: get().historyPolicy,
        threads: newestFirst(Object.values(get().threads)),
      }),

      ...runs.actions,

      dismissBackgroundNotice: () => set({ backgroundNotice: null }),

      reset: () => {
        runs.forgetAll();
        setState({ ...IDLE, ...loadState(storageOf(), config.namespace, now()) });
      },
    };
  });
}
