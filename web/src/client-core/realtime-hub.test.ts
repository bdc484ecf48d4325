// @vitest-environment node
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { __resetBridgeConnectionCache } from './bridge-connection';
import { startTestHub, type TestHub } from './fixtures/signalr-test-hub';
import {
  hubConnectionState,
  onNorvEvent,
  resetConnection,
  startConnection,
  stopConnection,
  type HubEvent,
} from './realtime-hub';

let hubA: TestHub;
let hubB: TestHub;
let base = '';

beforeAll(async () => {
  [hubA, hubB] = await Promise.all([startTestHub(), startTestHub()]);
});

beforeEach(() => {
  // The client library logs failed starts; the tests check outcomes instead.
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  // The shell answers whichever address the test points it at.
  vi.stubGlobal('window', {
    __NORV__: { core: { invoke: async () => ({ mode: 'sidecar', apiBase: base }) } },
  });
});

afterEach(async () => {
  await resetConnection();
  __resetBridgeConnectionCache();
});

afterAll(async () => {
  await Promise.all([hubA.close(), hubB.close()]);
});

function collectEvents() {
  const events: { subscriber: string; event: HubEvent }[] = [];
  const unsubscribeFirst = onNorvEvent((event) => events.push({ subscriber: 'first', event }));
  const unsubscribeSecond = onNorvEvent((event) => events.push({ subscriber: 'second', event }));
  return { events, unsubscribeFirst, unsubscribeSecond };
}

async function until(condition: () => boolean) {
  for (let attempt = 0; attempt < 200 && !condition(); attempt += 1) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

describe('realtime hub client', () => {
  it('delivers mapped alerts and metric updates to subscribers in order', async () => {
    base = hubA.base;
    const { events, unsubscribeFirst, unsubscribeSecond } = collectEvents();
    await startConnection();
    await startConnection();
    expect(hubConnectionState()).toBe('Connected');
    await hubA.waitForClients(1);
    expect(hubA.connectedClients()).toBe(1);

    const alert = {
      id: 'a1',
      severity: 'warning',
      timestamp: '2026-06-30T10:00:00Z',
      interfaceId: 'epic-adt',
      interfaceName: 'Epic ADT',
      summary: 'Late ACK',
      errorCount: 0,
      acknowledged: false,
      messageType: 'ADT^A01',
      standard: 'HL7 v2',
      partnerNote: 'kept as sent',
    };
    hubA.send('AlertReceived', alert);
    hubA.send('AlertReceived', { ...alert, severity: 'Advisory' });
    hubA.send('AlertReceived', { unexpected: true });
    hubA.send('MetricUpdate', { interfaceId: 'lab', messagesPerMinute: 12, type: 'new_alert' });
    await until(() => events.length >= 4);

    expect(events).toEqual([
      {
        subscriber: 'first',
        event: { type: 'new_alert', alert },
      },
      { subscriber: 'second', event: expect.objectContaining({ type: 'new_alert' }) },
      { subscriber: 'first', event: { type: 'metric_update', interfaceId: 'lab', messagesPerMinute: 12 } },
      { subscriber: 'second', event: { type: 'metric_update', interfaceId: 'lab', messagesPerMinute: 12 } },
    ]);

    expect(console.warn).toHaveBeenCalledWith(
      'Ignored an AlertReceived message that is not an alert record.',
    );

    unsubscribeFirst();
    hubA.send('MetricUpdate', { interfaceId: 'adt' });
    await until(() => events.length >= 5);
    expect(events.slice(4).map((entry) => entry.subscriber)).toEqual(['second']);
    unsubscribeSecond();
  });

  it('stops without forgetting, and moves to a new address after a reset', async () => {
    await stopConnection();
    base = hubA.base;
    await startConnection();
    await hubA.waitForClients(1);
    await stopConnection();
    expect(hubConnectionState()).toBe('Disconnected');
    await hubA.waitForClients(0);

    await resetConnection();
    __resetBridgeConnectionCache();
    base = hubB.base;
    await startConnection();
    await hubB.waitForClients(1);
    expect(hubB.connectedClients()).toBe(1);
    expect(hubA.connectedClients()).toBe(0);
  });

  it('shares one connection between concurrent starts', async () => {
    base = hubA.base;
    await Promise.all([startConnection(), startConnection()]);
    await hubA.waitForClients(1);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(hubA.connectedClients()).toBe(1);
  });

  it('rejects the start when the hub cannot be reached', async () => {
    base = 'http://127.0.0.1:1';
    await expect(startConnection()).rejects.toThrow();
    expect(hubConnectionState()).toBe('Disconnected');
  });
});
