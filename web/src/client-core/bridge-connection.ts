import { z } from 'zod';
import { shellInvoke } from './shell-bridge';

export interface BridgeConnection {
  mode: 'service' | 'sidecar';
  apiBase: string;
}

const connectionAnswerSchema = z.object({
  mode: z.enum(['service', 'sidecar']).catch('sidecar'),
  apiBase: z.string().min(1),
});

/** The Bridge address used when the shell does not give one; set at build time. */
export const DEFAULT_BRIDGE_BASE = process.env.NEXT_PUBLIC_BRIDGE_URL || 'http://localhost:5100';

let cached: BridgeConnection | null = null;
let pending: Promise<BridgeConnection> | null = null;

async function askShell(): Promise<BridgeConnection> {
  const answer = await shellInvoke('get_bridge_connection');
  const parsed = connectionAnswerSchema.safeParse(answer);
  return parsed.success
    ? { mode: parsed.data.mode, apiBase: parsed.data.apiBase }
    : { mode: 'sidecar', apiBase: DEFAULT_BRIDGE_BASE };
}

/**
 * Asks the shell once for the Bridge's address and keeps the answer until the
 * user retries; concurrent callers share the one pending call.
 */
export function resolveBridgeConnection(): Promise<BridgeConnection> {
  if (cached) return Promise.resolve(cached);
  if (pending) return pending;
  const resolution = askShell().then((connection) => {
    // A reset while the shell was answering leaves this answer unused.
    if (pending === resolution) {
      cached = connection;
      pending = null;
    }
    return connection;
  });
  pending = resolution;
  return resolution;
}

export async function resolveBridgeBase(): Promise<string> {
  return (await resolveBridgeConnection()).apiBase;
}

export function __resetBridgeConnectionCache(): void {
  cached = null;
  pending = null;
}
