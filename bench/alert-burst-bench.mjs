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
import { launchChromium } from "./lib/chromium.mjs";
import { median } from "./lib/figures.mjs";
import { benchSession, installShellStandIn } from "./lib/shell-stand-in.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import { listen, requireExport, serveExport } from "./lib/web-export.mjs";

const ALERTS = Number(process.argv[2] ?? 5000);
const RUNS = Number(process.argv[3] ?? 3);
const LONGEST_TASK_TARGET_MS = 100;
const BADGE_TARGET_MS = 5000;
const OFFLINE_TARGET_MS = 15000;
const SETTLE_MS = 1000;

// Opens the dock on the tail, marks the first visit done and records long tasks.
function preparePage() {
  localStorage.setItem("corvane:norv:first-visit-seen", "1");
  localStorage.setItem(
    "norv:bottom-dock",
    JSON.stringify({ open: true, activeTabId: "live-alert-tail", height: 240 }),
  );
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      window.__longTasks.push({
        start: entry.startTime,
        duration: entry.duration,
      });
  }).observe({ type: "longtask", buffered: true });
}

const badgeCount = () =>
  Number(
    document.querySelector('[data-testid="dock-badge-live-alert-tail"]')
      ?.textContent ?? 0,
  );

async function oneRun(browser, origin) {
  const bridge = await startStandInBridge();
  try {
    const page = await (
      await browser.newContext({ viewport: { width: 1280, height: 800 } })
    ).newPage();
    await page.addInitScript(installShellStandIn, {
      apiBase: bridge.base,
      session: benchSession(),
    });
    await page.addInitScript(preparePage);
    await page.goto(`${origin}/`);
    // Online: the Bridge answered and the hub is connected, so alerts reach the page.
    await page.waitForSelector(
      '[data-testid="bridge-link-status"][data-status="online"]',
      { timeout: 60_000 },
    );
    await page.waitForSelector('[role="tabpanel"]', { timeout: 10_000 });
    await page.waitForTimeout(1000);

    const burstAt = await page.evaluate(() => {
      window.__longTasks = [];
      return performance.now();
    });
    const raised = await fetch(`${bridge.base}/__control/alerts`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ count: ALERTS }),
    });
    if (raised.status !== 201)
      throw new Error(`the stand-in refused the burst: HTTP ${raised.status}`);
    const badgeAt = await page.evaluate(
      ({ total, badgeCount }) =>
        new Promise((resolve) => {
          const count = new Function(`return (${badgeCount})()`);
          const check = () =>
            count() >= total
              ? resolve(performance.now())
              : setTimeout(check, 20);
          check();
        }),
      { total: ALERTS, badgeCount: badgeCount.toString() },
    );
    await page.waitForTimeout(SETTLE_MS);
    const tasks = await page.evaluate(
      (from) => window.__longTasks.filter((task) => task.start >= from),
      burstAt,
    );
    const rows = await page.evaluate(
      () => document.querySelectorAll('[data-testid="live-alert-row"]').length,
    );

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
  requireExport("index.html");
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const browser = await launchChromium();
  try {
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
  } finally {
    await browser.close();
    site.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
