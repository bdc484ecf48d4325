#!/usr/bin/env node
// Prints Norv's footprint in the real window, each figure beside its target and beside
// WebKit's own from the same run:
// - cold start to the page's first answered command, beside MiniBrowser opening the same
//   export;
// - a command's round trip from the page on the sign-in screen, beside a bare WebKit
//   script-message-with-reply harness (build/webkit_round_trip), and with the fleet
//   overview open;
// - the processor share of the signed-in window idling on the overview of 12 interfaces,
//   shown and hidden;
// - memory 10 s after a signed-in start: the sum of resident sets and the distinct pages
//   (shared libraries counted once), beside MiniBrowser showing the same export.
// Norv's processes are the shell and its WebKit processes; the stand-in Bridge it starts
// as its sidecar is reported apart.
//
// usage (as root for the distinct pages, inside a private network namespace):
//   unshare -n bash -c 'ip link set lo up && exec scripts/with-desktop.sh \
//     env NORV_BIN=build/norv node bench/shell-bench.mjs [runs]'
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

import {
  NorvSession,
  listeningPort,
  makeProfile,
  waitFor,
} from "../native/tests/e2e/lib/norv-driver.mjs";
import { startAccountService } from "../standins/account/server.mjs";
import { median } from "./lib/figures.mjs";
import {
  FLEET_SIZE,
  IDLE_WINDOW_MS,
  fleetEnv,
  idleFigures,
  killBridge,
  norvProcesses,
  overviewShown,
} from "./lib/idle-window.mjs";
import {
  commandName,
  distinctKiB,
  findProcess,
  mib,
  processTree,
  residentKiB,
} from "./lib/processes.mjs";
import { shellStandInScript } from "./lib/shell-stand-in.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import { listen, serveExport } from "./lib/web-export.mjs";

const RUNS = Number(process.argv[2] ?? 5);
const ROOT = fileURLToPath(new URL("..", import.meta.url));
const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const HARNESS = join(ROOT, "build/bench/webkit_round_trip");
const SIDECAR = join(ROOT, "bench/lib/fleet-sidecar.mjs");
const MEMORY_AT_MS = 10000;
const CALLS = 2000;

// The round trip of get_health_state from the page, per call, after a warm-up.
const ROUND_TRIP = `
  for (let i = 0; i < 100; i++) await window.__NORV__.core.invoke('get_health_state');
  const t0 = performance.now();
  for (let i = 0; i < ${CALLS}; i++) await window.__NORV__.core.invoke('get_health_state');
  return (performance.now() - t0) / ${CALLS};`;

const pct = (share) => `${(share * 100).toFixed(1)} %`;
const ms = (value, digits = 0) => `${value.toFixed(digits)} ms`;

async function signInScreenRun() {
  const profile = makeProfile();
  const started = performance.now();
  const session = await NorvSession.start(profile);
  await waitFor(
    async () =>
      (await session.execute(
        'return document.body.dataset.ready === "true"',
      )) === true,
    {
      intervalMs: 5,
      what: "the first answers",
    },
  );
  const coldStartMs = performance.now() - started;
  // The round trip of the screen at rest, once the page has finished starting.
  await sleep(3000);
  const rtt = await session.evaluate(ROUND_TRIP);
  await session.close();
  return { coldStartMs, rttMs: rtt.value };
}

function harnessRun() {
  const run = spawnSync(HARNESS, [String(CALLS)], {
    encoding: "utf8",
    timeout: 60000,
  });
  const match = /round trip: ([\d.]+) ms/.exec(run.stdout ?? "");
  if (!match)
    throw new Error(`the WebKit harness printed no figure: ${run.stderr}`);
  return Number(match[1]);
}

// Signs in, then measures the window idling on the overview, shown and hidden, and the
// round trip of a command with the overview open.
async function signedInFigures(profile, account) {
  const figures = await idleFigures(profile, account, {
    during: async (session) => (await session.evaluate(ROUND_TRIP)).value,
  });
  return { ...figures, overviewRtt: figures.extra };
}

