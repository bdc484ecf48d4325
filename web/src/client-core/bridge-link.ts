import { networkErr, type BridgeEnvelope } from './bridge-envelope';
import { probeBridge } from './bridge-probe';

export const REFUSED_MESSAGE =
  'The Bridge refused this request without saying why; it is running and reachable';

// What the link's last probe found. The page's link trackers write it after every probe;
// until one has, the Bridge counts as not reached.
let isLinkUp = false;

/** Records what a probe of the Bridge found. */
export function noteBridgeLink(isReachable: boolean): void {
  isLinkUp = isReachable;
}

/** Forgets the last probe, as at page load; for tests. */
export function __resetBridgeLink(): void {
  isLinkUp = false;
}

/** A request the Bridge refused unread, while it answers its probe. */
export function refusedErr<T = never>(): BridgeEnvelope<T> {
  return { success: false, error: { code: 'REQUEST_REFUSED', message: REFUSED_MESSAGE } };
}

/**
 * The failure of a request that ended without an answer the page can read. That is
 * "Can't reach the Bridge" only when the Bridge cannot be reached: while the link is up,
 * one more probe tells a request the Bridge refused (one too large for it, say, which a
 * server answers before the page is allowed to read anything) from a Bridge that has just
 * gone away.
 */
export async function unansweredErr<T = never>(): Promise<BridgeEnvelope<T>> {
  if (!isLinkUp) return networkErr();
  const isReachable = await probeBridge();
  isLinkUp = isReachable;
  return isReachable ? refusedErr() : networkErr();
}
