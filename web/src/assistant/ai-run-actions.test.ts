import { afterEach, describe, expect, it, vi } from 'vitest';
import { BridgeStreamError, READ_TIME_LIMIT_MS, type BridgeEnvelope } from '@/client-core';
import type { AgentRunRecord } from './ai-requests';
import {
  KEYS,
  failedEnvelope,
  fakeRequests,
  lines,
  memoryStorage,
  okEnvelope,
  step,
  storeWith,
  storedThread,
} from './fixtures/ai-store';

const CONTEXT = { ambient: { product: 'norv', route: '/' }, pins: [] };
const CUT = 'The connection to the Bridge was lost before the answer finished.';
const UNREADABLE = 'The Bridge sent a reply the assistant could not read.';

const lastMessages = (store: ReturnType<typeof storeWith>) =>
  store
    .getState()
    .getActiveThread()
    .messages.map(({ role, content, error, tokensUsed, steps, runStatus, background }) => ({
      role,
      content,
      ...(error !== undefined ? { error } : {}),
      ...(tokensUsed !== undefined ? { tokensUsed } : {}),
      ...(steps !== undefined ? { steps: steps.length } : {}),
      ...(runStatus !== undefined ? { runStatus } : {}),
      ...(background !== undefined ? { background } : {}),
    }));

describe('chat', () => {
  it.each([
    ['a refused connection', [], new BridgeStreamError('network', 'x'), "Can't reach the Bridge"],
    [
      'a drop mid-stream',
      [{ delta: 'Two ' }, { delta: 'parts' }],
      new BridgeStreamError('interrupted', 'x'),
      CUT,
    ],
    ['a clean end without done', [{ delta: 'Two ' }, { delta: 'parts' }], undefined, CUT],
    [
      'a line that is not JSON',
      [{ delta: 'Two ' }, { delta: 'parts' }],
      new BridgeStreamError('malformed', 'x'),
      UNREADABLE,
    ],
    [
      'an error item',
      [{ delta: 'Two ' }, { delta: 'parts' }, { error: 'Model overloaded.' }],
      undefined,
      'Model overloaded.',
    ],
    [
      'an enveloped error line',
      [
        { delta: 'Two ' },
        { delta: 'parts' },
        { success: false, error: { code: 'X', message: 'Quota spent.' } },
      ],
      undefined,
      'Quota spent.',
    ],
    [
      'an error status with an envelope',
      [],
      new BridgeStreamError('status', 'x', {
        status: 403,
        envelopeError: { code: 'NO', message: 'Not admitted.' },
      }),
      'Not admitted.',
    ],
    [
      'an error status without one',
      [],
      new BridgeStreamError('status', 'x', { status: 502 }),
      'The Bridge answered HTTP 502.',
    ],
  ])('after %s keeps what arrived and adds the failure as a reply', async (_name, items, failure, text) => {
    const storage = memoryStorage();
    const requests = fakeRequests({ chatStream: vi.fn(() => lines(items, failure)) });
    const store = storeWith({ storage, requests });
    await store.getState().submit('Why is ADT slow?', CONTEXT);
    const partial = items.some((item) => 'delta' in item)
      ? [{ role: 'assistant', content: 'Two parts' }]
      : [];
    expect(lastMessages(store)).toEqual([
      { role: 'user', content: 'Why is ADT slow?' },
      ...partial,
      { role: 'assistant', content: '', error: text },
    ]);
    expect(store.getState()).toMatchObject({ streaming: false, lastError: text });
    const stored = storage.json(KEYS.threads) as Record<string, { messages: unknown[] }>;
    expect(Object.values(stored)[0]?.messages).toHaveLength(2 + partial.length);
  });

  it('sends the conversation with its posture and writes the answer once at the end', async () => {
    const storage = memoryStorage();
    const requests = fakeRequests({
      chatStream: vi.fn(() =>
        lines([{ delta: 'All ' }, { delta: 'green.' }, { done: true, tokensUsed: 12 }]),
      ),
    });
    const store = storeWith({ storage, requests });
    store.getState().setMode('explain');
    await store.getState().submit('Status?', CONTEXT);
    expect(vi.mocked(requests.chatStream).mock.calls[0]?.[0]).toEqual({
      messages: [{ role: 'user', content: 'Status?' }],
      context: CONTEXT,
      posture: 'explain',
    });
    expect(lastMessages(store)).toEqual([
      { role: 'user', content: 'Status?' },
      { role: 'assistant', content: 'All green.', tokensUsed: 12 },
    ]);
    expect(storage.writes.get(KEYS.threads)).toBe(1);
    expect(store.getState().lastError).toBeNull();
  });

  it('answers a bare done with an empty message and no token count', async () => {
    const requests = fakeRequests({ chatStream: vi.fn(() => lines([{ done: true, tokensUsed: 0 }])) });
    const store = storeWith({ requests });
    await store.getState().submit('Hello', CONTEXT);
    expect(lastMessages(store).at(-1)).toEqual({ role: 'assistant', content: '' });
  });

  it('aborts the stream of a thread the user cleared and writes nothing for it afterwards', async () => {
    const storage = memoryStorage();
    let signal: AbortSignal | undefined;
    const requests = fakeRequests({
      chatStream: vi.fn((_body, abort?: AbortSignal) => {
        signal = abort;
        return (async function* () {
          yield { delta: 'Partial' };
          await new Promise((resolve) => setTimeout(resolve, 20));
          yield { delta: ' more' };
          yield { done: true };
        })();
      }),
    });
    const store = storeWith({ storage, requests });
    const pending = store.getState().submit('Tell me', CONTEXT);
    await new Promise((resolve) => setTimeout(resolve, 5));
    store.getState().clearCurrent();
    await pending;
    expect(signal?.aborted).toBe(true);
    expect(store.getState().getActiveThread()).toMatchObject({ title: 'New thread', messages: [] });
    expect(store.getState().streaming).toBe(false);
    const stored = storage.json(KEYS.threads) as Record<string, { messages: unknown[] }>;
    expect(Object.values(stored)[0]?.messages).toEqual([]);
  });
});

