import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { bundleClientCore } from './support/client-core-bundle';
import { openCorePage, type CorePage, type CoreWindow } from './support/core-page';
import { startStandInBridge, type FaultRequest, type StandInBridge } from './support/standin-bridge';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

// The client core in Chromium against the stand-in Bridge process, with the
// fleet frozen at its backfilled history so answers read twice agree.

let server: StaticServer;
let bridge: StandInBridge;
let browser: ChromiumSession;
let bundle: string;
const opened: CorePage[] = [];

beforeAll(async () => {
  [bundle, server, bridge, browser] = await Promise.all([
    bundleClientCore(),
    startStaticServer(WEB_OUT),
    startStandInBridge({ NORV_STANDIN_TICK_MS: '0', NORV_STANDIN_STREAM_STEP_MS: '5' }),
    launchChromium(),
  ]);
});

afterEach(async () => {
  await bridge.clearFaults();
  await bridge.setScenario('healthy');
  // Whatever went wrong on the Bridge's side, nothing may escape to the page.
  for (const { page, errors } of opened.splice(0)) {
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
  const corePage = await openCorePage(browser, server.origin, bundle, bridge.base);
  opened.push(corePage);
  return corePage.page;
}

async function bridgeJson(path: string): Promise<{ success: boolean; data?: unknown; error?: unknown }> {
  return (await (await fetch(bridge.base + path)).json()) as { success: boolean; data?: unknown };
}

const malformed = (reason: string) => ({
  success: false,
  error: { code: 'MALFORMED_RESPONSE', message: `The Bridge returned an unexpected response (${reason})` },
});
const NETWORK_ERROR = { success: false, error: { code: 'NETWORK_ERROR', message: "Can't reach the Bridge" } };

/** The page-side calls the cases below make, by name. */
type CallName = 'alerts' | 'status' | 'triage' | 'autonomy' | 'caseNote';

function call(page: Page, name: CallName, argument: unknown = null) {
  return page.evaluate(
    async ([which, arg]) => {
      const core = (window as unknown as CoreWindow).__clientCore;
      switch (which) {
        case 'alerts':
          return core.getAlerts();
        case 'status':
          return core.get('/api/norv/status');
        case 'triage':
          return core.triageAlert({
            messageContent: 'MSH|^~\\&|EPICADT|UH|EMPI|UH|20260630100000||ADT^A01|1|P|2.5.1',
            validationErrors: [
              {
                location: 'PV1.3',
                severity: 'warning',
                message: 'Location is empty.',
                ruleId: 'HL7-PV1-003',
              },
            ],
            interfaceId: 'epic-adt',
          });
        case 'autonomy':
          return core.put('/api/ai/config/autonomy', {
            expectedRevision: arg,
            maxAutonomy: 'read-only',
          });
        case 'caseNote': {
          const { id, version } = arg as { id: string; version: number };
          return core.post(`/api/norv/alerts/${encodeURIComponent(id)}/notes`, {
            expectedVersion: version,
            body: 'Called the lab about the backlog.',
          });
        }
      }
    },
    [name, argument] as const,
  );
}

describe('the envelope of real Bridge answers', () => {
  it('hands on and maps what the Bridge serves', async () => {
    const page = await open();
    const seen = await page.evaluate(async () => {
      const core = (window as unknown as CoreWindow).__clientCore;
      return {
        status: await core.get('/api/norv/status'),
        alerts: await core.getAlerts({ sinceHours: 24 }),
        interfaces: await core.getInterfaces(),
        metrics: await core.getMetrics('24h'),
        missing: await core.get('/api/norv/no-such-thing'),
        badBody: await core.post('/api/norv/triage', 'not an object'),
      };
    });
    const status = await bridgeJson('/api/norv/status');
    const alerts = (await bridgeJson('/api/norv/alerts?sinceHours=24')).data as { id: string }[];
    const interfaces = (await bridgeJson('/api/norv/interfaces')).data as { id: string }[];

    expect(seen.status).toEqual({ success: true, data: status.data });
    expect(seen.alerts.success).toBe(true);
    expect(seen.alerts.data?.map((alert) => alert.id)).toEqual(alerts.map((alert) => alert.id));
    for (const alert of seen.alerts.data ?? []) {
      expect(['critical', 'error', 'warning', 'info']).toContain(alert.severity);
    }
    expect(seen.interfaces.data?.map((item) => item.id)).toEqual(interfaces.map((item) => item.id));
    expect(seen.interfaces.data).toHaveLength(12);
    for (const item of seen.interfaces.data ?? []) {
      expect(['healthy', 'degraded', 'critical', 'unknown']).toContain(item.status);
    }
    expect(seen.metrics.success).toBe(true);
    expect(seen.metrics.data?.totalMessagesToday).toBe(
      (status.data as { totalMessagesProcessed: number }).totalMessagesProcessed,
    );
    expect(seen.metrics.data?.messageVolume.length).toBeGreaterThan(0);
    expect(seen.missing).toEqual({
      success: false,
      error: { code: 'NOT_FOUND', message: 'No endpoint GET /api/norv/no-such-thing' },
    });
    expect(seen.badBody).toMatchObject({ success: false, error: { code: 'BAD_REQUEST' } });
  });
});

interface FaultCase {
  name: string;
  fault?: FaultRequest;
  scenario?: string;
  call: CallName;
  expected: unknown;
  /** The same call answers normally once the fault is gone. */
  recovers: boolean;
}

const FAULT_CASES: FaultCase[] = [
  {
    name: 'JSON cut off mid-object',
    fault: { kind: 'malformed-json', path: '/api/norv/alerts' },
    call: 'alerts',
    expected: malformed('HTTP 200 body is not JSON'),
    recovers: true,
  },
  {
    name: 'a gateway error page',
    fault: { kind: 'http-error', path: '/api/norv/alerts', status: 502 },
    call: 'alerts',
    expected: malformed('HTTP 502 body is not JSON'),
    recovers: true,
  },
  {
    name: 'a server error page for a write',
    fault: { kind: 'http-error', path: '/api/norv/triage', method: 'POST', status: 500 },
    call: 'triage',
    expected: malformed('HTTP 500 body is not JSON'),
    recovers: true,
  },
  {
    // Until cleared: Chromium quietly retries a request once when a reused
    // connection closes without an answer.
    name: 'a refused connection',
    fault: { kind: 'refuse', path: '/api/norv/status', times: 0 },
    call: 'status',
    expected: NETWORK_ERROR,
    recovers: true,
  },
  {
    // The connection drops after the headers: the answer never arrived whole.
    name: 'an answer cut off half way',
    fault: { kind: 'cut-stream', path: '/api/norv/status' },
    call: 'status',
    expected: NETWORK_ERROR,
    recovers: true,
  },
  {
    name: 'every answer an HTML page',
    scenario: 'malformed-body',
    call: 'alerts',
    expected: malformed('HTTP 200 body is not JSON'),
    recovers: false,
  },
  {
    name: 'JSON that is not an envelope',
    scenario: 'malformed-envelope',
    call: 'status',
    expected: malformed('body is not a { success, data, error } envelope'),
    recovers: false,
  },
  {
    name: 'the bare status record',
    scenario: 'bare-summary',
    call: 'status',
    expected: malformed('body is not a { success, data, error } envelope'),
    recovers: false,
  },
  {
    name: 'a Bridge that is not ready',
    scenario: 'never-ready',
    call: 'status',
    expected: { success: false, error: { code: 'BRIDGE_NOT_READY', message: 'The Bridge is starting' } },
    recovers: false,
  },
];

describe('bad answers from the Bridge', () => {
  it.each(FAULT_CASES)('$name resolves to its envelope', async (testCase) => {
    const page = await open();
    if (testCase.fault) await bridge.armFault(testCase.fault);
    if (testCase.scenario) await bridge.setScenario(testCase.scenario);

    expect(await call(page, testCase.call)).toEqual(testCase.expected);
    if (!testCase.recovers) return;
    await bridge.clearFaults();
    expect(await call(page, testCase.call)).toMatchObject({ success: true });
  });

  it('waits out a slow answer and still delivers it', async () => {
    const page = await open();
    const expected = await bridgeJson('/api/norv/status');
    await bridge.armFault({ kind: 'latency', path: '/api/norv/status', latencyMs: 1500 });
    expect(await call(page, 'status')).toEqual({ success: true, data: expected.data });
  });

  it('passes on the conflicts of writes made against a stale revision or version', async () => {
    const page = await open();
    const effective = (await bridgeJson('/api/ai/settings/effective')).data as { revision: string };
    await bridge.armFault({ kind: 'version-conflict', path: '/api/ai/config/autonomy', method: 'PUT' });
    expect(await call(page, 'autonomy', effective.revision)).toEqual({
      success: false,
      error: {
        code: 'SETTINGS_REVISION_CONFLICT',
        message: expect.stringMatching(/changed since they were read/),
      },
    });
    // Read again, the write goes through.
    const reread = (await bridgeJson('/api/ai/settings/effective')).data as { revision: string };
    expect(reread.revision).not.toBe(effective.revision);
    expect(await call(page, 'autonomy', reread.revision)).toMatchObject({ success: true });

    const workbench = (await bridgeJson('/api/norv/alerts/workbench')).data as {
      items: { id: string; version: number }[];
    };
    const alertCase = workbench.items[0];
    if (!alertCase) throw new Error('The workbench lists no alert case.');
    await bridge.armFault({ kind: 'version-conflict', path: '/api/norv/alerts/', method: 'POST' });
    expect(await call(page, 'caseNote', alertCase)).toEqual({
      success: false,
      error: { code: 'VERSION_CONFLICT', message: expect.stringContaining(alertCase.id) },
    });
  });
});

describe('streams and downloads', () => {
  const chat = { messages: [{ role: 'user', content: 'How is the Epic ADT feed doing?' }] };

  async function readChat(page: Page) {
    return page.evaluate(async (body) => {
      const core = (window as unknown as CoreWindow).__clientCore;
      const items: unknown[] = [];
      try {
        for await (const item of core.postStream('/api/ai/chat-stream', body)) items.push(item);
        return { items, failed: false };
      } catch {
        return { items, failed: true };
      }
    }, chat);
  }

  it('reads a whole stream, and rejects a cut or refused one after what arrived', async () => {
    const page = await open();
    const whole = await readChat(page);
    expect(whole.failed).toBe(false);
    expect(whole.items.length).toBeGreaterThan(2);
    expect(whole.items.at(-1)).toMatchObject({ done: true });

    await bridge.armFault({ kind: 'cut-stream', path: '/api/ai/chat-stream' });
    const cut = await readChat(page);
    expect(cut).toEqual({ items: whole.items.slice(0, 2), failed: true });

    await bridge.armFault({ kind: 'refuse', path: '/api/ai/chat-stream', times: 0 });
    expect(await readChat(page)).toEqual({ items: [], failed: true });
  });

  it('downloads the analytics export, and rejects one cut half way', async () => {
    const page = await open();
    const download = () =>
      page.evaluate(async () => {
        const core = (window as unknown as CoreWindow).__clientCore;
        const answer = await core.exportAnalyticsCsv({ metric: 'messages_total' });
        return answer.data ? { text: await answer.data.text() } : { failed: true };
      });
    const whole = await download();
    expect(whole.text?.split('\n')[0]).toMatch(/,/);
    expect(whole.text).not.toContain('"success"');
    await bridge.armFault({ kind: 'cut-stream', path: '/api/norv/analytics/export/csv' });
    expect(await download()).toEqual({ failed: true });
  });
});
