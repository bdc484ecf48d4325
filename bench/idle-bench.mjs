#!/usr/bin/env node
// Prints the processor share of the signed-in window idling on the overview of 12
// interfaces, shown and hidden, for two builds side by side: NORV_BIN and
// NORV_BIN_BEFORE, started in turn (the order swapped each round) so that both meet the
// same load on a shared machine. Each figure is the median of its rounds, each round the
// median of three 10 s windows; the load average is read as each window starts. Beside
// the shares it prints what the page did in 5 s of the shown idle: animation frames
// requested, timers that fired, and changes to the document.
//
// usage (inside a private network namespace):
//   unshare -n bash -c 'ip link set lo up && exec scripts/with-desktop.sh \
//     env NORV_BIN=build/norv NORV_BIN_BEFORE=../old/build/norv node bench/idle-bench.mjs [rounds]'
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

import { makeProfile } from "../native/tests/e2e/lib/norv-driver.mjs";
import { startAccountService } from "../standins/account/server.mjs";
import { median } from "./lib/figures.mjs";
import { FLEET_SIZE, idleFigures } from "./lib/idle-window.mjs";

const ROUNDS = Number(process.argv[2] ?? 3);
const BUILDS = [
  { name: "before", binary: process.env.NORV_BIN_BEFORE },
  { name: "now", binary: process.env.NORV_BIN },
];
for (const build of BUILDS)
  if (!build.binary)
    throw new Error("set NORV_BIN and NORV_BIN_BEFORE to the two executables");

// Counts, over 5 s, the animation frames the page asks for, the timers that fire and the
// records of a mutation observer on the whole document. Only work scheduled after the
// probe starts is seen: an interval set earlier shows through the changes it makes.
const PAGE_ACTIVITY = `
  const counts = { frames: 0, timers: 0, mutations: 0 };
  const observer = new MutationObserver((records) => { counts.mutations += records.length; });
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  const frame = window.requestAnimationFrame;
  const timeout = window.setTimeout;
  window.requestAnimationFrame = (callback) =>
    frame.call(window, (time) => { counts.frames += 1; callback(time); });
  window.setTimeout = (callback, ...rest) =>
    timeout.call(window, (...args) => { counts.timers += 1; if (typeof callback === 'function') callback(...args); }, ...rest);
  await new Promise((done) => timeout.call(window, done, 5000));
  observer.disconnect();
  window.requestAnimationFrame = frame;
  window.setTimeout = timeout;
  return counts;`;

const pct = (share) => `${(share * 100).toFixed(1)} %`;

const account = await startAccountService();
const results = Object.fromEntries(BUILDS.map((build) => [build.name, []]));
try {
  for (let round = 0; round < ROUNDS; round++) {
    const order = round % 2 === 0 ? BUILDS : [...BUILDS].reverse();
    for (const build of order) {
      const figures = await idleFigures(makeProfile(), account, {
        binary: resolve(build.binary),
        during: async (session) =>
          (await session.evaluate(PAGE_ACTIVITY)).value,
      });
      results[build.name].push(figures);
      console.log(
        `round ${round + 1} ${build.name.padEnd(6)}: shown ${pct(figures.shown)} (load ${figures.shownLoad}), hidden ${pct(figures.hidden)} (load ${figures.hiddenLoad}); page in 5 s: ${JSON.stringify(figures.extra)}; graph motion ${figures.motion}`,
      );
    }
  }
} finally {
  await account.close();
}

console.log("");
console.log(
  `Idle, signed in, overview of ${FLEET_SIZE} interfaces, shell + WebKit processes (median of ${ROUNDS} rounds, each the median of three 10 s windows)`,
);
for (const build of BUILDS) {
  const runs = results[build.name];
  const loads = runs.flatMap((run) => [run.shownLoad, run.hiddenLoad]);
  console.log(
    `  ${build.name.padEnd(6)} ${build.binary}: shown ${pct(median(runs.map((run) => run.shown)))} (${runs.map((run) => pct(run.shown)).join(", ")}), hidden ${pct(median(runs.map((run) => run.hidden)))} (${runs.map((run) => pct(run.hidden)).join(", ")}); load ${Math.min(...loads)}–${Math.max(...loads)}`,
  );
}
console.log(
  `load average at the end: ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`,
);