describe('plans', () => {
  it('streams the preview, falls back once to the plain request when the stream ends early', async () => {
    const requests = fakeRequests({
      agentStream: vi.fn(() => lines([{ delta: '1. Read' }])),
      runAgent: vi.fn(() =>
        okEnvelope({ plan: ['Read', 'Cluster'], steps: [], status: 'Success', finalAnswer: '' }),
      ),
    });
    const store = storeWith({ requests });
    expect(await store.getState().submitPlan('Why?', CONTEXT)).toEqual(['Read', 'Cluster']);
    expect(requests.runAgent).toHaveBeenCalledWith({
      product: 'Norv',
      prompt: 'Why?',
      context: CONTEXT,
      planOnly: true,
    });
    expect(store.getState()).toMatchObject({
      planning: false,
      planPreview: '',
      pendingPlan: ['Read', 'Cluster'],
    });
    expect(store.getState().getActiveThread().messages).toEqual([]);
  });

  it('reports a failed fallback with the Bridge message or its own', async () => {
    for (const [envelope, text] of [
      [failedEnvelope('X', 'No model.'), 'No model.'],
      [failedEnvelope('X', ''), 'The plan could not be generated.'],
    ] as const) {
      const requests = fakeRequests({
        agentStream: vi.fn(() => lines([{ done: true, error: 'x' }])),
        runAgent: vi.fn(() => envelope),
      });
      const store = storeWith({ requests });
      expect(await store.getState().submitPlan('Why?', CONTEXT)).toBeNull();
      expect(store.getState()).toMatchObject({ planning: false, pendingPlan: null, lastError: text });
    }
  });

  it('drops a cancelled plan: clearPlan aborts it and its answer never comes back', async () => {
    let signal: AbortSignal | undefined;
    const requests = fakeRequests({
      agentStream: vi.fn((_body, abort?: AbortSignal) => {
        signal = abort;
        return (async function* () {
          yield { delta: '1. Read' };
          await new Promise((resolve) => setTimeout(resolve, 20));
          yield { done: true, plan: ['Read'] };
        })();
      }),
    });
    const store = storeWith({ requests });
    const pending = store.getState().submitPlan('Why?', CONTEXT);
    await new Promise((resolve) => setTimeout(resolve, 5));
    store.getState().clearPlan();
    expect(await pending).toBeNull();
    expect(signal?.aborted).toBe(true);
    expect(store.getState()).toMatchObject({ planning: false, planPreview: '', pendingPlan: null });
    expect(requests.runAgent).not.toHaveBeenCalled();
  });
});

