import { getInterfaces, type BridgeEnvelope, type MonitoredInterface } from '@/client-core';

// How long a list requested at start-up counts as the overview's own first load.
const FRESH_MS = 5000;

type InterfacesAnswer = BridgeEnvelope<MonitoredInterface[]>;

/** How a request ended: its answer, or the error it failed with. */
export type SettledInterfaces = { answer: InterfacesAnswer } | { error: unknown };

interface Prefetch {
  at: number;
  answer: Promise<InterfacesAnswer>;
  settled: SettledInterfaces | null;
}

let prefetched: Prefetch | null = null;

/**
 * Requests the interface list while the page is still starting (reading its store, the
 * session and the Bridge's health), so the fleet overview finds it on arrival instead of
 * asking only once it is mounted.
 */
export function prefetchInterfaces(): void {
  const answer = getInterfaces();
  const entry: Prefetch = { at: Date.now(), answer, settled: null };
  // A failure is the overview's to report, when it takes the answer.
  answer.then(
    (value) => {
      entry.settled = { answer: value };
    },
    (error: unknown) => {
      entry.settled = { error };
    },
  );
  prefetched = entry;
}

function takeFresh(): Prefetch | null {
  const taken = prefetched;
  prefetched = null;
  return taken && Date.now() - taken.at < FRESH_MS ? taken : null;
}

/** The list requested at start-up, once, while it is fresh; null otherwise. */
export function takePrefetchedInterfaces(): Promise<InterfacesAnswer> | null {
  return takeFresh()?.answer ?? null;
}

/**
 * How the list requested at start-up ended, when it has already ended and is still fresh;
 * taking it uses it up. Null while it is on its way, and then it stays to be taken.
 */
export function takeSettledInterfaces(): SettledInterfaces | null {
  if (!prefetched?.settled) return null;
  return takeFresh()?.settled ?? null;
}