// Starts again with the stored sign-in and reads the memory 10 s after the start.
async function signedInMemory(profile, account) {
  const started = performance.now();
  const session = await NorvSession.start(profile, {
    extraEnv: fleetEnv(profile, account),
  });
  try {
    await overviewShown(session);
    await sleep(Math.max(0, MEMORY_AT_MS - (performance.now() - started)));
    const norvPid = findProcess(process.env.NORV_BIN, profile.env.HOME);
    const { own, bridge } = norvProcesses(norvPid);
    return {
      rss: residentKiB(own),
      distinct: distinctKiB(own),
      processes: own.map(commandName).join(", "),
      bridgeRss: residentKiB(bridge),
    };
  } finally {
    await killBridge(session);
    await session.close();
  }
}

// The stand-in Bridge with the fleet enlarged as Norv's sidecar has it, for MiniBrowser.
function startFleetBridge() {
  const fleetFile = join(makeProfile().root, "fleet-size");
  writeFileSync(fleetFile, String(FLEET_SIZE));
  return startStandInBridge({
    script: SIDECAR,
    env: { NORV_BENCH_FLEET_FILE: fleetFile },
  });
}

// Opens `url` in MiniBrowser under WebKitWebDriver; answers the cold start to the first
// screen and, when asked, the memory of MiniBrowser and its WebKit processes 10 s after.
async function miniBrowserRun(
  url,
  {
    measureMemory = false,
    ready = 'document.body.dataset.ready === "true"',
  } = {},
) {
  const profile = makeProfile();
  // The driver binds a port the system picks, read back from the driver itself, as the
  // real-window tests start theirs.
  const driver = spawn("WebKitWebDriver", ["--port=0"], {
    env: profile.env,
    stdio: "ignore",
  });
  try {
    const port = await waitFor(() => listeningPort(driver.pid), {
      what: "WebKitWebDriver to listen",
    });
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${base}/status`)).ok);
    const started = performance.now();
    const created = await (
      await fetch(`${base}/session`, {
        method: "POST",
        body: JSON.stringify({
          capabilities: {
            alwaysMatch: {
              browserName: "MiniBrowser",
              "webkitgtk:browserOptions": {
                binary: MINIBROWSER,
                args: ["--automation"],
              },
            },
          },
        }),
      })
    ).json();
    const id = created.value.sessionId;
    const call = async (method, path, body) =>
      (
        await fetch(`${base}/session/${id}${path}`, {
          method,
          body: body && JSON.stringify(body),
        })
      ).json();
    await call("POST", "/url", { url });
    await waitFor(
      async () =>
        (
          await call("POST", "/execute/sync", {
            script: `return ${ready};`,
            args: [],
          })
        ).value === true,
      { intervalMs: 5, timeoutMs: 60000, what: "MiniBrowser's page" },
    );
    const coldStartMs = performance.now() - started;
    let memory;
    if (measureMemory) {
      await sleep(Math.max(0, MEMORY_AT_MS - (performance.now() - started)));
      const pids = processTree(driver.pid).filter((pid) => pid !== driver.pid);
      memory = {
        rss: residentKiB(pids),
        distinct: distinctKiB(pids),
        processes: pids.map(commandName).join(", "),
      };
    }
    await fetch(`${base}/session/${id}`, { method: "DELETE" });
    return { coldStartMs, memory };
  } finally {
    driver.kill("SIGTERM");
  }
}

if (!existsSync(HARNESS))
  throw new Error(
    `build the WebKit harness first: ninja -C build webkit_round_trip`,
  );

// 1. Signed out: the sign-in screen, before any sign-in is stored in this desktop's keyring.
const signInRuns = [];
for (let i = 0; i < RUNS; i++) signInRuns.push(await signInScreenRun());
const harness = [];
for (let i = 0; i < RUNS; i++) harness.push(harnessRun());

// 2. MiniBrowser opening the same export (signed out) for the cold start.
const plainSite = serveExport();
const plainPort = await listen(plainSite);
const miniStarts = [];
for (let i = 0; i < RUNS; i++)
  miniStarts.push(
    (await miniBrowserRun(`http://127.0.0.1:${plainPort}/`)).coldStartMs,
  );
plainSite.close();

// 3. Signed in: idle on the overview, shown and hidden; then a signed-in start's memory.
const account = await startAccountService();
const profile = makeProfile();
let idle;
const memory = [];
try {
  idle = await signedInFigures(profile, account);
  for (let i = 0; i < Math.max(1, Math.floor(RUNS / 2)); i++)
    memory.push(await signedInMemory(profile, account));
} finally {
  await account.close();
}

// 4. MiniBrowser showing the same signed-in overview, fed by the same stand-in Bridge.
const bridge = await startFleetBridge();
const site = serveExport({ headScript: shellStandInScript(bridge.base) });
const sitePort = await listen(site);
const miniMemory = [];
try {
  for (let i = 0; i < Math.max(1, Math.floor(RUNS / 2)); i++) {
    const run = await miniBrowserRun(`http://127.0.0.1:${sitePort}/`, {
      measureMemory: true,
      ready: `document.querySelectorAll('[data-testid="interface-card"]').length === ${FLEET_SIZE}`,
    });
    miniMemory.push(run.memory);
  }
} finally {
  site.close();
  bridge.child.kill("SIGTERM");
}

const norvStart = median(signInRuns.map((r) => r.coldStartMs));
const miniStart = median(miniStarts);
const signInRtt = median(signInRuns.map((r) => r.rttMs));
const harnessRtt = median(harness);
const memoryMedian = (runs, key) => median(runs.map((run) => run[key] ?? 0));
const norvDistinct = memoryMedian(memory, "distinct");
const miniDistinct = memoryMedian(miniMemory, "distinct");
const verdict = (isMet) => (isMet ? "met" : "NOT MET");

console.log(
  `runs: ${RUNS} (medians); load average at the end: ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`,
);
console.log("");
console.log("Start");
console.log(
  `  cold start to first answered command:  Norv ${ms(norvStart)}, MiniBrowser ${ms(miniStart)} (same export)`,
);
console.log(
  `  ratio ${(norvStart / miniStart).toFixed(2)} (target at most 1.30: ${verdict(norvStart / miniStart <= 1.3)})`,
);
console.log("");
console.log("Round trip of a command from the page (get_health_state)");
console.log(`  sign-in screen:          ${ms(signInRtt, 3)}`);
console.log(`  bare WebKit harness:     ${ms(harnessRtt, 3)}`);
console.log(
  `  ratio to the harness:    ${(signInRtt / harnessRtt).toFixed(2)} (target at most 1.2: ${verdict(signInRtt / harnessRtt <= 1.2)})`,
);
console.log(`  overview of 12 open:     ${ms(idle.overviewRtt, 3)}`);
console.log(
  `  ratio to sign-in screen: ${(idle.overviewRtt / signInRtt).toFixed(2)} (target at most 1.5: ${verdict(idle.overviewRtt / signInRtt <= 1.5)})`,
);
console.log("");
console.log(
  `Idle, signed in, overview of ${FLEET_SIZE} interfaces (median of three ${IDLE_WINDOW_MS / 1000} s windows, shell + WebKit processes)`,
);
console.log(
  `  window shown:   ${pct(idle.shown)} of a core (target under 10 %: ${verdict(idle.shown < 0.1)}); graph motion ${idle.motion ?? "?"}`,
);
console.log(
  `  window hidden:  ${pct(idle.hidden)} of a core (target under 1 %: ${verdict(idle.hidden < 0.01)}); the page saw "${idle.hiddenState}", after a second launch "${idle.shownAgainState}"`,
);
console.log(
  `  stand-in Bridge meanwhile: ${pct(idle.bridgeShare)} of a core (not counted)`,
);
console.log("");
console.log(
  `Memory 10 s after a signed-in start (median of ${memory.length}), showing the overview of ${FLEET_SIZE}`,
);
console.log(
  `  Norv:        distinct pages ${mib(norvDistinct)}, sum of resident sets ${mib(memoryMedian(memory, "rss"))} (${memory[0]?.processes})`,
);
console.log(
  `  MiniBrowser: distinct pages ${mib(miniDistinct)}, sum of resident sets ${mib(memoryMedian(miniMemory, "rss"))} (${miniMemory[0]?.processes})`,
);
console.log(
  `  Norv less MiniBrowser: ${mib(norvDistinct - miniDistinct)} distinct (target at most 40 MiB: ${verdict(norvDistinct - miniDistinct <= 40 * 1024)})`,
);
console.log(
  `  stand-in Bridge (not counted): ${mib(memoryMedian(memory, "bridgeRss"))} resident`,
);