describe('attached agent runs', () => {
  it('after steps, a stream that ends without its final item is ended early and never sent again', async () => {
    const storage = memoryStorage();
    const requests = fakeRequests({
      agentStream: vi.fn(() =>
        lines([{ step: step('norv.fleet_status') }, { step: step('norv.list_alerts') }]),
      ),
    });
    const store = storeWith({ storage, requests });
    await store.getState().submitAgent('Check', CONTEXT, { approvedPlan: ['Read', 'List'] });
    expect(requests.runAgent).not.toHaveBeenCalled();
    expect(lastMessages(store).at(-1)).toEqual({
      role: 'assistant',
      content: '',
      steps: 2,
      runStatus: 'Error',
    });
    expect(store.getState()).toMatchObject({ streaming: false, lastError: 'The agent run ended early.' });
    expect(store.getState().getActiveThread().messages.at(-1)?.approvedPlan).toEqual(['Read', 'List']);
  });

  it('after steps, a failure keeps the steps and adds no reply', async () => {
    const requests = fakeRequests({
      agentStream: vi.fn(() =>
        lines([{ step: step('a') }, { step: step('b') }], new BridgeStreamError('interrupted', 'x')),
      ),
    });
    const store = storeWith({ requests });
    await store.getState().submitAgent('Check', CONTEXT);
    expect(requests.runAgent).not.toHaveBeenCalled();
    expect(lastMessages(store)).toEqual([
      { role: 'user', content: 'Check' },
      { role: 'assistant', content: '', steps: 2, runStatus: 'Error' },
    ]);
    expect(store.getState().lastError).toBe(CUT);
  });

  it.each([
    ['Success', null],
    ['MaxIterations', null],
    ['Timeout', 'The agent run ended early.'],
    ['VerificationFailed', 'The agent run ended early.'],
  ])('a final status %s sets lastError %j', async (status, lastError) => {
    const requests = fakeRequests({
      agentStream: vi.fn(() =>
        lines([{ delta: 'Working' }, { step: step('a') }, { done: true, status, finalAnswer: 'Done.' }]),
      ),
    });
    const store = storeWith({ requests });
    await store.getState().submitAgent('Check', CONTEXT);
    expect(lastMessages(store).at(-1)).toEqual({
      role: 'assistant',
      content: 'Done.',
      steps: 1,
      runStatus: status,
    });
    expect(store.getState().lastError).toBe(lastError);
  });

  it('before any step falls back once to the plain call, and only its failure adds a reply', async () => {
    const answered = fakeRequests({
      agentStream: vi.fn(() => lines([], new BridgeStreamError('network', 'x'))),
      runAgent: vi.fn(() => okEnvelope({ steps: [step('a')], status: 'Success', finalAnswer: 'Fine.' })),
    });
    const store = storeWith({ requests: answered });
    await store.getState().submitAgent('Check', CONTEXT);
    expect(lastMessages(store).at(-1)).toEqual({
      role: 'assistant',
      content: 'Fine.',
      steps: 1,
      runStatus: 'Success',
    });

    const refused = fakeRequests({
      agentStream: vi.fn(() => lines([{ done: true, error: 'Advisory.' }])),
      runAgent: vi.fn(() => failedEnvelope('AUTONOMY_BLOCKED', 'Tools are not allowed.')),
    });
    const other = storeWith({ requests: refused });
    await other.getState().submitAgent('Check', CONTEXT);
    expect(lastMessages(other).at(-1)).toEqual({
      role: 'assistant',
      content: '',
      error: 'Tools are not allowed.',
    });
    expect(other.getState().lastError).toBe('Tools are not allowed.');
  });
});

