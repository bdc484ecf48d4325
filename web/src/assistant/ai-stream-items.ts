import {
  BridgeStreamError,
  NETWORK_ERROR_MESSAGE,
  PAGE_SLICE_MS,
  watchForStall,
  yieldToPage,
} from '@/client-core';
import type { AgentStep } from './agent-transcript';
import { agentStepSchema } from './ai-threads';

export const STREAM_CUT_TEXT = 'The connection to the Bridge was lost before the answer finished.';
export const STREAM_UNREADABLE_TEXT = 'The Bridge sent a reply the assistant could not read.';
export const REPLY_STOPPED_TEXT = 'You stopped this reply before it finished.';
export const RUN_STOPPED_TEXT = 'You stopped this run before it finished.';

/** One line of an assistant stream, as far as the assistant reads it. */
export interface AgentStreamItem {
  delta?: string;
  step?: AgentStep;
  done?: boolean;
  error?: string;
  status?: string;
  finalAnswer?: string;
  plan?: string[];
  tokensUsed?: number;
}

/** Thrown for a line the assistant cannot use, so the stream ends as unreadable. */
export class UnreadableItemError extends Error {}

function errorText(value: unknown): string | undefined {
  if (value === undefined || value === null || value === false || value === '') return undefined;
  if (typeof value === 'string') return value;
  // An error envelope sent as a stream line: read its message, never "[object Object]".
  if (typeof value === 'object') {
    const message = (value as { message?: unknown }).message;
    if (typeof message === 'string' && message.trim() !== '') return message;
  }
  return STREAM_UNREADABLE_TEXT;
}

/** Reads the members the assistant uses from a stream line; others are ignored. */
export function readStreamItem(value: unknown): AgentStreamItem {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new UnreadableItemError();
  const raw = value as Record<string, unknown>;
  const item: AgentStreamItem = {};
  if (typeof raw.delta === 'string') item.delta = raw.delta;
  if (raw.step !== undefined) {
    const step = agentStepSchema.safeParse(raw.step);
    if (!step.success) throw new UnreadableItemError();
    item.step = step.data;
  }
  if (raw.done === true) item.done = true;
  const error = errorText(raw.error) ?? (raw.success === false ? STREAM_UNREADABLE_TEXT : undefined);
  if (error !== undefined) item.error = error;
  if (typeof raw.status === 'string') item.status = raw.status;
  if (typeof raw.finalAnswer === 'string') item.finalAnswer = raw.finalAnswer;
  if (Array.isArray(raw.plan))
    item.plan = raw.plan.filter((step): step is string => typeof step === 'string');
  if (typeof raw.tokensUsed === 'number' && Number.isFinite(raw.tokensUsed)) item.tokensUsed = raw.tokensUsed;
  return item;
}

/** The sentence a user reads for a stream that failed, never a parser's message. */
export function streamFailureText(error: unknown): string {
  if (error instanceof UnreadableItemError) return STREAM_UNREADABLE_TEXT;
  if (error instanceof BridgeStreamError) {
    switch (error.kind) {
      case 'network':
        return NETWORK_ERROR_MESSAGE;
      case 'refused':
        return error.message;
      case 'status':
        return error.envelopeError?.message ?? `The Bridge answered HTTP ${error.status ?? 0}.`;
      case 'malformed':
        return STREAM_UNREADABLE_TEXT;
      default:
        return STREAM_CUT_TEXT;
    }
  }
  return STREAM_CUT_TEXT;
}

export const isAbortError = (error: unknown) =>
  error instanceof BridgeStreamError && error.kind === 'aborted';

/**
 * Passes a stream's items on, telling `onStall` when it has sent nothing for the read time
 * limit and when it sends again. The stream is never given up for it: the Bridge may
 * still be working, and the user decides whether to stop it.
 */
export async function* watchingForStall<T>(
  items: AsyncIterable<T>,
  onStall: (stalled: boolean) => void,
): AsyncGenerator<T> {
  const watch = watchForStall(onStall);
  try {
    for await (const item of items) {
      watch.touch();
      yield item;
    }
  } finally {
    watch.stop();
  }
}

/**
 * Coalesces a burst of updates into one store write at most every `intervalMs`;
 * the caller writes the last state itself when the stream ends.
 */
export function coalesced(write: () => void, intervalMs = 32) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastWrite = 0;
  return {
    schedule() {
      if (timer !== null) return;
      const wait = Math.max(0, lastWrite + intervalMs - performance.now());
      timer = setTimeout(() => {
        timer = null;
        lastWrite = performance.now();
        write();
      }, wait);
    },
    stop() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}

/**
 * Passes a stream's items on, giving the page a turn between them whenever
 * reading has held the main thread for a few milliseconds: a burst of lines
 * that arrived at once then never blocks input or painting for long.
 */
export async function* withBreaks<T>(items: AsyncIterable<T>, sliceMs = PAGE_SLICE_MS): AsyncGenerator<T> {
  let sliceStart = performance.now();
  for await (const item of items) {
    yield item;
    if (performance.now() - sliceStart > sliceMs) {
      await yieldToPage();
      sliceStart = performance.now();
    }
  }
}
