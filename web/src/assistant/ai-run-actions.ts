import type { ComposedContext } from './ai-context';
import type { AgentStep } from './agent-transcript';
import type { BackgroundRunRecord } from './ai-history-storage';
import type { AgentRequest, AgentRunRecord } from './ai-requests';
import type { AgentOptions, AiStore, AiStoreContext } from './ai-store';
import {
  REPLY_STOPPED_TEXT,
  RUN_STOPPED_TEXT,
  STREAM_CUT_TEXT,
  isAbortError,
  readStreamItem,
  coalesced,
  streamFailureText,
  watchingForStall,
  withBreaks,
} from './ai-stream-items';
import { newMessageId, type AssistantMessage } from './ai-threads';

export const RUN_ENDED_EARLY = 'The agent run ended early.';
export const PLAN_FAILED = 'The plan could not be generated.';
export const AGENT_FAILED_TO_START = 'The agent could not start.';
export const BACKGROUND_BUSY = 'A background run is already in progress. Wait for it to finish.';
export const BACKGROUND_FAILED_TO_START = 'The background run could not start.';
export const BACKGROUND_GONE = 'This background run is no longer available on the Bridge.';

const EARLY_END = new Set(['Error', 'Timeout', 'VerificationFailed']);

interface FinalResult {
  status: string;
  finalAnswer: string;
}

type Outcome = FinalResult | { error: string };

/**
 * A stream the store owns; cancelling it means its thread was cleared and nothing more is
 * written, while stopping it (the user's Stop) keeps what arrived and says it was stopped.
 */
interface StreamToken {
  threadId: string;
  controller: AbortController;
  cancelled: boolean;
  stopped: boolean;
}

function beginToken(threadId: string): StreamToken {
  return { threadId, controller: new AbortController(), cancelled: false, stopped: false };
}

function cancelToken(token: StreamToken | null): void {
  if (!token || token.cancelled) return;
  token.cancelled = true;
  token.controller.abort();
}

async function envelopeOf<T>(call: () => Promise<T>): Promise<T | { success: false; error?: undefined }> {
  try {
    return await call();
  } catch {
    return { success: false };
  }
}

function agentMessage(
  id: string,
  timestamp: string,
  steps: AgentStep[],
  interim: string,
  final: FinalResult | null,
  approvedPlan: string[] | undefined,
  background: boolean,
): AssistantMessage {
  const message: AssistantMessage = {
    id,
    role: 'assistant',
    content: final ? final.finalAnswer : interim,
    timestamp,
    steps: [...steps],
  };
  if (final) message.runStatus = final.status;
  if (approvedPlan && approvedPlan.length > 0) message.approvedPlan = approvedPlan;
  if (background) message.background = true;
  return message;
}

