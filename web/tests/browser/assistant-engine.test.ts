import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type * as Engine from './support/assistant-engine-entry';
import { bundleAssistantEngine } from './support/assistant-engine-bundle';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { installShell } from './support/shell-stand-in';
import { startStandInBridge, type FaultRequest, type StandInBridge } from './support/standin-bridge';
import { startStaticServer, type StaticServer } from './support/static-server';

// The assistant's engine in Chromium against the stand-in Bridge: every way a
// stream can go wrong, cancelled plans, the write ceiling, the settings revision
// rule and a background run carried across reloads.

type EngineWindow = Window & { __assistantEngine: typeof Engine; __pending?: Promise<unknown> };

let server: StaticServer;
let bridge: StandInBridge;
let browser: ChromiumSession;
let bundle: string;
const pages: Array<{ page: Page; errors: string[] }> = [];
const CONTEXT = { ambient: { product: 'norv', route: '/', workspace: {} }, pins: [] };

beforeAll(async () => {
  // An empty page of our own, so nothing but the engine under test touches local storage.
  const root = mkdtempSync(join(tmpdir(), 'norv-engine-page-'));
  writeFileSync(
    join(root, 'index.html'),
    '<!doctype html><html><head><title>engine</title></head><body></body></html>',
  );
  [bundle, server, bridge, browser] = await Promise.all([
    bundleAssistantEngine(),
    startStaticServer(root),
    // Background steps take eight stream steps, long enough to pause a run part way.
    startStandInBridge({ NORV_STANDIN_TICK_MS: '0', NORV_STANDIN_STREAM_STEP_MS: '25' }),
    launchChromium(),
  ]);
});

afterEach(async () => {
  await bridge.clearFaults();
  await bridge.control('POST', '/__control/assistant', { admission: 'normal' });
  for (const { page, errors } of pages.splice(0)) {
    expect(errors).toEqual([]);
    await page.close();
  }
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
  await server?.close();
});

async function open(): Promise<Page> {
  const page = await browser.context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await installShell(page, {
    answers: { get_bridge_connection: { value: { mode: 'sidecar', apiBase: bridge.base } } },
  });
  await page.goto(server.origin + '/');
  await page.evaluate(() => window.localStorage.clear());
  await page.addScriptTag({ content: bundle });
  pages.push({ page, errors });
  return page;
}

/** Loads the page again over the same local storage, as a reload of the app does. */
async function reload(page: Page): Promise<void> {
  await page.reload();
  await page.addScriptTag({ content: bundle });
}

/**
 * The page's requests to the Bridge from now on, as "METHOD path" lines. A request's log
 * line can reach the output after its answer, so checks poll it; the test's own control
 * requests are left out.
 */
function requestLog() {
  const from = bridge.output().length;
  return () =>
    bridge
      .output()
      .slice(from)
      .split('\n')
      .map((line) => /\b(GET|POST|PUT|DELETE) (\/\S+) \d{3}\b/.exec(line))
      .flatMap((match) => (match && !match[2]!.startsWith('/__control/') ? [`${match[1]} ${match[2]}`] : []));
}

const messages = (page: Page) =>
  page.evaluate(() =>
    (window as unknown as EngineWindow).__assistantEngine.store
      .getState()
      .getActiveThread()
      .messages.map(({ role, content, error, steps, runStatus, background }) => ({
        role,
        content,
        error,
        steps: steps?.length,
        runStatus,
        background,
      })),
  );

