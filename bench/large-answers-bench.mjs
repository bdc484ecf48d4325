#!/usr/bin/env node
// Prints how the page bears large answers from the stand-in Bridge, in Chromium against
// web/out and, when NORV_BIN names a built executable, in the real Norv window:
// - /query opened with 10,000 interfaces, and one of them found in its interface chooser;
// - a query answer of 100,000 points with 48 members each, run and drawn;
// - /metrics opened on a fleet series of 1,000,000 points (and the peak resident memory
//   of the page's process, with Chromium's JavaScript heap after it settled);
// - an assistant reply streamed as 5,000 deltas of 1,000 characters, from Send until its
//   end is drawn.
// For each it prints the longest the page's main thread stood still (the longest gap
// between timers asked for every 4 ms) from the action until the page has settled, and
// how long until the answer was drawn. Target: no stall over 500 ms.
//
// usage: node bench/large-answers-bench.mjs [case ...] [--window-only]   (after a web build)
//        scripts/with-desktop.sh env NORV_BIN=build/norv node bench/large-answers-bench.mjs
// cases: chooser query metrics reply (all by default)
import { launchChromium } from "./lib/chromium.mjs";
import {
  clickText,
  installBeat,
  pressAssistantChord,
  pressEnterIn,
  interfacesShown,
  typeInto,
} from "./lib/large-answers-probe.mjs";
import {
  commandName,
  findProcess,
  processTree,
  residentKiB,
  mib,
} from "./lib/processes.mjs";
import { benchSession, installShellStandIn } from "./lib/shell-stand-in.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import { listen, requireExport, serveExport } from "./lib/web-export.mjs";
import { openInWindow } from "./lib/window-page.mjs";
import { readFileSync } from "node:fs";

const TARGET_MS = 500;
const SETTLE_MS = 2000;
const LONG_WAIT_MS = 300_000;
const INTERFACES = 10_000;
const FOUND = "Volume interface 07341";
const QUERY_POINTS = 100_000;
const SERIES_POINTS = 1_000_000;
const DELTAS = 5_000;
const DELTA_CHARACTERS = 1_000;
const FIELD = 'textarea[aria-label="Message Brisa"]';
const OFF = {
  interfaces: 0,
  seriesPoints: 0,
  queryPoints: 0,
  pointMembers: 2,
  replyDeltas: 0,
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function setVolume(base, volume) {
  const answer = await fetch(`${base}/__control/volume`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ ...OFF, ...volume }),
  });
  if (!answer.ok) throw new Error(`volume answered HTTP ${answer.status}`);
}

/** Samples the resident memory of `pids()` every 200 ms until stopped; answers the peak. */
function memoryWatch(pids) {
  let peak = 0;
  const sample = () => {
    peak = Math.max(peak, residentKiB(pids()));
  };
  sample();
  const timer = setInterval(sample, 200);
  return () => {
    clearInterval(timer);
    sample();
    return peak;
  };
}

const call = (fn, ...args) => `(${fn})(...${JSON.stringify(args)})`;

/** The page as the cases drive it, in Chromium through Playwright. */
function chromiumDriver(page, origin) {
  return {
    where: "Chromium",
    run: (fn, ...args) => page.evaluate(call(fn, ...args)),
    async goto(path) {
      await page.goto(`${origin}${path}`);
    },
    async until(fn, args, what, timeout = LONG_WAIT_MS) {
      try {
        await page.waitForFunction(call(fn, ...args), null, {
          timeout,
          polling: 50,
        });
      } catch (error) {
        if (process.env.NORV_BENCH_DEBUG) console.error(error);
        const shown = await page
          .evaluate(() => document.body.innerText.slice(0, 300))
          .catch(() => "");
        throw new Error(
          `never saw ${what} (the page read: ${shown.replace(/\s+/g, " ")})`,
        );
      }
    },
    pressChord: () => page.keyboard.press("Control+Alt+b"),
    rendererPids: () =>
      processTree(process.pid).filter((pid) => {
        try {
          return readFileSync(`/proc/${pid}/cmdline`, "utf8").includes(
            "--type=renderer",
          );
        } catch {
          return false;
        }
      }),
    async jsHeap() {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("HeapProfiler.collectGarbage");
      await cdp.send("Performance.enable");
      const { metrics } = await cdp.send("Performance.getMetrics");
      await cdp.detach();
      return metrics.find((metric) => metric.name === "JSHeapUsedSize").value;
    },
  };
}

