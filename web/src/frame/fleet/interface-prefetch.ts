import { getInterfaces, onSessionEnd, type BridgeEnvelope, type MonitoredInterface } from '@/client-core';

// How long a list requested at start-up counts as the overview's own first load.
const FRESH_MS = 5000;

let prefetched: { at: number; answer: Promise<BridgeEnvelope<MonitoredInterface[]>> } | null = null;
onSessionEnd(() => {
  prefetched = null;
});

/**
 * Requests the interface list while the page is still starting (reading its store, the
 * session and the Bridge's health), so the fleet overview finds it on arrival instead of
 * asking only once it is mounted.
 */
export function prefetchInterfaces(): void {
  const answer = getInterfaces();
  // A failure is the overview's to report, when it takes the answer.
  answer.catch(() => undefined);
  prefetched = { at: Date.now(), answer };
}

/** The list requested at start-up, once, while it is fresh; null otherwise. */
export function takePrefetchedInterfaces(): Promise<BridgeEnvelope<MonitoredInterface[]>> | null {
  const taken = prefetched;
  prefetched = null;
  return taken && Date.now() - taken.at < FRESH_MS ? taken.answer : null;
}
