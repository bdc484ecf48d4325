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

    // The page's own record form, as the stand-in Bridge pushes it, arrives unchanged.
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
    // The Bridge's own record: its severity word, no interface name, raw details.
    const bridgeAlert = {
      id: 'a2',
      severity: 'Advisory',
      timestamp: '2026-06-30T10:01:00Z',
      sendingApplication: 'LAB-SEND',
      summary: 'Unknown OBX code',
      messageType: 'ORU^R01^ORU_R01',
      structuredDetails: {
        originalMessage: 'MSH|^~\\&|LAB-SEND',
        validationErrors: [{ location: 'OBX.3', severity: 'Error', message: 'Unknown code' }],
      },
    };
    hubA.send('AlertReceived', alert);
    hubA.send('AlertReceived', bridgeAlert);
    hubA.send('AlertReceived', {
      ...bridgeAlert,
      id: 'a3',
      severity: 'Fatal',
      filePath: '/in/a.hl7',
      sendingApplication: undefined,
    });
    hubA.send('AlertReceived', { unexpected: true });
    hubA.send('AlertReceived', { ...alert, id: 'a4', errorCount: 'three' });
    hubA.send('MetricUpdate', { interfaceId: 'lab', messagesPerMinute: 12, type: 'new_alert' });
    await until(() => events.length >= 8);

    const alertsOf = (subscriber: string) =>
      events.flatMap((entry) =>
        entry.subscriber === subscriber && entry.event.type === 'new_alert' ? [entry.event.alert] : [],
      );
    expect(alertsOf('first')).toEqual([
      alert,
      {
        id: 'a2',
        severity: 'warning',
        timestamp: '2026-06-30T10:01:00Z',
        interfaceId: 'LAB-SEND',
        interfaceName: 'LAB-SEND',
        summary: 'Unknown OBX code',
        errorCount: 0,
        acknowledged: false,
        messageType: 'ORU^R01',
        standard: 'HL7 v2',
        sendingApplication: 'LAB-SEND',
        details: {
          originalMessage: 'MSH|^~\\&|LAB-SEND',
          validationErrors: [{ location: 'OBX.3', severity: 'error', message: 'Unknown code', ruleId: '' }],
        },
      },
      expect.objectContaining({ id: 'a3', severity: 'error', interfaceId: '', interfaceName: '/in/a.hl7' }),
    ]);
    expect(alertsOf('second')).toEqual(alertsOf('first'));
    expect(events.slice(6)).toEqual([
      { subscriber: 'first', event: { type: 'metric_update', interfaceId: 'lab', messagesPerMinute: 12 } },
      { subscriber: 'second', event: { type: 'metric_update', interfaceId: 'lab', messagesPerMinute: 12 } },
    ]);

    const ignored = vi
      .mocked(console.warn)
      .mock.calls.filter(
        ([text]) => text === 'Ignored an AlertReceived message that is not an alert record.',
      );
    expect(ignored).toHaveLength(2);

    unsubscribeFirst();
    hubA.send('MetricUpdate', { interfaceId: 'adt' });
    await until(() => events.length >= 9);
    expect(events.slice(8).map((entry) => entry.subscriber)).toEqual(['second']);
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

  describe('while a start is still resolving the address', () => {
    // The shell holds its answers until the test lets each one go.
    function holdShellAnswers() {
      const held: (() => void)[] = [];
      vi.stubGlobal('window', {
        __NORV__: {
          core: {
            invoke: () =>
              new Promise((resolve) => {
                const answer = { mode: 'sidecar', apiBase: base };
                held.push(() => resolve(answer));
              }),
          },
        },
      });
      return {
        release: async () => {
          await until(() => held.length > 0);
          held.shift()?.();
        },
      };
    }

    it('a stop calls the start off', async () => {
      const shell = holdShellAnswers();
      base = hubA.base;
      const starting = startConnection();
      await stopConnection();
      await shell.release();
      await expect(starting).rejects.toThrow('stopped before it started');
      await new Promise((resolve) => setTimeout(resolve, 100));
      expect(hubA.connectedClients()).toBe(0);
      expect(hubConnectionState()).toBe('Disconnected');

      // The connection kept by the stop starts on the next call.
      await startConnection();
      await hubA.waitForClients(1);
    });

    it('a reset leaves only the new connection, so no alert arrives twice', async () => {
      const shell = holdShellAnswers();
      base = hubA.base;
      const first = startConnection();
      first.catch(() => undefined);
      await resetConnection();
      __resetBridgeConnectionCache();
      base = hubB.base;
      const second = startConnection();
      await shell.release();
      await shell.release();
      await expect(first).rejects.toThrow('stopped before it started');
      await second;
      await hubB.waitForClients(1);

      const { events, unsubscribeFirst, unsubscribeSecond } = collectEvents();
      hubB.send('MetricUpdate', { interfaceId: 'lab' });
      await until(() => events.length >= 2);
      await new Promise((resolve) => setTimeout(resolve, 100));
      expect(events).toHaveLength(2);
      expect(hubA.connectedClients()).toBe(0);
      expect(hubB.connectedClients()).toBe(1);
      unsubscribeFirst();
      unsubscribeSecond();
    });
  });

  it('rejects the start when the hub cannot be reached', async () => {
    base = 'http://127.0.0.1:1';
    await expect(startConnection()).rejects.toThrow();
    expect(hubConnectionState()).toBe('Disconnected');
  });
});
