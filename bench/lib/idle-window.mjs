// The signed-in window idling on the overview of 12 interfaces: what Norv's own processes
// (the shell and its WebKit processes) cost while nothing happens, shown and hidden, for
// the shell benchmark and for the side-by-side idle benchmark.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

import {
  NORV_BIN,
  NorvSession,
  runNorv,
  waitFor,
} from "../../native/tests/e2e/lib/norv-driver.mjs";
import { median } from "./figures.mjs";
import {
  commandName,
  cpuShare,
  findProcess,
  processTree,
} from "./processes.mjs";
import { signIn } from "./sign-in.mjs";
import { STEADY_STANDIN_ENV } from "./standin-bridge.mjs";

const SIDECAR = fileURLToPath(new URL("./fleet-sidecar.mjs", import.meta.url));
export const FLEET_SIZE = 12;
export const IDLE_WINDOW_MS = 10000;

// Norv's own processes (the shell and WebKit's) and the stand-in Bridge, apart.
export function norvProcesses(norvPid) {
  const tree = processTree(norvPid);
  const bridge = tree.filter(
    (pid) => pid !== norvPid && !commandName(pid).startsWith("WebKit"),
  );
  const bridgeTrees = new Set(bridge.flatMap((pid) => processTree(pid)));
  return {
    own: tree.filter((pid) => !bridgeTrees.has(pid)),
    bridge: [...bridgeTrees],
  };
}

export async function killBridge(session) {
  try {
    const connection = await session.invoke("get_bridge_connection");
    const state = await (
      await fetch(`${connection.value.apiBase}/__control/state`)
    ).json();
    process.kill((state.data ?? state).pid, "SIGTERM");
  } catch {
    // No Bridge of ours running.
  }
}

/** The environment that makes the stand-in Bridge Norv's sidecar with a fleet of 12. */
export function fleetEnv(profile, account) {
  const fleetFile = join(profile.root, "fleet-size");
  writeFileSync(fleetFile, String(FLEET_SIZE));
  return {
    ...STEADY_STANDIN_ENV,
    CORVANE_BRIDGE_BIN: SIDECAR,
    CORVANE_ACCOUNT_URL: account.url,
    NORV_BENCH_FLEET_FILE: fleetFile,
  };
}

export const overviewShown = (session) =>
  waitFor(
    async () =>
      (await session.count('[data-testid="interface-card"]')) === FLEET_SIZE,
    {
      what: "the fleet overview of 12 interfaces",
      timeoutMs: 60000,
      intervalMs: 250,
    },
  );

/** The median share of one core over `windows` windows of 10 s. */
export async function idleShares(pids, windows = 3) {
  const shares = [];
  for (let i = 0; i < windows; i++)
    shares.push(await cpuShare(pids, IDLE_WINDOW_MS));
  return median(shares);
}

/** The load average over the last minute, as the kernel reports it. */
export function loadAverage() {
  return Number(readFileSync("/proc/loadavg", "utf8").split(" ")[0]);
}

/**
 * Starts `binary` in a fresh profile, signs in, and measures the window idling on the
 * overview shown, then hidden by the title bar's close button. `during(session)` runs
 * after the shown windows, for figures the caller reads from the page itself.
 */
export async function idleFigures(
  profile,
  account,
  { binary = NORV_BIN, windows = 3, during } = {},
) {
  const session = await NorvSession.start(profile, {
    extraEnv: fleetEnv(profile, account),
    binary,
  });
  try {
    await signIn(session, profile, account, { binary });
    await overviewShown(session);
    await sleep(5000);
    const norvPid = findProcess(binary, profile.env.HOME);
    const { own, bridge } = norvProcesses(norvPid);
    const shownLoad = loadAverage();
    const shown = await idleShares(own, windows);
    const bridgeShare = await cpuShare(bridge, IDLE_WINDOW_MS);
    const extra = during ? await during(session) : undefined;

    // The title bar's close button hides the window; a second launch shows it again.
    await session.execute(
      "document.querySelector('button[aria-label=\"Close\"]').click(); return null;",
    );
    await sleep(3000);
    const hiddenState = await session.execute(
      "return document.visibilityState;",
    );
    const hiddenLoad = loadAverage();
    const hidden = await idleShares(own, windows);
    const launch = await runNorv(profile, [], { binary });
    await sleep(2000);
    const shownAgainState = await session.execute(
      "return document.visibilityState;",
    );
    const motion = await session.execute(
      "return document.querySelector('[data-testid=\"monitoring-topology\"]')?.dataset.motion ?? null;",
    );
    return {
      shown,
      hidden,
      shownLoad,
      hiddenLoad,
      bridgeShare,
      hiddenState,
      shownAgainState,
      motion,
      extra,
      secondLaunch: launch.code,
    };
  } finally {
    await killBridge(session);
    await session.close();
  }
}