describe('background runs', () => {
  const running: AgentRunRecord = { state: 'Running', steps: [] };

  it('starts, follows and finishes a run with a notice, storing its record only while outstanding', async () => {
    const storage = memoryStorage();
    const requests = fakeRequests({
      agentRunStream: vi.fn(() =>
        lines([
          { step: step('a') },
          { done: true, status: 'MaxIterations', finalAnswer: 'Stopped at the limit.' },
        ]),
      ),
    });
    const store = storeWith({ storage, requests });
    const seenRecords: unknown[] = [];
    vi.mocked(requests.agentRunStream).mockImplementation(() => {
      seenRecords.push(storage.json(KEYS.backgroundRun));
      return lines([
        { step: step('a') },
        { done: true, status: 'MaxIterations', finalAnswer: 'Stopped at the limit.' },
      ]);
    });
    await store.getState().submitAgentBackground('Watch', CONTEXT, { approvedPlan: ['Read'] });
    expect(seenRecords[0]).toMatchObject({ runId: 'run-1', approvedPlan: ['Read'] });
    expect(storage.json(KEYS.backgroundRun)).toBeUndefined();
    expect(lastMessages(store).at(-1)).toEqual({
      role: 'assistant',
      content: 'Stopped at the limit.',
      steps: 1,
      runStatus: 'MaxIterations',
    });
    expect(store.getState()).toMatchObject({
      backgroundRun: null,
      backgroundNotice: { runId: 'run-1', status: 'MaxIterations' },
    });
  });

  it('leaves the record stored when the stream drops while the Bridge reports it paused, then resumes it', async () => {
    const storage = memoryStorage();
    const requests = fakeRequests({
      agentRunStream: vi.fn(() => lines([{ step: step('a') }])),
      getAgentRun: vi.fn(() => okEnvelope<AgentRunRecord>({ state: 'Paused', steps: [step('a')] })),
    });
    const store = storeWith({ storage, requests });
    await store.getState().submitAgentBackground('Watch', CONTEXT);
    expect(store.getState().backgroundRun).toBeNull();
    expect(storage.json(KEYS.backgroundRun)).toMatchObject({ runId: 'run-1' });
    expect(lastMessages(store).at(-1)).toEqual({
      role: 'assistant',
      content: '',
      steps: 1,
      background: true,
    });

    // A reload: a new store over the same storage, and the panel's mount.
    const reloaded = storeWith({
      storage,
      requests: {
        ...requests,
        resumeAgentRun: vi.fn(() => okEnvelope(running)),
        // The Bridge replays the run from its start, so the step is shown once.
        agentRunStream: vi.fn(() =>
          lines([{ step: step('a') }, { step: step('b') }, { done: true, finalAnswer: 'Done.' }]),
        ),
      },
    });
    expect(reloaded.getState().clearAllHistory()).toBe(false);
    await reloaded.getState().resumeBackgroundRun();
    expect(lastMessages(reloaded).at(-1)).toEqual({
      role: 'assistant',
      content: 'Done.',
      steps: 2,
      runStatus: 'Success',
    });
    expect(storage.json(KEYS.backgroundRun)).toBeUndefined();
  });

  it('ends a run the Bridge no longer knows with an error reply and no notice', async () => {
    const storage = memoryStorage({
      [KEYS.threads]: { a: storedThread('a', new Date().toISOString()) },
      [KEYS.backgroundRun]: { runId: 'gone', threadId: 'a', messageId: 'm-run' },
    });
    const requests = fakeRequests({ getAgentRun: vi.fn(() => failedEnvelope('NOT_FOUND', 'No run gone')) });
    const store = storeWith({ storage, requests });
    await store.getState().resumeBackgroundRun();
    expect(lastMessages(store).at(-1)).toEqual({
      role: 'assistant',
      content: '',
      error: 'This background run is no longer available on the Bridge.',
    });
    expect(store.getState().backgroundNotice).toBeNull();
    expect(storage.json(KEYS.backgroundRun)).toBeUndefined();
  });

  it('removes a record whose thread was pruned without any request', async () => {
    const storage = memoryStorage({
      [KEYS.backgroundRun]: { runId: 'r', threadId: 'pruned', messageId: 'm' },
    });
    const requests = fakeRequests();
    await storeWith({ storage, requests }).getState().resumeBackgroundRun();
    expect(requests.getAgentRun).not.toHaveBeenCalled();
    expect(storage.json(KEYS.backgroundRun)).toBeUndefined();
  });

  it('resumes once when mounted twice at the same moment', async () => {
    const storage = memoryStorage({
      [KEYS.threads]: { a: storedThread('a', new Date().toISOString()) },
      [KEYS.backgroundRun]: { runId: 'r', threadId: 'a', messageId: 'm' },
    });
    let answer: (value: BridgeEnvelope<AgentRunRecord>) => void = () => undefined;
    const requests = fakeRequests({
      getAgentRun: vi.fn(() => new Promise<BridgeEnvelope<AgentRunRecord>>((r) => (answer = r))),
    });
    const store = storeWith({ storage, requests });
    const first = store.getState().resumeBackgroundRun();
    await store.getState().resumeBackgroundRun();
    answer({ success: true, data: { state: 'Success', steps: [], finalAnswer: 'Ok.' } });
    await first;
    expect(requests.getAgentRun).toHaveBeenCalledTimes(1);
    expect(store.getState().backgroundNotice).toMatchObject({ status: 'Success' });
  });
});