/** The chat, plan and agent-run actions of the assistant store, and the streams they own. */
export function createRunActions(ctx: AiStoreContext) {
  const { config, get, set, now } = ctx;
  const iso = () => new Date(now()).toISOString();
  let attached: StreamToken | null = null;
  let plan: { sequence: number; controller: AbortController | null } = { sequence: 0, controller: null };
  let follow: (StreamToken & { runId: string }) | null = null;
  let isResuming = false;

  const endAttached = (token: StreamToken) => {
    if (attached === token) attached = null;
  };

  // Only the stream the pane is waiting on may say it stalled; a cleared one says nothing.
  const stallOf = (isMine: () => boolean) => (stalled: boolean) => {
    if (isMine()) set({ stalled });
  };

  const stop = () => {
    if (!attached || attached.cancelled) return;
    attached.stopped = true;
    attached.controller.abort();
  };

  const clearPlan = () => {
    plan.controller?.abort();
    plan = { sequence: plan.sequence + 1, controller: null };
    set({ planning: false, planPreview: '', pendingPlan: null, ...(attached ? {} : { stalled: false }) });
  };

  const submit = async (text: string, composed: ComposedContext) => {
    const threadId = ctx.addUserMessage(text);
    set({ streaming: true, lastError: null });
    const thread = get().threads[threadId]!;
    const body = {
      messages: thread.messages.map(({ role, content }) => ({ role, content })),
      context: composed,
      posture: thread.mode === 'explain' ? ('explain' as const) : ('ask' as const),
    };
    const token = beginToken(threadId);
    attached = token;
    const id = newMessageId(now());
    const timestamp = iso();
    let answer = '';
    let tokensUsed = 0;
    let isDone = false;
    let failure: string | null = null;
    const message = (): AssistantMessage => ({
      id,
      role: 'assistant',
      content: answer,
      timestamp,
      ...(tokensUsed > 0 ? { tokensUsed } : {}),
    });
    const writer = coalesced(() => {
      if (!token.cancelled) ctx.putMessage(threadId, message(), true);
    });
    try {
      const stream = config.requests.chatStream(body, token.controller.signal);
      const isMine = () => !token.cancelled && attached === token;
      for await (const raw of withBreaks(watchingForStall(stream, stallOf(isMine)))) {
        if (token.cancelled) break;
        const item = readStreamItem(raw);
        if (item.error) {
          failure = item.error;
          break;
        }
        if (item.delta) {
          answer += item.delta;
          writer.schedule();
        }
        if (item.done) {
          isDone = true;
          if (item.tokensUsed !== undefined) tokensUsed = item.tokensUsed;
        }
      }
      if (failure === null && !isDone) failure = STREAM_CUT_TEXT;
    } catch (error) {
      if (!token.cancelled && !isAbortError(error)) failure = streamFailureText(error);
    }
    writer.stop();
    token.controller.abort();
    if (token.cancelled) return;
    endAttached(token);
    set({ stalled: false });
    if (token.stopped && !isDone) failure = REPLY_STOPPED_TEXT;
    if (failure === null || answer !== '') ctx.putMessage(threadId, message(), true);
    if (failure !== null) {
      set({ streaming: false, lastError: failure });
      ctx.appendErrorReply(threadId, failure);
      return;
    }
    ctx.persist();
    set({ streaming: false });
  };

  const submitPlan = async (prompt: string, composed: ComposedContext): Promise<string[] | null> => {
    plan.controller?.abort();
    const controller = new AbortController();
    const sequence = plan.sequence + 1;
    plan = { sequence, controller };
    const isCurrent = () => plan.sequence === sequence;
    set({ planning: true, planPreview: '', pendingPlan: null, lastError: null });
    const body: AgentRequest = { product: config.product, prompt, context: composed, planOnly: true };
    let steps: string[] | null = null;
    try {
      const stream = config.requests.agentStream(body, controller.signal);
      for await (const raw of watchingForStall(stream, stallOf(isCurrent))) {
        if (!isCurrent()) break;
        const item = readStreamItem(raw);
        if (item.delta) set({ planPreview: get().planPreview + item.delta });
        if (item.done) {
          if (!item.error) steps = item.plan ?? [];
          break;
        }
      }
    } catch {
      // Any failure of the stream falls back to the plain request below.
    }
    if (!isCurrent()) return null;
    set({ stalled: false });
    if (steps === null) {
      const envelope = await envelopeOf(() => config.requests.runAgent(body));
      if (!isCurrent()) return null;
      if (!envelope.success || !('data' in envelope) || !envelope.data) {
        const message = envelope.error?.message;
        set({
          planning: false,
          planPreview: '',
          pendingPlan: null,
          lastError: message && message.trim() !== '' ? message : PLAN_FAILED,
        });
        return null;
      }
      steps = envelope.data.plan ?? [];
    }
    plan = { sequence, controller: null };
    set({ planning: false, planPreview: '', pendingPlan: steps });
    return steps;
  };

  const settleAttached = (final: FinalResult | null, failure: string | null) => {
    ctx.persist();
    set({
      streaming: false,
      lastError: failure ?? (final === null || EARLY_END.has(final.status) ? RUN_ENDED_EARLY : null),
    });
  };

  const submitAgent = async (prompt: string, composed: ComposedContext, options: AgentOptions = {}) => {
    clearPlan();
    const threadId = ctx.addUserMessage(prompt);
    set({ streaming: true, lastError: null });
    const approvedPlan = options.approvedPlan ?? [];
    const body = ctx.agentBody(prompt, composed, approvedPlan);
    const token = beginToken(threadId);
    attached = token;
    const id = newMessageId(now());
    const timestamp = iso();
    const steps: AgentStep[] = [];
    let interim = '';
    let final: FinalResult | null = null;
    let failure: string | null = null;
    const build = () => agentMessage(id, timestamp, steps, interim, final, approvedPlan, false);
    const writer = coalesced(() => {
      if (!token.cancelled) ctx.putMessage(threadId, build(), true);
    });
    try {
      const stream = config.requests.agentStream(body, token.controller.signal);
      const isMine = () => !token.cancelled && attached === token;
      for await (const raw of withBreaks(watchingForStall(stream, stallOf(isMine)))) {
        if (token.cancelled) break;
        const item = readStreamItem(raw);
        if (item.delta) interim += item.delta;
        if (item.step) {
          steps.push(item.step);
          interim = '';
        }
        if (item.done) {
          if (item.error) failure = item.error;
          else final = { status: item.status ?? 'Success', finalAnswer: item.finalAnswer ?? '' };
        }
        writer.schedule();
        if (failure !== null) break;
      }
    } catch (error) {
      if (!token.cancelled && !isAbortError(error)) failure = streamFailureText(error);
    }
    writer.stop();
    token.controller.abort();
    if (token.cancelled) return;
    set({ stalled: false });
    const hasShown = steps.length > 0 || interim !== '' || final !== null;
    // A run that ended after a step without its final item is shown as stopped early, never
    // as a run that finished.
    const isCutShort = final === null && steps.length > 0;
    if (hasShown) ctx.putMessage(threadId, isCutShort ? { ...build(), runStatus: 'Error' } : build(), true);
    if (token.stopped && final === null) {
      // The user stopped it: nothing is sent again, and the thread says it was stopped.
      endAttached(token);
      ctx.persist();
      set({ streaming: false, lastError: RUN_STOPPED_TEXT });
      ctx.appendErrorReply(threadId, RUN_STOPPED_TEXT);
      return;
    }
    if (final !== null || steps.length > 0) {
      // After a step the Bridge has run tools: never send the run again, keep what arrived.
      endAttached(token);
      settleAttached(final, final === null ? failure : null);
      return;
    }
    const envelope = await envelopeOf(() => config.requests.runAgent(body));
    if (token.cancelled) return;
    endAttached(token);
    if (!envelope.success || !('data' in envelope) || !envelope.data) {
      const message = envelope.error?.message;
      const text = message && message.trim() !== '' ? message : AGENT_FAILED_TO_START;
      set({ streaming: false, lastError: text });
      ctx.appendErrorReply(threadId, text);
      return;
    }
    const result = envelope.data;
    final = { status: result.status, finalAnswer: result.finalAnswer };
    steps.splice(0, steps.length, ...result.steps);
    ctx.putMessage(threadId, build(), true);
    settleAttached(final, null);
  };

  const finishBackground = (
    record: BackgroundRunRecord,
    steps: AgentStep[],
    outcome: Outcome,
    withNotice = true,
  ) => {
    if (follow?.runId === record.runId) follow = null;
    const thread = get().threads[record.threadId];
    const existing = thread?.messages.find((m) => m.id === record.messageId);
    const timestamp = existing?.timestamp ?? iso();
    let final: FinalResult | null = null;
    let message: AssistantMessage;
    if ('error' in outcome && steps.length === 0) {
      message = { id: record.messageId, role: 'assistant', content: '', timestamp, error: outcome.error };
    } else {
      final = 'error' in outcome ? { status: 'Error', finalAnswer: outcome.error } : outcome;
      message = agentMessage(record.messageId, timestamp, steps, '', final, record.approvedPlan, false);
    }
    ctx.putMessage(record.threadId, message, true);
    ctx.persist();
    ctx.removeRecord();
    set({
      backgroundRun: null,
      ...(withNotice
        ? {
            backgroundNotice: {
              runId: record.runId,
              threadId: record.threadId,
              status: final?.status ?? 'Error',
            },
          }
        : {}),
    });
  };

  const outcomeOf = (run: AgentRunRecord): Outcome =>
    run.error ? { error: run.error } : { status: run.state, finalAnswer: run.finalAnswer ?? '' };

  const followRun = async (record: BackgroundRunRecord) => {
    const token = { ...beginToken(record.threadId), runId: record.runId };
    follow = token;
    set({ backgroundRun: { runId: record.runId, threadId: record.threadId, messageId: record.messageId } });
    const steps: AgentStep[] = [];
    let interim = '';
    let outcome: Outcome | null = null;
    const show = () => {
      if (token.cancelled) return;
      const existing = get().threads[record.threadId]?.messages.find((m) => m.id === record.messageId);
      const timestamp = existing?.timestamp ?? iso();
      // Only the run's own message is updated; a message the user cleared is not brought back.
      ctx.putMessage(
        record.threadId,
        agentMessage(record.messageId, timestamp, steps, interim, null, record.approvedPlan, true),
        false,
      );
    };
    const writer = coalesced(show);
    try {
      for await (const raw of withBreaks(
        config.requests.agentRunStream(record.runId, token.controller.signal),
      )) {
        if (token.cancelled) break;
        const item = readStreamItem(raw);
        if (item.delta) interim += item.delta;
        if (item.step) {
          steps.push(item.step);
          interim = '';
        }
        if (item.done) {
          outcome = item.error
            ? { error: item.error }
            : { status: item.status ?? 'Success', finalAnswer: item.finalAnswer ?? '' };
          break;
        }
        writer.schedule();
      }
    } catch {
      // The run's state on the Bridge decides below.
    }
    writer.stop();
    if (token.cancelled) return;
    if (outcome) {
      finishBackground(record, steps, outcome);
      return;
    }
    show();
    const envelope = await envelopeOf(() => config.requests.getAgentRun(record.runId));
    if (token.cancelled) return;
    if (envelope.success && 'data' in envelope && envelope.data) {
      const run = envelope.data;
      if (run.state !== 'Running' && run.state !== 'Paused') {
        finishBackground(record, run.steps, outcomeOf(run));
        return;
      }
    } else if (envelope.error?.code === 'NOT_FOUND') {
      finishBackground(record, steps, { error: BACKGROUND_GONE }, false);
      return;
    }
    // The run goes on without us; its stored record lets a later resume pick it up.
    if (follow === token) follow = null;
    if (get().backgroundRun?.runId === record.runId) set({ backgroundRun: null });
  };

  const submitAgentBackground = async (
    prompt: string,
    composed: ComposedContext,
    options: AgentOptions = {},
  ) => {
    clearPlan();
    const threadId = ctx.addUserMessage(prompt);
    set({ lastError: null });
    const state = get();
    if (state.backgroundRun || state.backgroundStarting || ctx.readRecord()) {
      ctx.appendErrorReply(threadId, BACKGROUND_BUSY);
      return;
    }
    // Marked at once, so a second submission during the start request is refused too.
    set({ backgroundStarting: true });
    const approvedPlan = options.approvedPlan ?? [];
    const envelope = await envelopeOf(() =>
      config.requests.startAgentRun(ctx.agentBody(prompt, composed, approvedPlan)),
    );
    if (!envelope.success || !('data' in envelope) || !envelope.data) {
      set({ backgroundStarting: false });
      const message = envelope.error?.message;
      ctx.appendErrorReply(threadId, message && message.trim() !== '' ? message : BACKGROUND_FAILED_TO_START);
      return;
    }
    const record: BackgroundRunRecord = {
      runId: envelope.data.runId,
      threadId,
      messageId: newMessageId(now()),
    };
    if (approvedPlan.length > 0) record.approvedPlan = approvedPlan;
    ctx.putMessage(
      threadId,
      agentMessage(record.messageId, iso(), [], '', null, record.approvedPlan, true),
      true,
    );
    ctx.persist();
    ctx.writeRecord(record);
    set({ backgroundStarting: false });
    await followRun(record);
  };

  const resumeBackgroundRun = async () => {
    if (get().backgroundRun || isResuming || follow) return;
    const record = ctx.readRecord();
    if (!record) return;
    if (!get().threads[record.threadId]) {
      ctx.removeRecord();
      return;
    }
    isResuming = true;
    let run: AgentRunRecord;
    try {
      const envelope = await envelopeOf(() => config.requests.getAgentRun(record.runId));
      if (!envelope.success || !('data' in envelope) || !envelope.data) {
        if (envelope.error?.code === 'NOT_FOUND')
          finishBackground(record, [], { error: BACKGROUND_GONE }, false);
        return;
      }
      run = envelope.data;
      if (run.state === 'Paused') {
        const resumed = await envelopeOf(() => config.requests.resumeAgentRun(record.runId));
        if (!resumed.success || !('data' in resumed) || !resumed.data) return;
        run = resumed.data;
      }
    } finally {
      isResuming = false;
    }
    // A record removed meanwhile (its thread cleared) is not picked up again.
    if (ctx.readRecord()?.runId !== record.runId) return;
    if (run.state === 'Running' || run.state === 'Paused') await followRun(record);
    else finishBackground(record, run.steps, outcomeOf(run));
  };

  /** Stops every stream writing into a thread the user cleared. */
  const forgetThread = (threadId: string) => {
    if (attached?.threadId === threadId) {
      cancelToken(attached);
      attached = null;
      set({ streaming: false, stalled: false });
    }
    const record = ctx.readRecord();
    if (follow?.threadId === threadId || record?.threadId === threadId) {
      cancelToken(follow);
      follow = null;
      ctx.removeRecord();
      set({ backgroundRun: null });
    }
  };

  const forgetAll = () => {
    cancelToken(attached);
    attached = null;
    cancelToken(follow);
    follow = null;
    plan.controller?.abort();
    plan = { sequence: plan.sequence + 1, controller: null };
  };

  const actions: Pick<
    AiStore,
    | 'submit'
    | 'submitPlan'
    | 'clearPlan'
    | 'stop'
    | 'submitAgent'
    | 'submitAgentBackground'
    | 'resumeBackgroundRun'
  > = { submit, submitPlan, clearPlan, stop, submitAgent, submitAgentBackground, resumeBackgroundRun };

  return { actions, forgetThread, forgetAll };
}