/** The page as the cases drive it, in the real window through WebDriver. */
function shellDriver(session, webPids) {
  const { waitFor } = shellDriver.driver;
  return {
    where: "the real Norv window",
    run: (fn, ...args) =>
      session.execute(`return (${fn}).apply(null, arguments);`, args),
    goto: (path) => openInWindow(session, path),
    async until(fn, args, what, timeout = LONG_WAIT_MS) {
      await waitFor(
        async () =>
          (await session.execute(
            `return (${fn}).apply(null, arguments);`,
            args,
          )) === true,
        { what, timeoutMs: timeout, intervalMs: 50 },
      );
    },
    pressChord: () =>
      session.execute(`(${pressAssistantChord})(); return null;`),
    rendererPids: webPids,
    jsHeap: async () => undefined,
  };
}

const startBeat = (page) => page.run(() => window.__benchBeat.start());
const longest = (page) => page.run(() => window.__benchBeat.longest);
const now = (page) => page.run(() => performance.now());

// The same pages with ordinary answers: what opening them costs anyway on this machine.
async function baseline(page) {
  const lines = [];
  for (const [path, ready] of [
    [
      "/query",
      () => document.querySelector('[aria-label="Interface"]') !== null,
    ],
    [
      "/metrics",
      () =>
        document.querySelector(
          '[data-slot="dual-axis-chart"] .recharts-line-curve',
        ) !== null,
    ],
  ]) {
    await page.goto(path);
    await page.until(ready, [], path);
    await sleep(SETTLE_MS);
    lines.push(
      `${path} opened with ordinary answers: stood still ${(await longest(page)).toFixed(0)} ms at most`,
    );
  }
  return lines;
}

async function chooser(page) {
  await page.goto("/query");
  await page.until(interfacesShown, [INTERFACES], "the interfaces read");
  await page.until(
    () => document.querySelector('[aria-label="Interface"]') !== null,
    [],
    "the interface chooser",
  );
  await sleep(SETTLE_MS);
  const opening = await longest(page);
  await startBeat(page);
  const from = await now(page);
  await page.run(() =>
    document.querySelector('[aria-label="Interface"]').click(),
  );
  let found = "";
  try {
    await page.until(
      () =>
        document.querySelector('input[aria-label="Filter interfaces"]') !==
        null,
      [],
      "the chooser's filter field",
      10_000,
    );
    await page.run(typeInto, 'input[aria-label="Filter interfaces"]', FOUND);
    await page.until(
      (name) =>
        [...document.querySelectorAll('[role="option"]')].some(
          (option) => option.textContent.trim() === name,
        ),
      [FOUND],
      `the option ${FOUND}`,
    );
    await page.run(clickText, '[role="option"]', FOUND);
    await page.until(
      (name) =>
        document
          .querySelector('[aria-label="Interface"]')
          .textContent.includes(name),
      [FOUND],
      `${FOUND} chosen`,
    );
    found = `, found and chosen after ${((await now(page)) - from).toFixed(0)} ms`;
  } catch (error) {
    found = ` (${error.message})`;
  }
  await sleep(SETTLE_MS);
  const finding = await longest(page);
  return [
    `/query opened with ${INTERFACES.toLocaleString("en")} interfaces: stood still ${opening.toFixed(0)} ms at most`,
    `interface chooser opened and ${FOUND} typed: stood still ${finding.toFixed(0)} ms at most${found}`,
  ];
}