describe('the assistant engine in Chromium', () => {
  // A connection reset may discard lines still in the socket's buffer, so after a cut the
  // partial answer is there only when the page had read it.
  it.each<[string, FaultRequest | null, string | null, boolean | 'if-read']>([
    ['a whole answer', null, null, true],
    [
      'a stream cut off part way',
      { kind: 'cut-stream' },
      'The connection to the Bridge was lost before the answer finished.',
      'if-read',
    ],
    [
      'a line that is not JSON',
      { kind: 'bad-line' },
      'The Bridge sent a reply the assistant could not read.',
      true,
    ],
    [
      'a clean end before the final line',
      { kind: 'early-end' },
      'The connection to the Bridge was lost before the answer finished.',
      true,
    ],
    ['an error page', { kind: 'http-error', status: 502 }, 'The Bridge answered HTTP 502.', false],
    // Chromium sends a request again once when a reused connection closes unanswered.
    ['a refused connection', { kind: 'refuse', times: 0 }, "Can't reach the Bridge", false],
  ])('keeps what arrived of %s and says what went wrong', async (_name, fault, failure, hasAnswer) => {
    if (fault) await bridge.armFault({ ...fault, path: '/api/ai/chat-stream' });
    const page = await open();
    const state = await page.evaluate(async (context) => {
      const { store } = (window as unknown as EngineWindow).__assistantEngine;
      await store.getState().submit('What should I watch on the lab feed?', context);
      const stored = JSON.parse(window.localStorage.getItem('corvane-norv-ai-threads') ?? '{}');
      return { lastError: store.getState().lastError, stored: Object.values(stored).length };
    }, CONTEXT);
    const shown = await messages(page);
    expect(shown[0]).toMatchObject({ role: 'user', content: 'What should I watch on the lab feed?' });
    const answered = hasAnswer === 'if-read' ? shown.length === 3 : hasAnswer;
    if (answered) expect(shown[1]?.content).toMatch(/\S/);
    expect(shown.length).toBe(1 + (answered ? 1 : 0) + (failure ? 1 : 0));
    if (failure) expect(shown.at(-1)).toMatchObject({ role: 'assistant', content: '', error: failure });
    expect(state).toEqual({ lastError: failure, stored: 1 });
  });

  it('drops a cancelled plan without asking again', async () => {
    await bridge.armFault({ kind: 'latency', latencyMs: 800, path: '/api/ai/agent-stream' });
    const page = await open();
    const log = requestLog();
    const outcome = await page.evaluate(async (context) => {
      const { store } = (window as unknown as EngineWindow).__assistantEngine;
      const pending = store.getState().submitPlan('Cluster these alerts', context);
      await new Promise((resolve) => setTimeout(resolve, 100));
      store.getState().clearPlan();
      const result = await pending;
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const { planning, pendingPlan, planPreview } = store.getState();
      return { result, planning, pendingPlan, planPreview };
    }, CONTEXT);
    expect(outcome).toEqual({ result: null, planning: false, pendingPlan: null, planPreview: '' });
    expect(log().filter((line) => line.startsWith('POST /api/ai/agent'))).toEqual([]);
  });

  it('ends an attached run that stops after a step without sending it again', async () => {
    await bridge.armFault({ kind: 'early-end', path: '/api/ai/agent-stream' });
    const page = await open();
    const log = requestLog();
    const lastError = await page.evaluate(async (context) => {
      const { store } = (window as unknown as EngineWindow).__assistantEngine;
      await store.getState().submitAgent('Investigate the lab feed', context, {
        approvedPlan: [
          'List the alerts of the last 24 hours',
          'Cluster the alerts by finding and message type',
        ],
      });
      return store.getState().lastError;
    }, CONTEXT);
    expect(lastError).toBe('The agent run ended early.');
    expect((await messages(page)).at(-1)).toMatchObject({ role: 'assistant', steps: 1 });
    await expect.poll(log).toEqual(['POST /api/ai/agent-stream']);
  });

  it('shows a write the read-only ceiling refused as refused', async () => {
    const page = await open();
    const projected = await page.evaluate(async (context) => {
      const { store, projectAgentTranscript } = (window as unknown as EngineWindow).__assistantEngine;
      await store.getState().submitAgent('Acknowledge the open alerts', context, {
        approvedPlan: ['Acknowledge the open alerts on the fleet'],
      });
      const message = store.getState().getActiveThread().messages.at(-1);
      return projectAgentTranscript(message?.steps ?? []).steps;
    }, CONTEXT);
    expect(projected).toEqual([
      expect.objectContaining({ tool: 'norv.acknowledge_alerts', executionStatus: 'refused' }),
    ]);
  });

  it('reads the settings once more after a revision conflict, and the repeated write succeeds', async () => {
    const page = await open();
    await page.evaluate(() => (window as unknown as EngineWindow).__assistantEngine.mountSettingsProbe());
    const revision = () =>
      page.evaluate(
        () => (window as unknown as EngineWindow).__assistantEngine.settingsHook()?.settings?.revision,
      );
    await expect.poll(revision).toMatch(/\S/);
    const before = await revision();
    await bridge.armFault({ kind: 'version-conflict', path: '/api/ai/config/autonomy' });
    const log = requestLog();
    const write = () =>
      page.evaluate(() =>
        (window as unknown as EngineWindow).__assistantEngine.settingsHook()!.setAutonomy('read-only'),
      );
    const refused = await write();
    expect(refused.success).toBe(false);
    expect(refused.message).toMatch(/\S/);
    await expect.poll(log).toEqual(['PUT /api/ai/config/autonomy', 'GET /api/ai/settings/effective']);
    await expect.poll(revision).not.toBe(before);
    expect(await write()).toEqual({ success: true, message: 'Maximum autonomy updated.' });
  });

  it('carries a paused background run across reloads, through a cut stream, to its end', async () => {
    const page = await open();
    await page.evaluate((context) => {
      const engine = window as unknown as EngineWindow;
      engine.__pending = engine.__assistantEngine.store
        .getState()
        .submitAgentBackground('Investigate the lab feed', context);
    }, CONTEXT);
    await expect
      .poll(async () => (await messages(page)).at(-1)?.steps ?? 0, { timeout: 10_000 })
      .toBeGreaterThan(0);
    const runId = await page.evaluate(
      () => (window as unknown as EngineWindow).__assistantEngine.store.getState().backgroundRun?.runId,
    );
    await bridge.control('POST', `/__control/agent-runs/${runId}/pause`);
    const stored = () => page.evaluate(() => window.localStorage.getItem('corvane-norv-ai-background-run'));
    await page.evaluate(() => (window as unknown as EngineWindow).__pending);
    expect(JSON.parse((await stored()) ?? 'null')).toMatchObject({ runId });
    expect((await messages(page)).at(-1)).toMatchObject({ background: true });

    // The first resume's stream is cut: the run stays stored for the next mount.
    await bridge.armFault({ kind: 'cut-stream', path: `/api/ai/agent-runs/${runId}/stream` });
    await reload(page);
    await page.evaluate(() =>
      (window as unknown as EngineWindow).__assistantEngine.store.getState().resumeBackgroundRun(),
    );
    expect(JSON.parse((await stored()) ?? 'null')).toMatchObject({ runId });

    await reload(page);
    const notice = await page.evaluate(async () => {
      const { store } = (window as unknown as EngineWindow).__assistantEngine;
      await store.getState().resumeBackgroundRun();
      return store.getState().backgroundNotice;
    });
    expect(notice).toMatchObject({ runId, status: expect.stringMatching(/^(Success|MaxIterations)$/) });
    expect(await stored()).toBeNull();
    const record = (await (await fetch(`${bridge.base}/api/ai/agent-runs/${runId}`)).json()) as {
      data: { steps: unknown[] };
    };
    const last = (await messages(page)).at(-1);
    expect(last).toMatchObject({ role: 'assistant', steps: record.data.steps.length });
    expect(last?.background).toBeUndefined();
  });
});
