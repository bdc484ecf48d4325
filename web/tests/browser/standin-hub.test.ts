import type { HubEvent } from '@/client-core';
import { startTestHub, type TestHub } from '@/client-core/fixtures/signalr-test-hub';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { bundleClientCore } from './support/client-core-bundle';
import { openCorePage, type CorePage, type CoreWindow } from './support/core-page';
import { startStandInBridge, type StandInBridge } from './support/standin-bridge';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

// The realtime hub client in Chromium, through the real SignalR client library,
// against the stand-in Bridge's hub with its fleet running.

let server: StaticServer;
let bridge: StandInBridge;
let browser: ChromiumSession;
let bundle: string;
const opened: CorePage[] = [];

type HubWindow = CoreWindow & { __hubEvents: HubEvent[] };

beforeAll(async () => {
  [bundle, server, bridge, browser] = await Promise.all([
    bundleClientCore(),
    startStaticServer(WEB_OUT),
    // No alerts of the fleet's own, so every alert a test sees is one it raised.
    startStandInBridge({ NORV_STANDIN_ALERTS_PER_HOUR: '0' }),
    launchChromium(),
  ]);
});

afterEach(async () => {
  await bridge.clearFaults();
  await bridge.setScenario('healthy');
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

/**
 * Opens a page whose hub events go into the app store the way the root
 * component wires them, and are also kept in a list for the test to read.
 */
async function openHubPage(apiBase: string): Promise<Page> {
  const corePage = await openCorePage(browser, server.origin, bundle, apiBase);
  opened.push(corePage);
  await corePage.page.evaluate(() => {
    const target = window as unknown as HubWindow;
    const core = target.__clientCore;
    target.__hubEvents = [];
    core.onNorvEvent((event) => {
      target.__hubEvents.push(event);
      if (event.type === 'new_alert') core.useNorvStore.getState().addAlert(event.alert);
    });
  });
  return corePage.page;
}

const start = (page: Page) =>
  page.evaluate(async () => {
    const core = (window as unknown as CoreWindow).__clientCore;
    try {
      await core.startConnection();
      return 'started';
    } catch {
      return 'failed';
    }
  });

const storeAlerts = (page: Page) =>
  page.evaluate(() => (window as unknown as CoreWindow).__clientCore.useNorvStore.getState().alerts);

const hubState = (page: Page) =>
  page.evaluate(() => (window as unknown as CoreWindow).__clientCore.hubConnectionState());

async function raiseAlert(body: Record<string, string>) {
  return (await bridge.control('POST', '/__control/alerts', body)) as Record<string, unknown>;
}

describe('the stand-in Bridge hub', () => {
  it('puts each alert into the store as the Bridge pushed it', async () => {
    const page = await openHubPage(bridge.base);
    expect(await start(page)).toBe('started');
    expect(await hubState(page)).toBe('Connected');

    const first = await raiseAlert({
      interfaceId: 'cerner-lab',
      severity: 'critical',
      summary: 'Lab feed stalled',
    });
    const second = await raiseAlert({ interfaceId: 'epic-adt', severity: 'info', summary: 'Late ACK' });
    await expect.poll(async () => (await storeAlerts(page)).length).toBe(2);

    const alerts = await storeAlerts(page);
    expect(alerts.map((alert) => alert.id)).toEqual([second.id, first.id]);
    const shortType = String(first.messageType).split('^').slice(0, 2).join('^');
    expect(alerts[1]).toMatchObject({
      id: first.id,
      severity: 'critical',
      timestamp: first.timestamp,
      interfaceId: 'cerner-lab',
      interfaceName: first.interfaceName,
      summary: 'Lab feed stalled',
      errorCount: first.errorCount,
      acknowledged: false,
      messageType: shortType,
      sendingApplication: first.sendingApplication,
      alertKind: first.alertKind,
      details: first.structuredDetails,
    });
    expect(await page.evaluate(() => (window as unknown as HubWindow).__hubEvents.length)).toBe(2);
  });

  it('delivers the fleet figures of a metric update at the top level of the event', async () => {
    const page = await openHubPage(bridge.base);
    expect(await start(page)).toBe('started');
    const metricEvent = () =>
      page.evaluate(() =>
        (window as unknown as HubWindow).__hubEvents.find((event) => event.type === 'metric_update'),
      );
    // The fleet sends its figures every five seconds.
    await expect.poll(metricEvent, { timeout: 15_000 }).toBeDefined();
    const event = (await metricEvent()) as Record<string, unknown>;
    expect(event).toMatchObject({
      type: 'metric_update',
      totalMessagesProcessed: expect.any(Number),
      totalErrors: expect.any(Number),
      activeInterfaces: expect.any(Number),
    });
    expect(event.interfaces).toHaveLength(12);
  });

  it('rejects the start when the hub refuses, and starts once it answers again', async () => {
    const page = await openHubPage(bridge.base);
    await bridge.armFault({ kind: 'refuse', path: '/hubs/norv', times: 0 });
    expect(await start(page)).toBe('failed');
    expect(await hubState(page)).toBe('Disconnected');

    await bridge.clearFaults();
    expect(await start(page)).toBe('started');
    const alert = await raiseAlert({ summary: 'After the refusal' });
    await expect.poll(async () => (await storeAlerts(page)).map((item) => item.id)).toEqual([alert.id]);
  });

  it('reconnects by itself after the Bridge drops the connection', async () => {
    const page = await openHubPage(bridge.base);
    expect(await start(page)).toBe('started');
    await bridge.setScenario('cut-streams');
    const beforeCut = await raiseAlert({ summary: 'Sent as the connection drops' });
    await expect.poll(async () => (await storeAlerts(page)).map((item) => item.id)).toEqual([beforeCut.id]);

    await bridge.setScenario('healthy');
    await expect.poll(() => hubState(page), { timeout: 15_000 }).toBe('Connected');
    const afterCut = await raiseAlert({ summary: 'Sent after the reconnect' });
    await expect
      .poll(async () => (await storeAlerts(page)).map((item) => item.id))
      .toEqual([afterCut.id, beforeCut.id]);
  });
});

describe('hub messages of the wrong shape', () => {
  let hub: TestHub;

  beforeAll(async () => {
    // The stand-in only sends well-formed messages; this hub sends anything.
    hub = await startTestHub();
  });

  afterAll(async () => {
    await hub?.close();
  });

  it('never reach the store, and the good ones after them still do', async () => {
    const page = await openHubPage(hub.base);
    expect(await start(page)).toBe('started');
    await hub.waitForClients(1);

    const good = {
      id: 'alert-good',
      severity: 'warning',
      timestamp: '2026-06-30T10:00:00.000Z',
      interfaceId: 'epic-adt',
      interfaceName: 'Epic ADT → EMPI',
      summary: 'Late ACK',
      errorCount: 0,
      acknowledged: false,
    };
    for (const wrong of [
      { unexpected: true },
      'an alert',
      null,
      [good],
      { ...good, id: 'alert-no-summary', summary: undefined },
      { ...good, id: 'alert-bad-count', errorCount: 'three' },
    ]) {
      hub.send('AlertReceived', wrong);
    }
    hub.send('AlertReceived', good);
    await expect.poll(async () => (await storeAlerts(page)).length).toBe(1);
    expect(await storeAlerts(page)).toEqual([good]);
    expect(await hubState(page)).toBe('Connected');
  });
});
