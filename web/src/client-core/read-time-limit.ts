import { noAnswerErr, type BridgeEnvelope } from './bridge-envelope';

/**
 * How long a read of the Bridge may go without an answer before the page shows it as
 * failed. A Bridge that took the request and never answers would otherwise leave a
 * screen loading for good, with nothing for the operator to act on.
 */
export const READ_TIME_LIMIT_MS = 30_000;

declare global {
  interface Window {
    /** A shorter read time limit, honoured only in the browser tests' build. */
    __NORV_READ_TIME_LIMIT_MS__?: number;
  }
}

// Whether this is the browser tests' build. The build writes the value in place of
// `process.env.NORV_TEST_BUILD`; code bundled for a page without that step has no
// `process` at all, and is not a test build.
function isTestBuild(): boolean {
  try {
    return process.env.NORV_TEST_BUILD === '1';
  } catch {
    return false;
  }
}

/**
 * The limit in force: how long a background read waits before it fails, and how long a
 * read, download or stream the operator started waits before the screen says that the
 * Bridge has not answered yet.
 */
export function readTimeLimitMs(): number {
  // The browser tests cannot wait half a minute per case; their build lets the page
  // set a shorter limit. The product's build never reads the override.
  if (isTestBuild() && typeof window !== 'undefined') {
    const override = window.__NORV_READ_TIME_LIMIT_MS__;
    if (typeof override === 'number' && override > 0) return override;
  }
  return READ_TIME_LIMIT_MS;
}

/**
 * Runs one read and answers the "did not answer" envelope when it has not finished
 * within the limit. The request is then aborted, so a hung connection does not hold
 * one of the few the browser keeps per host and stall the reads that come after it.
 */
export async function withinReadTimeLimit<T>(
  read: (signal: AbortSignal) => Promise<BridgeEnvelope<T>>,
  limitMs: number = readTimeLimitMs(),
): Promise<BridgeEnvelope<T>> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const gaveUp = new Promise<BridgeEnvelope<T>>((resolve) => {
    timer = setTimeout(() => {
      resolve(noAnswerErr());
      controller.abort();
    }, limitMs);
  });
  try {
    return await Promise.race([read(controller.signal), gaveUp]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Watches for silence: `onStall(true)` once nothing has come for the limit, and
 * `onStall(false)` when something comes after that. Each `touch` is a sign of life.
 */
export function watchForStall(onStall: (stalled: boolean) => void, limitMs: number = readTimeLimitMs()) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stalled = false;
  let stopped = false;
  const arm = () => {
    timer = setTimeout(() => {
      stalled = true;
      onStall(true);
    }, limitMs);
  };
  arm();
  return {
    touch() {
      if (stopped) return;
      clearTimeout(timer);
      if (stalled) {
        stalled = false;
        onStall(false);
      }
      arm();
    },
    stop() {
      stopped = true;
      clearTimeout(timer);
    },
  };
}