describe('a stream that goes quiet', () => {
  afterEach(() => vi.useRealTimers());

  /** A stream the test feeds line by line; it fails as cancelled when its signal aborts. */
  function heldStream() {
    const queue: unknown[] = [];
    let wake: (() => void) | null = null;
    let signal: AbortSignal | undefined;
    const open = (abort?: AbortSignal) => {
      signal = abort;
      return (async function* () {
        for (;;) {
          while (queue.length > 0) yield queue.shift();
          await new Promise<void>((resolve, reject) => {
            wake = resolve;
            abort?.addEventListener('abort', () => reject(new BridgeStreamError('aborted', 'cancelled')));
          });
        }
      })();
    };
    const push = (item: unknown) => {
      queue.push(item);
      wake?.();
    };
    return { open, push, signal: () => signal };
  }

  const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

  it('says a chat answer has stalled while nothing comes, and Stop keeps the words as a stopped reply', async () => {
    vi.useFakeTimers();
    const stream = heldStream();
    const store = storeWith({ requests: fakeRequests({ chatStream: vi.fn((_b, s) => stream.open(s)) }) });
    const pending = store.getState().submit('Tell me', CONTEXT);
    stream.push({ delta: 'First words' });
    await advance(READ_TIME_LIMIT_MS - 1);
    expect(store.getState()).toMatchObject({ streaming: true, stalled: false });
    await advance(1);
    expect(store.getState()).toMatchObject({ streaming: true, stalled: true });
    stream.push({ delta: ', then more' });
    await advance(0);
    expect(store.getState().stalled).toBe(false);
    await advance(READ_TIME_LIMIT_MS);
    expect(store.getState().stalled).toBe(true);
    store.getState().stop();
    await pending;
    expect(stream.signal()?.aborted).toBe(true);
    expect(store.getState()).toMatchObject({ streaming: false, stalled: false });
    expect(lastMessages(store)).toEqual([
      { role: 'user', content: 'Tell me' },
      { role: 'assistant', content: 'First words, then more' },
      { role: 'assistant', content: '', error: 'You stopped this reply before it finished.' },
    ]);
  });

  it('stops an attached run after a step without sending it again, and shows it stopped early', async () => {
    vi.useFakeTimers();
    const stream = heldStream();
    const requests = fakeRequests({ agentStream: vi.fn((_b, s) => stream.open(s)) });
    const store = storeWith({ requests });
    const pending = store.getState().submitAgent('Check', CONTEXT);
    stream.push({ step: step('norv.fleet_status') });
    await advance(READ_TIME_LIMIT_MS);
    expect(store.getState().stalled).toBe(true);
    store.getState().stop();
    await pending;
    expect(requests.runAgent).not.toHaveBeenCalled();
    expect(store.getState()).toMatchObject({
      streaming: false,
      stalled: false,
      lastError: 'You stopped this run before it finished.',
    });
    expect(lastMessages(store)).toEqual([
      { role: 'user', content: 'Check' },
      { role: 'assistant', content: '', steps: 1, runStatus: 'Error' },
      { role: 'assistant', content: '', error: 'You stopped this run before it finished.' },
    ]);
  });

  it('says a plan stream has stalled, and cancelling the plan clears it', async () => {
    vi.useFakeTimers();
    const stream = heldStream();
    const store = storeWith({ requests: fakeRequests({ agentStream: vi.fn((_b, s) => stream.open(s)) }) });
    const pending = store.getState().submitPlan('Plan it', CONTEXT);
    await advance(READ_TIME_LIMIT_MS);
    expect(store.getState()).toMatchObject({ planning: true, stalled: true });
    store.getState().clearPlan();
    expect(await pending).toBeNull();
    expect(store.getState()).toMatchObject({ planning: false, stalled: false });
  });
});
