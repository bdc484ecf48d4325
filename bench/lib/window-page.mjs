// Opening a page of the console in the real Norv window, for the benchmarks that measure it
// there through WebDriver.
import { waitFor } from "../../native/tests/e2e/lib/norv-driver.mjs";
import { installBeat } from "./large-answers-probe.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Opens `path` in the window and waits until the page is ready, then installs the
 * heartbeat that measures how long its main thread stands still (`installBeat`).
 */
export async function openInWindow(session, path) {
  await session.execute(`location.assign(${JSON.stringify(path)}); return null;`);
  await sleep(300);
  await waitFor(
    async () =>
      (await session.execute(
        'return document.readyState === "complete" && document.body.dataset.ready === "true";',
      )) === true,
    { what: path, timeoutMs: 60_000, intervalMs: 50 },
  );
  await session.execute(`(${installBeat})(); return null;`);
}
