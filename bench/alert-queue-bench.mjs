#!/usr/bin/env node
// Prints the alert queue's responsiveness in Chromium, serving web/out with the stand-in
// Bridge seeded with 10,000 open alert cases (and their feed alerts):
// - the median time from a filter, detector or search change to the new table on screen;
// - the median time from a header click to the sorted rows;
// - the median keyboard step (row focus and open peek moved to the next case);
// - the longest main-thread task over 30 s of keyboard movement spanning three feed
//   refreshes, apart for the tasks that follow a refresh.
//
// With NORV_BENCH_PROFILE naming a folder, the header clicks and the keyboard steps are each
// recorded as a processor profile there (sort.cpuprofile, step.cpuprofile), to open in
// Chromium's performance tools.
//
// usage: node bench/alert-queue-bench.mjs [cases]        (after a web build)
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { launchChromium } from "./lib/chromium.mjs";
import { median } from "./lib/figures.mjs";
import { benchSession, installShellStandIn } from "./lib/shell-stand-in.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import { listen, requireExport, serveExport } from "./lib/web-export.mjs";

const CASES = Number(process.argv[2] ?? 10_000);

function startBridge() {
  return startStandInBridge({
    env: {
      NORV_STANDIN_ALERT_CASES: String(CASES),
      NORV_STANDIN_ALERT_CASE_OCCURRENCES: "1",
    },
  });
}

// Marks the first visit done and records long tasks, for the movement figure.
function watchPage() {
  localStorage.setItem("corvane:norv:first-visit-seen", "1");
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
}

// Runs `act` in the page and resolves, after the next paint, once `isDone` holds.
function timed(page, act, isDone, arg) {
  return page.evaluate(
    ({ act, isDone, arg }) =>
      new Promise((resolve, reject) => {
        const done = new Function("arg", `return (${isDone})(arg)`);
        const start = performance.now();
        new Function("arg", `(${act})(arg)`)(arg);
        const timer = setTimeout(() => reject(new Error("timed out")), 20_000);
        const check = () => {
          if (done(arg)) {
            requestAnimationFrame(() =>
              setTimeout(() => {
                clearTimeout(timer);
                resolve(performance.now() - start);
              }, 0),
            );
          } else requestAnimationFrame(check);
        };
        check();
      }),
    { act: act.toString(), isDone: isDone.toString(), arg },
  );
}

const PROFILE_DIR = process.env.NORV_BENCH_PROFILE;

/** Starts a processor profile of the page when one is asked for; the answer ends it into `name`. */
async function profiled(page, name) {
  if (!PROFILE_DIR) return async () => {};
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  await cdp.send("Profiler.start");
  return async () => {
    const { profile } = await cdp.send("Profiler.stop");
    mkdirSync(PROFILE_DIR, { recursive: true });
    writeFileSync(join(PROFILE_DIR, `${name}.cpuprofile`), JSON.stringify(profile));
    await cdp.detach();
  };
}

const firstRow = () => document.querySelector("[data-cv-row-id]")?.getAttribute("data-cv-row-id") ?? null;

