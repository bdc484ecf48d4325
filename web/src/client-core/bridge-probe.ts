import { resolveBridgeBase } from './bridge-connection';

export const PROBE_TIMEOUT_MS = 3000;

type Answer = { kind: 'answered'; ok: boolean } | { kind: 'failed' };

async function getWithTimeout(url: string): Promise<Answer> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), PROBE_TIMEOUT_MS);
  try {
    // The probe needs the bare status and its own time-out, which the envelope
    // client does not give; it reads no body.
    const response = await fetch(url, { method: 'GET', signal: controller.signal, cache: 'no-store' });
    return { kind: 'answered', ok: response.ok };
  } catch {
    return { kind: 'failed' };
  } finally {
    clearTimeout(timer);
  }
}

/**
 * True when the Bridge answers its health endpoint, or, when that endpoint
 * answers with an error status, the assistant's health endpoint. A refused
 * connection or a time-out ends the probe at once. Never throws.
 */
export async function probeBridge(): Promise<boolean> {
  try {
    const base = await resolveBridgeBase();
    const first = await getWithTimeout(`${base}/api/health`);
    if (first.kind === 'failed') return false;
    if (first.ok) return true;
    const second = await getWithTimeout(`${base}/api/ai/health`);
    return second.kind === 'answered' && second.ok;
  } catch {
    return false;
  }
}