async function query(page) {
  await page.goto("/query");
  await page.until(interfacesShown, [1], "the interfaces read");
  await sleep(SETTLE_MS);
  await startBeat(page);
  const from = await now(page);
  await page.run(clickText, "button", "Run Query");
  const count = QUERY_POINTS.toLocaleString("en");
  await page.until(
    (total) =>
      // The count is written in the page's locale, with or without separators.
      document.body.innerText
        .replace(/[,.\s\u00a0\u202f]/g, "")
        .includes(`${total}datapoints`) &&
      document.querySelector(".recharts-line-curve") !== null,
    [QUERY_POINTS],
    `the chart of ${count} points`,
  );
  const drawn = (await now(page)) - from;
  await sleep(SETTLE_MS);
  const said = await page.run(
    () =>
      document.body.innerText.match(
        /Showing [\d,.\s]+ of [\d,.\s]+ points/,
      )?.[0] ?? "no word of thinning",
  );
  return [
    `query answer of ${count} points x 48 members: stood still ${(await longest(page)).toFixed(0)} ms at most, drawn after ${drawn.toFixed(0)} ms (${said})`,
  ];
}

async function metrics(page) {
  const peak = memoryWatch(page.rendererPids);
  await page.goto("/metrics");
  await page.until(
    () =>
      document.querySelector("h1")?.textContent.includes("Metrics") === true,
    [],
    "the metrics page",
  );
  const opened = await longest(page);
  await startBeat(page);
  await page.until(
    () =>
      document.querySelector(
        '[data-slot="dual-axis-chart"] .recharts-line-curve',
      ) !== null,
    [],
    "the metrics chart",
  );
  const drawn = await now(page);
  await sleep(SETTLE_MS);
  const stood = await longest(page);
  const heap = await page.jsHeap();
  const said = await page.run(
    () =>
      document.body.innerText.match(
        /Showing [\d,.\s]+ of [\d,.\s]+ points/,
      )?.[0] ?? "no word of thinning",
  );
  const heapPart =
    heap === undefined
      ? ""
      : `, JavaScript heap ${mib(heap / 1024)} after it settled`;
  return [
    `/metrics opened on ${SERIES_POINTS.toLocaleString("en")} points: stood still ${opened.toFixed(0)} ms at most while the page started, ${stood.toFixed(0)} ms at most from then until the chart had settled, drawn ${drawn.toFixed(0)} ms after the page started (${said}); page process ${mib(peak())} at peak${heapPart}`,
  ];
}

async function reply(page) {
  await page.goto("/settings?tab=about");
  await page.until(
    () => document.querySelector('[data-testid="settings-page"]') !== null,
    [],
    "the settings page",
  );
  await page.pressChord();
  await page.until(
    (selector) => document.querySelector(selector) !== null,
    [FIELD],
    "the assistant's field",
  );
  await page.run(typeInto, FIELD, "How is the ADT feed?");
  await sleep(SETTLE_MS);
  await startBeat(page);
  const from = await now(page);
  await page.run(pressEnterIn, FIELD);
  const last = `d${DELTAS - 1} `;
  await page.until(
    (end) => {
      // The last block of the reply where it is drawn in blocks, so that watching for
      // the end does not read megabytes of text every few milliseconds.
      const items = document.querySelectorAll(
        'ol[aria-label="Conversation"] > li',
      );
      const item = items[items.length - 1];
      if (!item || !item.lastElementChild?.textContent.includes("tokens"))
        return false;
      // A reply longer than is drawn at once ends with the offer to show it all.
      if (item.querySelector('[data-slot="bridge-text-block"] > button'))
        return true;
      const blocks = item.querySelector('[data-slot="reply-text"]');
      const tail = blocks
        ? [...blocks.children]
            .slice(-2)
            .map((block) => block.textContent)
            .join("")
        : item.textContent;
      return tail.includes(end);
    },
    [last],
    "the reply's end",
  );
  const drawn = (await now(page)) - from;
  await sleep(SETTLE_MS);
  const length = await page.run(() => {
    const items = document.querySelectorAll(
      'ol[aria-label="Conversation"] > li',
    );
    const item = items[items.length - 1];
    const offered = item
      ?.querySelector('[data-slot="bridge-text-block"] > button')
      ?.textContent.match(/Show all ([\d,]+) characters/)?.[1];
    return offered
      ? Number(offered.replaceAll(",", ""))
      : (item?.textContent ?? "").length;
  });
  return [
    `reply streamed as ${DELTAS.toLocaleString("en")} deltas of ${DELTA_CHARACTERS.toLocaleString("en")} characters: stood still ${(await longest(page)).toFixed(0)} ms at most, end drawn ${drawn.toFixed(0)} ms after Send (${length.toLocaleString("en")} characters in the message)`,
  ];
}

