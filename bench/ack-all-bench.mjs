#!/usr/bin/env node
// Prints what "Acknowledge all visible alerts" (Ctrl+Shift+A) costs the page with
// thousands of unacknowledged alerts in the app store, in Chromium serving web/out with
// the stand-in Bridge, signed in, on the alerts route and on the fleet overview, with
// the bottom dock open on the live alert tail:
// - the longest main-thread task from the key press until the tail's badge is gone and
//   the page has settled for a second;
// - the time from the key press to the badge gone (no unacknowledged alert left).
// The alerts are raised through the stand-in's hub; the key press waits for a feed
// refresh of the alerts route to have just ended, so the next one falls outside the
// measured second. On the alerts route it then waits for that next refresh, which brings
// every alert again, and prints the longest task from then until a second after it ended
// and the badge after it (the acknowledged alerts must stay acknowledged: no badge).
//
// usage: node bench/ack-all-bench.mjs [alerts] [runs] [route ...]        (after a web build)
import { withExportInChromium } from "./lib/chromium.mjs";
import { median } from "./lib/figures.mjs";
import {
  longTasksSince,
  openOnLiveTail,
  raiseAlerts,
  restartLongTasks,
  TAIL_BADGE,
  tailRowsDrawn,
} from "./lib/live-tail.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";

const ALERTS = Number(process.argv[2] ?? 10000);
const RUNS = Number(process.argv[3] ?? 3);
const ROUTES =
  process.argv.length > 4 ? process.argv.slice(4) : ["/alerts", "/"];
const LONGEST_TASK_TARGET_MS = 100;
const SETTLE_MS = 1000;
const FEED_PATH = "/api/norv/alerts";

const gone = (ms) =>
  Number.isFinite(ms)
    ? `${ms.toFixed(0)} ms after the key press`
    : "not within 60 s of the key press";

const badgeCount = (page) =>
  page.evaluate(
    (selector) => Number(document.querySelector(selector)?.textContent ?? 0),
    TAIL_BADGE,
  );

const longestOf = (tasks) =>
  tasks.reduce((max, task) => Math.max(max, task.duration), 0);

/**
 * Waits for the alerts route's next feed refresh to end and a second more; answers the
 * longest task from the start of the wait and the badge's count after it.
 */
async function nextRefresh(page, lastFeedEnd) {
  const seen = lastFeedEnd();
  const from = await restartLongTasks(page);
  const giveUpAt = Date.now() + 30_000;
  while (lastFeedEnd() === seen && Date.now() < giveUpAt)
    await page.waitForTimeout(50);
  await page.waitForTimeout(SETTLE_MS);
  return {
    longest: longestOf(await longTasksSince(page, from)),
    badge: await badgeCount(page),
  };
}

async function oneRun(browser, origin, route) {
  const bridge = await startStandInBridge();
  try {
    const context = await browser.newContext({
      viewport: { width: 1280, height: 800 },
    });
    let feedEndedAt = 0;
    context.on("requestfinished", (request) => {
      if (new URL(request.url()).pathname === FEED_PATH)
        feedEndedAt = Date.now();
    });
    const page = await openOnLiveTail(context, bridge, `${origin}${route}`);

    await raiseAlerts(bridge, ALERTS);
    await page.waitForFunction(
      ({ selector, total }) =>
        Number(document.querySelector(selector)?.textContent ?? 0) >= total,
      { selector: TAIL_BADGE, total: ALERTS },
      { timeout: 120_000, polling: 100 },
    );
    if (route === "/alerts") {
      // Just after a feed refresh, so the next is about ten seconds away.
      const seen = feedEndedAt;
      const giveUpAt = Date.now() + 30_000;
      while (feedEndedAt === seen && Date.now() < giveUpAt)
        await page.waitForTimeout(50);
      await page.waitForTimeout(300);
    } else {
      await page.waitForTimeout(1000);
    }
    const before = await badgeCount(page);

    const pressAt = await restartLongTasks(page);
    await page.keyboard.press("Control+Shift+A");
    // Null when the badge still shows a minute later.
    const clearedAt = await page.evaluate(
      ({ selector, from }) =>
        new Promise((resolve) => {
          const check = () => {
            if (document.querySelector(selector) === null)
              resolve(performance.now());
            else if (performance.now() - from > 60_000) resolve(null);
            else setTimeout(check, 5);
          };
          check();
        }),
      { selector: TAIL_BADGE, from: pressAt },
    );
    await page.waitForTimeout(SETTLE_MS);
    const tasks = await longTasksSince(page, pressAt);
    const rows = await tailRowsDrawn(page);
    const refresh =
      route === "/alerts" ? await nextRefresh(page, () => feedEndedAt) : null;
    await context.close();
    return {
      rows,
      before,
      longest: longestOf(tasks),
      longTasks: tasks.length,
      clearedMs: clearedAt === null ? Infinity : clearedAt - pressAt,
      refresh,
    };
  } finally {
    bridge.child.kill("SIGKILL");
  }
}

async function main() {
  await withExportInChromium(async (browser, origin) => {
    const mark = (value, target) => (value <= target ? "met" : "not met");
    for (const route of ROUTES) {
      const runs = [];
      for (let run = 0; run < RUNS; run += 1) {
        const figures = await oneRun(browser, origin, route);
        const refresh = figures.refresh
          ? `; next feed refresh: longest task ${figures.refresh.longest.toFixed(0)} ms, badge ${figures.refresh.badge} after it`
          : "";
        console.log(
          `  ${route} run ${run + 1}: ${figures.before} unacknowledged; longest task ${figures.longest.toFixed(0)} ms (${figures.longTasks} over 50 ms), badge gone ${gone(figures.clearedMs)}, ${figures.rows} tail rows drawn after it${refresh}`,
        );
        runs.push(figures);
      }
      const longest = Math.max(...runs.map((figures) => figures.longest));
      const cleared = median(runs.map((figures) => figures.clearedMs));
      console.log(
        `acknowledge all on ${route} with ${ALERTS} hub alerts: longest main-thread task ${longest.toFixed(0)} ms over ${RUNS} runs (target: none over ${LONGEST_TASK_TARGET_MS} ms, ${mark(longest, LONGEST_TASK_TARGET_MS)}); badge gone ${gone(cleared)} (median)`,
      );
      const refreshes = runs.flatMap((figures) =>
        figures.refresh ? [figures.refresh] : [],
      );
      if (refreshes.length > 0) {
        const refreshLongest = Math.max(
          ...refreshes.map((refresh) => refresh.longest),
        );
        const badges = refreshes.map((refresh) => refresh.badge).join(", ");
        console.log(
          `  the next feed refresh on ${route}: longest main-thread task ${refreshLongest.toFixed(0)} ms over ${RUNS} runs; badge after it ${badges} (none expected)`,
        );
      }
    }
  });
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
