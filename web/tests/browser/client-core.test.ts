import type * as ClientCoreModule from '@/client-core';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { bundleClientCore } from './support/client-core-bundle';
import { installShell, shellStoreFile } from './support/shell-stand-in';
import { startStaticServer, type StaticServer } from './support/static-server';
import { sendChunks, sendJson, startTestBridge, type TestBridge } from './support/test-bridge';
import { WEB_OUT } from './support/web-out';

let server: StaticServer;
let bridge: TestBridge;
let browser: ChromiumSession;
let bundle: string;

const encode = (text: string) => new TextEncoder().encode(text);

beforeAll(async () => {
  bundle = await bundleClientCore();
  server = await startStaticServer(WEB_OUT);
  bridge = await startTestBridge({
    'GET /api/norv/status': (_request, response) =>
      sendJson(response, { success: true, data: { overallStatus: 'Healthy', totalMessagesProcessed: 3 } }),
    'GET /api/norv/alerts': (_request, response) =>
      sendJson(response, { success: true, data: [{ id: 'broken' }] }),
    'DELETE /api/norv/silences/night': (_request, response) =>
      void response
        .writeHead(204, {
          'Access-Control-Allow-Origin': '*',
        })
        .end(),
    'POST /api/ai/chat': async (_request, response) => {
      const bytes = encode('{"delta":"Grüße"}\n\n{"delta":"two"}\r\n{"done":true}');
      const cut = bytes.indexOf(0xc3) + 1;
      await sendChunks(response, [bytes.slice(0, cut), bytes.slice(cut, cut + 12), bytes.slice(cut + 12)]);
    },
  });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await bridge?.close();
  await server?.close();
});

async function openPage(storeFile: Record<string, unknown> = {}): Promise<Page> {
  const page = await browser.context.newPage();
  await installShell(page, {
    answers: { get_bridge_connection: { value: { mode: 'sidecar', apiBase: bridge.base } } },
    storeFile,
  });
  await page.goto(server.origin + '/');
  await page.addScriptTag({ content: bundle });
  return page;
}

type ClientCore = typeof ClientCoreModule;

describe('the client core in Chromium', () => {
  it('calls a Bridge on another origin through the envelope', async () => {
    const page = await openPage();
    const results = await page.evaluate(async () => {
      const core = (window as unknown as { __clientCore: ClientCore }).__clientCore;
      return {
        status: await core.get('/api/norv/status'),
        alerts: await core.getAlerts(),
        deleted: await core.deleteSilence('night'),
        missing: await core.get('/api/norv/nothing'),
      };
    });
    expect(results.status).toEqual({
      success: true,
      data: { overallStatus: 'Healthy', totalMessagesProcessed: 3 },
    });
    expect(results.alerts.error?.code).toBe('MALFORMED_RESPONSE');
    expect(results.deleted).toEqual({ success: true });
    expect(results.missing).toEqual({
      success: false,
      error: { code: 'NOT_FOUND', message: 'No such endpoint' },
    });
    await page.close();
  });

  it('reads an NDJSON answer that arrives in pieces', async () => {
    const page = await openPage();
    const items = await page.evaluate(async () => {
      const core = (window as unknown as { __clientCore: ClientCore }).__clientCore;
      const seen: unknown[] = [];
      for await (const item of core.postStream('/api/ai/chat', { message: 'hi' })) seen.push(item);
      return seen;
    });
    expect(items).toEqual([{ delta: 'Grüße' }, { delta: 'two' }, { done: true }]);
    // The page's own reads may come after it; the stream's request is the one that counts.
    expect(bridge.requests.findLast((request) => request.path === '/api/ai/chat')).toMatchObject({
      method: 'POST',
      path: '/api/ai/chat',
      body: '{"message":"hi"}',
    });
    await page.close();
  });

  it('reads the shell store file as the page loads, before any screen writes', async () => {
    const page = await openPage({ 'corvane:norv:copilot-open': 'true' });
    const seen = await page.evaluate(async () => {
      const core = (window as unknown as { __clientCore: ClientCore }).__clientCore;
      // Nothing here asks for the file: the store started reading it when it loaded.
      await new Promise<void>((resolve) => core.kvStore.onHydrated(resolve));
      const atLoad = core.kvStore.getString('corvane:norv:copilot-open');
      core.kvStore.set('norv:bottom-dock', 'open');
      await new Promise((resolve) => setTimeout(resolve, 0));
      return { atLoad, local: window.localStorage.getItem('corvane:norv:copilot-open') };
    });
    expect(seen).toEqual({ atLoad: 'true', local: 'true' });
    // The page's own screens write their keys too; these two are the ones this check owns.
    expect(await shellStoreFile(page)).toMatchObject({
      'corvane:norv:copilot-open': 'true',
      'norv:bottom-dock': 'open',
    });
    await page.close();
  });
});
