// The real-window half of the fleet overview benchmark: starts the built executable under
// WebKitWebDriver with the stand-in Bridge as its sidecar (its interface list enlarged by
// lib/fleet-sidecar.mjs) and the stand-in account service, signs in through the relay
// link as a user would, then reloads the page and times navigation to a rendered overview.
// Needs a desktop: run it through scripts/with-desktop.sh with NORV_BIN set.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import {
  NorvSession,
  makeProfile,
  waitFor,
} from "../native/tests/e2e/lib/norv-driver.mjs";
import { startAccountService } from "../standins/account/server.mjs";
import { median, spread } from "./lib/figures.mjs";
import {
  FLEET_SIZES,
  TARGET_MS,
  formatScriptBytes,
  loadedScriptPaths,
  scriptBytes,
  watchFleetOverview,
} from "./lib/fleet-overview.mjs";
import { signIn } from "./lib/sign-in.mjs";
import { STEADY_STANDIN_ENV } from "./lib/standin-bridge.mjs";

const SIDECAR = fileURLToPath(
  new URL("./lib/fleet-sidecar.mjs", import.meta.url),
);
// Below the driver's default script time-out of 30 seconds.
const WATCH_TIMEOUT_MS = 25000;

// Reloads the page and answers the milliseconds from the start of that navigation to
// the first frame with the whole overview on screen.
async function timeReload(session, size) {
  await session.execute(
    "window.__benchOldPage = true; setTimeout(() => location.reload(), 0); return null;",
  );
  await waitFor(
    async () =>
      (await session.execute("return window.__benchOldPage !== true;")) ===
      true,
    { what: "the reloaded page", intervalMs: 5 },
  );
  const result = await session.evaluate(
    `const watch = ${watchFleetOverview};
     const startedAt = performance.now();
     const renderedAt = await watch(args[0], ${WATCH_TIMEOUT_MS});
     const scripts = (${loadedScriptPaths})();
     return { startedAt, renderedAt, scripts };`,
    [size],
  );
  if (!result.ok) throw new Error(result.error);
  const { startedAt, renderedAt, scripts } = result.value;
  // A watcher that started after the overview was already up would overstate the time.
  if (renderedAt - startedAt < 25)
    console.warn(
      `  (the watcher started late, at ${startedAt.toFixed(0)} ms; the figure is an upper bound)`,
    );
  return { elapsed: renderedAt, scripts: scriptBytes(scripts) };
}

export async function shellFigures(runs) {
  if (!process.env.DISPLAY)
    throw new Error("run the Norv window part under scripts/with-desktop.sh");
  const profile = makeProfile();
  const fleetFile = join(profile.root, "fleet-size");
  writeFileSync(fleetFile, String(FLEET_SIZES[0]));
  const account = await startAccountService();
  let session;
  let bridgePid;
  try {
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: SIDECAR,
        CORVANE_ACCOUNT_URL: account.url,
        NORV_BENCH_FLEET_FILE: fleetFile,
        ...STEADY_STANDIN_ENV,
      },
    });
    await signIn(session, profile, account);
    const connection = await session.invoke("get_bridge_connection");
    const state = await (
      await fetch(`${connection.value.apiBase}/__control/state`)
    ).json();
    bridgePid = (state.data ?? state).pid;
    for (const size of FLEET_SIZES) {
      writeFileSync(fleetFile, String(size));
      const times = [];
      let scripts;
      for (let run = 0; run < runs + 1; run += 1) {
        const reload = await timeReload(session, size);
        scripts = reload.scripts;
        if (run > 0) times.push(reload.elapsed); // the first run warms the caches
      }
      console.log(
        `fleet overview, ${size} interfaces, Norv window: ${median(times).toFixed(0)} ms (median of ${runs}, ${spread(times)}; target under ${TARGET_MS[size]} ms); first screen loaded ${formatScriptBytes(scripts)}`,
      );
    }
  } finally {
    await session?.close();
    await account.close();
    // The shell leaves its sidecar running unless quit from the tray; end the one it started.
    if (bridgePid) {
      try {
        process.kill(bridgePid, "SIGTERM");
      } catch {
        // Already gone.
      }
    }
  }
}
