#!/usr/bin/env node
// Prints the alert queue's responsiveness in Chromium, serving web/out with the stand-in
// Bridge seeded with 10,000 open alert cases (and their feed alerts):
// - the median time from a filter, detector or search change to the new table on screen;
// - the median time from a header click to the sorted rows;
// - the median keyboard step (row focus and open peek moved to the next case);
// - the longest main-thread task over 30 s of keyboard movement spanning three feed
//   refreshes, apart for the tasks that follow a refresh.
//
// usage: node bench/alert-queue-bench.mjs [cases]        (after a web build)
import { spawn } from "node:child_process";
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const CASES = Number(process.argv[2] ?? 10_000);
const ROOT = fileURLToPath(new URL("..", import.meta.url));
const WEB_OUT = join(ROOT, "web/out");
const BRIDGE_BIN = join(ROOT, "standins/bridge/bridge.mjs");
const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".txt": "text/plain",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const listen = (server) =>
  new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server.address().port)));

function serveExport() {
  return createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^\/+/, "");
    const file = [join(WEB_OUT, path), join(WEB_OUT, `${path}.html`), join(WEB_OUT, path, "index.html")].find(
      (candidate) => existsSync(candidate) && statSync(candidate).isFile(),
    );
    if (!file) return response.writeHead(404).end();
    response.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
}

async function startBridge() {
  const child = spawn(process.execPath, [BRIDGE_BIN], {
    env: {
      ...process.env,
      CORVANE_BRIDGE_PORT: "0",
      NORV_STANDIN_SEED: "7",
      NORV_STANDIN_ALERTS_PER_HOUR: "0",
      NORV_STANDIN_ALERT_CASES: String(CASES),
      NORV_STANDIN_ALERT_CASE_OCCURRENCES: "1",
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const base = await new Promise((resolve, reject) => {
    let output = "";
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) resolve(match[1]);
    });
    child.once("exit", () => reject(new Error(`the stand-in Bridge ended:\n${output}`)));
  });
  child.stdout.resume();
  return { base, child };
}

const SESSION = {
  access_token: "bench",
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: { id: "bench", email: "bench@example.test", email_verified: true, created_at: "2025-01-01T00:00:00Z" },
};

function installShell({ apiBase, session }) {
  const answers = { get_session: session, get_bridge_connection: { mode: "sidecar", apiBase } };
  const invoke = (cmd) => (cmd in answers ? Promise.resolve(answers[cmd]) : Promise.reject(`Command ${cmd} not found`));
  window.__NORV_INTERNALS__ = { invoke };
  window.__NORV__ = { core: { invoke }, event: { listen: async () => () => undefined } };
  localStorage.setItem("corvane:norv:first-visit-seen", "1");
  // Long tasks and feed answers, for the movement figure.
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

const firstRow = () => document.querySelector("[data-cv-row-id]")?.getAttribute("data-cv-row-id") ?? null;

async function main() {
  if (!existsSync(join(WEB_OUT, "alerts.html"))) throw new Error("build the web first (npm run build in web/)");
  const bridge = await startBridge();
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });
  try {
    const feed = await (await fetch(`${bridge.base}/api/norv/alerts`)).json();
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    await page.addInitScript(installShell, { apiBase: bridge.base, session: SESSION });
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
    const sorts = sortTimes.filter((value) => value !== null);
    console.log(`header click to sorted rows: ${median(sorts).toFixed(0)} ms median of ${sorts.length} (target < 50 ms)`);

    // Keyboard steps with the peek open.
    await page.locator("[data-cv-row-id]").first().focus();
    await page.keyboard.press(" ");
    const stepTimes = [];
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
    const steps = stepTimes.filter((value) => value !== null);
    console.log(`keyboard step (focus and open peek moved): ${median(steps).toFixed(1)} ms median of ${steps.length} (target < 16 ms)`);

    // 30 s of movement, spanning three 10-second feed refreshes.
    const movement = await page.evaluate(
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
              const feeds = performance
                .getEntriesByType("resource")
                .filter((entry) => /\/api\/norv\/alerts$/.test(entry.name) && entry.startTime >= begin)
                .map((entry) => entry.responseEnd);
              const tasks = window.__longTasks.filter((task) => task.start >= begin);
              const afterRefresh = (task) => feeds.some((end) => task.start >= end - 5 && task.start <= end + 1000);
              const longest = (list) => list.reduce((max, task) => Math.max(max, task.duration), 0);
              resolve({
                refreshes: feeds.length,
                moving: longest(tasks.filter((task) => !afterRefresh(task))),
                refresh: longest(tasks.filter(afterRefresh)),
                count: tasks.length,
              });
            }
          }, 100);
        }),
    );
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