const CASES = {
  baseline: { volume: {}, measure: baseline },
  chooser: { volume: { interfaces: INTERFACES }, measure: chooser },
  query: {
    volume: { queryPoints: QUERY_POINTS, pointMembers: 48 },
    measure: query,
  },
  metrics: { volume: { seriesPoints: SERIES_POINTS }, measure: metrics },
  reply: {
    volume: { replyDeltas: DELTAS, deltaCharacters: DELTA_CHARACTERS },
    measure: reply,
  },
};

const named = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const chosen = named.length ? named : Object.keys(CASES);
// With --window-only, only the real window is measured.
const windowOnly = process.argv.includes("--window-only");

function report(where, lines) {
  console.log(
    `Large answers, ${where} (target: no stall over ${TARGET_MS} ms)`,
  );
  for (const line of lines) console.log(`  ${line}`);
}

async function chromiumFigures() {
  requireExport("index.html");
  const bridge = await startStandInBridge({
    env: { NORV_STANDIN_STREAM_STEP_MS: "0" },
  });
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const browser = await launchChromium();
  const lines = [];
  try {
    for (const name of chosen) {
      const { volume, measure } = CASES[name];
      await setVolume(bridge.base, volume);
      const context = await browser.newContext({
        viewport: { width: 1280, height: 800 },
      });
      const page = await context.newPage();
      await page.addInitScript(installShellStandIn, {
        apiBase: bridge.base,
        session: benchSession(),
      });
      await page.addInitScript(() =>
        localStorage.setItem("corvane:norv:first-visit-seen", "1"),
      );
      await page.addInitScript(installBeat);
      try {
        lines.push(...(await measure(chromiumDriver(page, origin))));
      } catch (error) {
        lines.push(`${name}: ${error.message}`);
      }
      await context.close();
    }
  } finally {
    await browser.close();
    site.close();
    bridge.child.kill("SIGTERM");
  }
  report("Chromium", lines);
}

async function shellFigures() {
  if (!process.env.DISPLAY)
    throw new Error("run the Norv window part under scripts/with-desktop.sh");
  const driver = await import("../native/tests/e2e/lib/norv-driver.mjs");
  shellDriver.driver = driver;
  const profile = driver.makeProfile();
  const shell = await driver.startSignedInShell(profile, {
    standinEnv: {
      NORV_STANDIN_ALERTS_PER_HOUR: "0",
      NORV_STANDIN_STREAM_STEP_MS: "0",
    },
  });
  const lines = [];
  try {
    const { session, apiBase } = shell;
    await session.command("POST", "/timeouts", { script: 600_000 });
    const norvPid = findProcess(driver.NORV_BIN, profile.env.HOME);
    const webPids = () =>
      processTree(norvPid).filter((pid) =>
        commandName(pid).startsWith("WebKitWebProc"),
      );
    // Away from the overview, which reads the interfaces too.
    await session.execute(
      "location.assign('/settings?tab=about'); return null;",
    );
    await sleep(3000);
    for (const name of chosen) {
      const { volume, measure } = CASES[name];
      await setVolume(apiBase, volume);
      try {
        lines.push(...(await measure(shellDriver(session, webPids))));
      } catch (error) {
        lines.push(`${name}: ${error.message}`);
      }
    }
    await setVolume(apiBase, {});
  } finally {
    await shell.close();
  }
  report("the real Norv window", lines);
}

if (!windowOnly) await chromiumFigures();
if (process.env.NORV_BIN) await shellFigures();
