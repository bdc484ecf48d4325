import { HubConnectionBuilder, HubConnectionState, LogLevel, type HubConnection } from '@microsoft/signalr';
import { resolveBridgeBase } from './bridge-connection';
import { bridgeAlertSchema, mapAlert } from './mappers';
import type { AlertItem } from './records';

export type HubEvent =
  { type: 'new_alert'; alert: AlertItem } | ({ type: 'metric_update' } & Record<string, unknown>);

export type HubEventHandler = (event: HubEvent) => void;

export const HUB_PATH = '/hubs/norv';
export const HUB_RECONNECT_DELAYS_MS = [0, 2000, 5000, 10000, 30000];

let connection: HubConnection | null = null;
let building: Promise<HubConnection> | null = null;
// Advanced by every stop and reset, so a start still resolving the address when
// one of them arrives knows it has been called off.
let generation = 0;
const subscribers: HubEventHandler[] = [];

function publish(event: HubEvent): void {
  // A copy, so a handler that unsubscribes does not skip the next one.
  for (const handler of [...subscribers]) handler(event);
}

// The Bridge pushes its own alert record: the severity as it names it ("Advisory",
// "Warning"…) and the interface's name only when it has one. It goes through the
// same mapping as the alerts the page reads over HTTP, so every reader of the
// alert list meets one form; members the mapping does not read are kept as sent,
// and a name the Bridge gives the interface wins over the id the mapping falls
// back on. A message that is not an alert record must not reach the alert list.
const MAPPED_MEMBERS = new Set(Object.keys(bridgeAlertSchema.shape));

function toAlertItem(payload: unknown): AlertItem | null {
  const parsed = bridgeAlertSchema.safeParse(payload);
  if (!parsed.success) return null;
  const sent = parsed.data;
  const kept = Object.fromEntries(Object.entries(sent).filter(([key]) => !MAPPED_MEMBERS.has(key)));
  const mapped = mapAlert(sent);
  const name =
    typeof sent.interfaceName === 'string' && sent.interfaceName !== '' ? sent.interfaceName : null;
  return { ...kept, ...mapped, interfaceName: name ?? mapped.interfaceName };
}

function handleAlert(payload: unknown): void {
  const alert = toAlertItem(payload);
  if (!alert) {
    console.warn('Ignored an AlertReceived message that is not an alert record.');
    return;
  }
  publish({ type: 'new_alert', alert });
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
  const started = generation;
  const hub = await ensureConnection();
  // Starting anyway would run a connection nobody asked for, or one beside its
  // replacement that delivers every alert twice.
  if (started !== generation) throw new Error('The hub connection was stopped before it started.');
  if (hub.state === HubConnectionState.Disconnected) await hub.start();
}

export async function stopConnection(): Promise<void> {
  generation += 1;
  const hub = connection;
  if (hub && hub.state !== HubConnectionState.Disconnected) await hub.stop();
}

export async function resetConnection(): Promise<void> {
  generation += 1;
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
