#!/usr/bin/env node
// Prints how the page bears a burst of hub alerts, in Chromium serving web/out with the
// stand-in Bridge, signed in on the fleet overview with the bottom dock open on the live
// alert tail:
// - the longest main-thread task from the burst until the badge counts all of it and the
//   page has settled for a second;
// - the time from the burst to the badge at its full count;
// - the time from the Bridge's end to the Bridge-offline screen.
//
// usage: node bench/alert-burst-bench.mjs [alerts] [runs]        (after a web build)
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

const ALERTS = Number(process.argv[2] ?? 5000);
const RUNS = Number(process.argv[3] ?? 3);
const LONGEST_TASK_TARGET_MS = 100;
const BADGE_TARGET_MS = 5000;
const OFFLINE_TARGET_MS = 15000;
const SETTLE_MS = 1000;

async function oneRun(browser, origin) {
  const bridge = await startStandInBridge();
  try {
    const page = await openOnLiveTail(
      await browser.newContext({ viewport: { width: 1280, height: 800 } }),
      bridge,
      `${origin}/`,
    );

    const burstAt = await restartLongTasks(page);
    await raiseAlerts(bridge, ALERTS);
    const badgeAt = await page.evaluate(
      ({ total, selector }) =>
        new Promise((resolve) => {
          const check = () =>
            Number(document.querySelector(selector)?.textContent ?? 0) >= total
              ? resolve(performance.now())
              : setTimeout(check, 20);
          check();
        }),
      { total: ALERTS, selector: TAIL_BADGE },
    );
    await page.waitForTimeout(SETTLE_MS);
    const tasks = await longTasksSince(page, burstAt);
    const rows = await tailRowsDrawn(page);

    bridge.child.kill("SIGKILL");
    const killedAt = Date.now();
    await page.waitForSelector('[data-testid="bridge-offline"]', {
      timeout: 60_000,
    });
    const offlineMs = Date.now() - killedAt;
    await page.context().close();
    return {
      longest: tasks.reduce((max, task) => Math.max(max, task.duration), 0),
      longTasks: tasks.length,
      badgeMs: badgeAt - burstAt,
      offlineMs,
      rows,
    };
  } finally {
    bridge.child.kill("SIGKILL");
  }
}

async function main() {
  await withExportInChromium(async (browser, origin) => {
    const runs = [];
    for (let run = 0; run < RUNS; run += 1) {
      const figures = await oneRun(browser, origin);
      console.log(
        `  run ${run + 1}: longest task ${figures.longest.toFixed(0)} ms (${figures.longTasks} over 50 ms), badge full after ${figures.badgeMs.toFixed(0)} ms, offline screen ${figures.offlineMs} ms after the Bridge ended, ${figures.rows} tail rows drawn`,
      );
      runs.push(figures);
    }
    const longest = Math.max(...runs.map((figures) => figures.longest));
    const mark = (value, target) => (value <= target ? "met" : "not met");
    console.log(
      `alert burst of ${ALERTS}, dock open on the live tail: longest main-thread task ${longest.toFixed(0)} ms over ${RUNS} runs (target: none over ${LONGEST_TASK_TARGET_MS} ms, ${mark(longest, LONGEST_TASK_TARGET_MS)})`,
    );
    const badge = median(runs.map((figures) => figures.badgeMs));
    console.log(
      `badge at the full count: ${badge.toFixed(0)} ms median after the burst (target within ${BADGE_TARGET_MS} ms, ${mark(badge, BADGE_TARGET_MS)})`,
    );
    const offline = median(runs.map((figures) => figures.offlineMs));
    console.log(
      `Bridge-offline screen: ${offline} ms median after the Bridge ended (target within ${OFFLINE_TARGET_MS} ms, ${mark(offline, OFFLINE_TARGET_MS)})`,
    );
  });
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
