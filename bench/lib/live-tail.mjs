// The live alert tail as the alert benchmarks open it: signed in against a stand-in
// Bridge, the bottom dock open on the tail, long tasks recorded from the start, and
// alerts raised through the stand-in's hub.
import { benchSession, installShellStandIn } from "./shell-stand-in.mjs";

export const TAIL_BADGE = '[data-testid="dock-badge-live-alert-tail"]';

// Opens the dock on the tail, marks the first visit done and records long tasks.
export function preparePage() {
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

/**
 * Opens `route` in `context` signed in against `bridge`, and answers the page once the
 * Bridge answered, the hub is connected (so alerts reach the page) and the tail is
 * drawn and has had a second to settle.
 */
export async function openOnLiveTail(context, bridge, url) {
  const page = await context.newPage();
  await page.addInitScript(installShellStandIn, {
    apiBase: bridge.base,
    session: benchSession(),
  });
  await page.addInitScript(preparePage);
  await page.goto(url);
  await page.waitForSelector(
    '[data-testid="bridge-link-status"][data-status="online"]',
    { timeout: 60_000 },
  );
  await page.waitForSelector('[role="tabpanel"]', { timeout: 10_000 });
  await page.waitForTimeout(1000);
  return page;
}

/** Raises `count` alerts through the stand-in's hub. */
export async function raiseAlerts(bridge, count) {
  const raised = await fetch(`${bridge.base}/__control/alerts`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ count }),
  });
  if (raised.status !== 201)
    throw new Error(`the stand-in refused the alerts: HTTP ${raised.status}`);
}

/** Starts the page's long-task record afresh and answers the page's clock now. */
export const restartLongTasks = (page) =>
  page.evaluate(() => {
    window.__longTasks = [];
    return performance.now();
  });

/** The long tasks that started at or after `from` on the page's clock. */
export const longTasksSince = (page, from) =>
  page.evaluate(
    (start) => window.__longTasks.filter((task) => task.start >= start),
    from,
  );

/** How many rows of the tail are drawn. */
export const tailRowsDrawn = (page) =>
  page.evaluate(
    () => document.querySelectorAll('[data-testid="live-alert-row"]').length,
  );
