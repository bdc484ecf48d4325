import { HubConnectionBuilder, HubConnectionState, LogLevel, type HubConnection } from '@microsoft/signalr';
import { z } from 'zod';
import { resolveBridgeBase } from './bridge-connection';
import type { AlertItem } from './records';

export type HubEvent =
  { type: 'new_alert'; alert: AlertItem } | ({ type: 'metric_update' } & Record<string, unknown>);

export type HubEventHandler = (event: HubEvent) => void;

export const HUB_PATH = '/hubs/norv';
export const HUB_RECONNECT_DELAYS_MS = [0, 2000, 5000, 10000, 30000];

let connection: HubConnection | null = null;
let building: Promise<HubConnection> | null = null;
const subscribers: HubEventHandler[] = [];

function publish(event: HubEvent): void {
  // A copy, so a handler that unsubscribes does not skip the next one.
  for (const handler of [...subscribers]) handler(event);
}

// The Bridge pushes alerts already in the store's record form, so they are
// handed on as sent; a message without the members every reader relies on is
// not an alert and must not reach the alert list.
const hubAlertSchema = z
  .object({
    id: z.string().min(1),
    severity: z.enum(['critical', 'error', 'warning', 'info']),
    timestamp: z.string(),
    interfaceId: z.string(),
    interfaceName: z.string(),
    summary: z.string(),
    errorCount: z.number(),
    acknowledged: z.boolean(),
  })
  .passthrough();

function handleAlert(payload: unknown): void {
  if (!hubAlertSchema.safeParse(payload).success) {
    console.warn('Ignored an AlertReceived message that is not an alert record.');
    return;
  }
  publish({ type: 'new_alert', alert: payload as AlertItem });
}

function handleMetricUpdate(payload: unknown): void {
  const members = typeof payload === 'object' && payload !== null && !Array.isArray(payload) ? payload : {};
  publish({ ...members, type: 'metric_update' });
}

async function build(): Promise<HubConnection> {
  const base = await resolveBridgeBase();
  const hub = new HubConnectionBuilder()
    .withUrl(base + HUB_PATH)
    .withAutomaticReconnect(HUB_RECONNECT_DELAYS_MS)
    .configureLogging(LogLevel.Warning)
    .build();
  hub.on('AlertReceived', handleAlert);
  hub.on('MetricUpdate', handleMetricUpdate);
  return hub;
}

// Concurrent callers share one build, so a second start while the base address
// is still being resolved reuses the same connection.
function ensureConnection(): Promise<HubConnection> {
  if (connection) return Promise.resolve(connection);
  if (!building) {
    const pending = build().then((hub) => {
      if (building === pending) {
        connection = hub;
        building = null;
      }
      return hub;
    });
    pending.catch(() => {
      if (building === pending) building = null;
    });
    building = pending;
  }
  return building;
}

export async function startConnection(): Promise<void> {
  const hub = await ensureConnection();
  if (hub.state === HubConnectionState.Disconnected) await hub.start();
}

export async function stopConnection(): Promise<void> {
  const hub = connection;
  if (hub && hub.state !== HubConnectionState.Disconnected) await hub.stop();
}

export async function resetConnection(): Promise<void> {
  const hub = connection;
  connection = null;
  building = null;
  if (hub && hub.state !== HubConnectionState.Disconnected) await hub.stop();
}

export function onNorvEvent(handler: HubEventHandler): () => void {
  subscribers.push(handler);
  return () => {
    const index = subscribers.indexOf(handler);
    if (index >= 0) subscribers.splice(index, 1);
  };
}

/** The hub connection's current state, for diagnostics and tests. */
export function hubConnectionState(): HubConnectionState {
  return connection?.state ?? HubConnectionState.Disconnected;
}