async function main() {
  requireExport("alerts.html");
  const bridge = await startBridge();
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const browser = await launchChromium();
  try {
    const feed = await (await fetch(`${bridge.base}/api/norv/alerts`)).json();
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    await page.addInitScript(installShellStandIn, { apiBase: bridge.base, session: benchSession() });
    await page.addInitScript(watchPage);
    await page.goto(`${origin}/alerts`);
    const loadStart = Date.now();
    await page.waitForSelector("[data-cv-row-id]", { timeout: 300_000 });
    console.log(`first queue on screen after ${Date.now() - loadStart} ms`);
    const total = await page.evaluate(() => document.querySelector('[role="status"]')?.textContent);
    console.log(`alert queue: ${CASES} seeded cases (${total}), ${feed.data.length} feed alerts`);

    // Filter, detector and search changes, each followed by its reversal.
    const filterTimes = [];
    const kinds = ["Field drift", "Clinical advisory", "Dead interface", "Identity unresolved"];
    for (let round = 0; round < 3; round += 1) {
      for (const kind of kinds) {
        for (const step of [kind, "All kinds"]) {
          const before = await page.evaluate(firstRow);
          filterTimes.push(
            await timed(
              page,
              (label) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label).click(),
              // A different first row, with the request settled.
              (before) => {
                const row = document.querySelector("[data-cv-row-id]")?.getAttribute("data-cv-row-id");
                return row && row !== before && !document.body.innerText.includes("Loading Alerts");
              },
              step === kind ? step : step,
            ).catch(() => null),
          );
          void before;
        }
      }
    }
    const search = page.getByRole("searchbox", { name: "Search alerts" });
    for (const term of ["potassium", "sending facility", "mpi", ""]) {
      const before = await page.evaluate(firstRow);
      const start = Date.now();
      await search.fill(term);
      await search.press("Enter");
      await page.waitForFunction(
        (before) => {
          const row = document.querySelector("[data-cv-row-id]")?.getAttribute("data-cv-row-id");
          return row && row !== before && !document.body.innerText.includes("Loading Alerts");
        },
        before,
        { timeout: 20_000 },
      ).catch(() => null);
      filterTimes.push(Date.now() - start);
    }
    const filters = filterTimes.filter((value) => value !== null);
    console.log(`filter, detector or search change to the new table: ${median(filters).toFixed(0)} ms median of ${filters.length} (target < 300 ms)`);

    // Header clicks: each sorts the 50 listed cases.
    const sortTimes = [];
    const endSortProfile = await profiled(page, "sort");
    for (let round = 0; round < 8; round += 1) {
      const before = await page.evaluate(() => [...document.querySelectorAll("[data-cv-row-id]")].map((r) => r.dataset.cvRowId).join());
      sortTimes.push(
        await timed(
          page,
          () => [...document.querySelectorAll("th button, th [role='button']")].find((b) => b.textContent.includes("Finding"))?.click(),
          (before) => [...document.querySelectorAll("[data-cv-row-id]")].map((r) => r.dataset.cvRowId).join() !== before,
          before,
        ).catch(() => null),
      );
    }
    await endSortProfile();
    const sorts = sortTimes.filter((value) => value !== null);
    console.log(`header click to sorted rows: ${median(sorts).toFixed(0)} ms median of ${sorts.length} (target < 50 ms)`);

    // Keyboard steps with the peek open.
    await page.locator("[data-cv-row-id]").first().focus();
    await page.keyboard.press(" ");
    const stepTimes = [];
    const endStepProfile = await profiled(page, "step");
    for (let step = 0; step < 20; step += 1) {
      const key = step % 10 < 5 ? "ArrowDown" : "ArrowUp";
      stepTimes.push(
        await timed(
          page,
          (key) => {
            window.__from = document.activeElement?.getAttribute("data-cv-row-id");
            document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
          },
          () => {
            const active = document.activeElement;
            const id = active?.getAttribute("data-cv-row-id");
            const peek = active?.nextElementSibling?.querySelector('[data-slot="inline-peek"]');
            return id && id !== window.__from && peek;
          },
          key,
        ).catch(() => null),
      );
    }
    await endStepProfile();
    const steps = stepTimes.filter((value) => value !== null);
    console.log(`keyboard step (focus and open peek moved): ${median(steps).toFixed(1)} ms median of ${steps.length} (target < 16 ms)`);

    // 30 s of movement, spanning three 10-second feed refreshes. The refreshes are taken
    // from the browser's requests rather than the page's resource timings: those stop
    // recording once their buffer is full, and a feed read in a worker is not listed there.
    const feedEnds = [];
    page.on("requestfinished", (request) => {
      if (/\/api\/norv\/alerts$/.test(new URL(request.url()).pathname)) feedEnds.push(Date.now());
    });
    const tasks = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const begin = performance.now();
          window.__longTasks = [];
          let step = 0;
          const timer = setInterval(() => {
            const key = Math.floor(step / 10) % 2 === 0 ? "ArrowDown" : "ArrowUp";
            step += 1;
            document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
            if (performance.now() - begin > 30_000) {
              clearInterval(timer);
              // Wall-clock times, to line up with the requests seen outside the page.
              resolve(
                window.__longTasks
                  .filter((task) => task.start >= begin)
                  .map((task) => ({ at: performance.timeOrigin + task.start, duration: task.duration })),
              );
            }
          }, 100);
        }),
    );
    // A task that runs into the second after a feed answer counts as the refresh's (one
    // that reads the answer's body ends with it), the others as movement's.
    const afterRefresh = (task) =>
      feedEnds.some((end) => task.at + task.duration >= end - 5 && task.at <= end + 1000);
    const longest = (list) => list.reduce((max, task) => Math.max(max, task.duration), 0);
    const movement = {
      refreshes: feedEnds.length,
      moving: longest(tasks.filter((task) => !afterRefresh(task))),
      refresh: longest(tasks.filter(afterRefresh)),
      count: tasks.length,
    };
    console.log(
      `30 s of keyboard movement over ${movement.refreshes} feed refreshes: longest task ${movement.moving.toFixed(0)} ms while moving (target ≤ 50 ms), ${movement.refresh.toFixed(0)} ms after a refresh (target ≤ 100 ms); ${movement.count} tasks over 50 ms`,
    );
  } finally {
    await browser.close();
    site.close();
    bridge.child.kill("SIGTERM");
  }
}

await main();
