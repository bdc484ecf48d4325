import { z } from 'zod';
import type { AssistantMode } from './copilot-ui-store';
import { findBrisaSetting, type EffectiveAiSettings } from './ai-settings-schemas';
import type { AgentStep } from './agent-transcript';

export interface AssistantMessage {
  id: string;
  role: 'user' | 'assistant';
  content: string;
  timestamp: string;
  tokensUsed?: number;
  error?: string;
  steps?: AgentStep[];
  runStatus?: string;
  approvedPlan?: string[];
  background?: boolean;
}

export interface AssistantThread {
  id: string;
  title: string;
  mode: AssistantMode;
  messages: AssistantMessage[];
  createdAt: string;
  updatedAt: string;
  archived: boolean;
}

export type ThreadMap = Record<string, AssistantThread>;

export interface HistoryPolicy {
  retentionDays: number;
  maxThreads: number;
}

export const DEFAULT_HISTORY_POLICY: HistoryPolicy = { retentionDays: 30, maxThreads: 50 };
export const NEW_THREAD_TITLE = 'New thread';
const TITLE_LIMIT = 48;
const DAY_MS = 24 * 3_600_000;

/** Maps any requested mode to one the assistant offers. */
export function normalizeBrisaPosture(mode: unknown): AssistantMode {
  switch (mode) {
    case 'ask':
    case 'explain':
    case 'guide':
    case 'run':
      return mode;
    case 'triage':
      return 'explain';
    case 'agent':
      return 'run';
    default:
      return 'ask';
  }
}

function randomPart(): string {
  return Math.random().toString(36).slice(2, 8).padEnd(6, '0');
}

export const newThreadId = (now: number) => `t-${now}-${randomPart()}`;
export const newMessageId = (now: number) => `m-${now}-${randomPart()}`;

export function newThread(now: number, mode: AssistantMode = 'ask'): AssistantThread {
  const at = new Date(now).toISOString();
  return {
    id: newThreadId(now),
    title: NEW_THREAD_TITLE,
    mode,
    messages: [],
    createdAt: at,
    updatedAt: at,
    archived: false,
  };
}

/** The title a first message gives a thread: blanks collapsed, at most 48 characters. */
export function titleFromText(text: string): string {
  const title = text.trim().replace(/\s+/g, ' ');
  const characters = Array.from(title);
  return characters.length > TITLE_LIMIT ? characters.slice(0, TITLE_LIMIT - 1).join('') + '…' : title;
}

/** The thread with the user's message appended, named by it when it is the first. */
export function withUserMessage(thread: AssistantThread, text: string, now: number): AssistantThread {
  const at = new Date(now).toISOString();
  const isFirst = thread.messages.length === 0 && thread.title === NEW_THREAD_TITLE;
  return {
    ...thread,
    title: isFirst ? titleFromText(text) : thread.title,
    messages: [...thread.messages, { id: newMessageId(now), role: 'user', content: text, timestamp: at }],
    updatedAt: at,
  };
}

export function errorReply(text: string, now: number): AssistantMessage {
  return {
    id: newMessageId(now),
    role: 'assistant',
    content: '',
    timestamp: new Date(now).toISOString(),
    error: text,
  };
}

export const keepsNoHistory = (policy: HistoryPolicy) =>
  policy.retentionDays === 0 || policy.maxThreads === 0;

const updatedAtOf = (thread: AssistantThread) => Date.parse(thread.updatedAt);

/** Threads newest first by `updatedAt`. */
export function newestFirst(threads: Iterable<AssistantThread>): AssistantThread[] {
  return [...threads].sort((a, b) => updatedAtOf(b) - updatedAtOf(a));
}

/** The threads a policy keeps: recent enough, and no more than its limit. */
export function pruneThreads(threads: ThreadMap, policy: HistoryPolicy, now: number): ThreadMap {
  if (keepsNoHistory(policy)) return threads;
  const cutoff = now - policy.retentionDays * DAY_MS;
  const kept = newestFirst(
    Object.values(threads).filter((thread) => {
      const at = updatedAtOf(thread);
      return Number.isFinite(at) && at >= cutoff;
    }),
  ).slice(0, policy.maxThreads);
  return Object.fromEntries(kept.map((thread) => [thread.id, thread]));
}

/** A history policy the Bridge may set: 0, 7, 30 or 90 days and 0 to 200 threads. */
export function isValidHistoryPolicy(policy: HistoryPolicy): boolean {
  return (
    [0, 7, 30, 90].includes(policy.retentionDays) &&
    Number.isInteger(policy.maxThreads) &&
    policy.maxThreads >= 0 &&
    policy.maxThreads <= 200
  );
}

/** The history policy the assistant settings ask for, or null when they name none that is allowed. */
export function historyPolicyFromSettings(
  settings: EffectiveAiSettings | null | undefined,
): HistoryPolicy | null {
  if (!settings) return null;
  const numberOf = (key: string) => {
    const value = findBrisaSetting(settings, key)?.value;
    return typeof value === 'number' && Number.isFinite(value) ? value : -1;
  };
  const policy = {
    retentionDays: numberOf('history.retentionDays'),
    maxThreads: numberOf('history.maxThreads'),
  };
  return [0, 7, 30, 90].includes(policy.retentionDays) && policy.maxThreads >= 0 && policy.maxThreads <= 200
    ? policy
    : null;
}

const toolCallSchema = z
  .object({
    tool: z.string(),
    arguments: z.string(),
    result: z.string(),
    executionStatus: z.string().optional(),
    verificationStatus: z.string().optional(),
    verification: z.string().optional(),
  })
  .passthrough();

export const agentStepSchema = z.object({ toolCalls: z.array(toolCallSchema) }).passthrough();

const storedMessageSchema = z
  .object({
    id: z.string(),
    role: z.enum(['user', 'assistant']),
    content: z.string(),
    timestamp: z.string(),
    tokensUsed: z.number().optional(),
    error: z.string().optional(),
    steps: z.array(agentStepSchema).optional(),
    runStatus: z.string().optional(),
    approvedPlan: z.array(z.string()).optional(),
    background: z.boolean().optional(),
  })
  .passthrough();

const storedThreadSchema = z
  .object({
    id: z.string().min(1),
    title: z.string(),
    mode: z.unknown(),
    messages: z.array(storedMessageSchema),
    createdAt: z.string(),
    updatedAt: z.string(),
    archived: z.boolean().optional(),
  })
  .passthrough();

/** A stored thread when it has the shape of one, with its mode normalised; otherwise null. */
export function readStoredThread(value: unknown): AssistantThread | null {
  const parsed = storedThreadSchema.safeParse(value);
  if (!parsed.success) return null;
  const { id, title, mode, messages, createdAt, updatedAt, archived } = parsed.data;
  return {
    id,
    title,
    mode: normalizeBrisaPosture(mode),
    messages,
    createdAt,
    updatedAt,
    archived: archived === true,
  };
}
