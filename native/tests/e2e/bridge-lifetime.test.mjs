// The Bridge that Norv starts never outlives it: ended by SIGTERM, SIGINT or SIGHUP, Norv
// quits as "Quit Norv" does (its child stopped, the window state written); killed outright,
// it takes its child along all the same. A service Bridge that Norv only adopted is never
// touched. Real processes, real ports.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { NORV_BIN, makeProfile, waitFor } from "./lib/norv-driver.mjs";

const REPO = fileURLToPath(new URL("../../../", import.meta.url));
const BRIDGE_BIN = join(REPO, "standins/bridge/bridge.mjs");

function startNorv(profile) {
  const norv = spawn(NORV_BIN, [], {
    env: {
      ...profile.env,
      CORVANE_BRIDGE_BIN: BRIDGE_BIN,
      NORV_STANDIN_TICK_MS: "0",
    },
    stdio: "ignore",
  });
  const exited = new Promise((resolve) =>
    norv.once("exit", (code, signal) => resolve({ code, signal })),
  );
  return { norv, exited };
}

// The sidecar's own log line names its address and process id once it listens.
async function sidecarOf(profile) {
  const log = join(profile.env.HOME, ".corvane/logs/bridge.log");
  return waitFor(
    () => {
      const match =
        existsSync(log) &&
        /listening on http:\/\/127\.0\.0\.1:(\d+) \(pid (\d+)/.exec(
          readFileSync(log, "utf8"),
        );
      return match && { port: Number(match[1]), pid: Number(match[2]) };
    },
    { what: "the sidecar Bridge to listen", timeoutMs: 30000 },
  );
}

// Running means alive and not a zombie waiting for a parent to reap it.
function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}

function isListening(port) {
  return new Promise((resolve) => {
    const socket = connect({ host: "127.0.0.1", port });
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

async function assertGone(bridge) {
  await waitFor(
    async () => !isRunning(bridge.pid) && !(await isListening(bridge.port)),
    {
      what: `the Bridge (pid ${bridge.pid}, port ${bridge.port}) to be gone`,
      timeoutMs: 10000,
    },
  );
}

describe("the child Bridge", () => {
  for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
    test(`${signal} quits Norv as "Quit Norv" does: the child stopped, the window state written`, async () => {
      const profile = makeProfile();
      const { norv, exited } = startNorv(profile);
      const bridge = await sidecarOf(profile);
      assert.equal(await isListening(bridge.port), true);

      norv.kill(signal);
      assert.deepEqual(await exited, { code: 0, signal: null });
      await assertGone(bridge);
      const state = join(
        profile.env.XDG_CONFIG_HOME,
        "health.corvane.norv/.window-state.json",
      );
      assert.ok(
        JSON.parse(readFileSync(state, "utf8")).main,
        "the window state names the main window",
      );
    });
  }

  test("dies with a Norv that is killed outright", async () => {
    const profile = makeProfile();
    const { norv, exited } = startNorv(profile);
    const bridge = await sidecarOf(profile);

    norv.kill("SIGKILL");
    assert.deepEqual(await exited, { code: null, signal: "SIGKILL" });
    await assertGone(bridge);
  });
});

describe("an adopted service Bridge", () => {
  test("keeps running when Norv ends by a signal", async () => {
    const profile = makeProfile();
    const service = spawn(BRIDGE_BIN, ["--service"], {
      env: {
        ...profile.env,
        CORVANE_BRIDGE_PORT: "0",
        NORV_STANDIN_TICK_MS: "0",
      },
      stdio: ["ignore", "pipe", "ignore"],
    });
    let output = "";
    service.stdout.on("data", (chunk) => (output += chunk));
    try {
      const address = await waitFor(
        () => /listening on (http:\/\/127\.0\.0\.1:(\d+))/.exec(output),
        {
          what: "the service Bridge to publish itself",
        },
      );
      const port = Number(address[2]);
      const probes = () =>
        output.split("\n").filter((line) => line.includes("/api/health"))
          .length;

      const { norv, exited } = startNorv(profile);
      // Norv adopts the service after probing its identity; the probe is in the service's log.
      await waitFor(() => probes() > 0, {
        what: "Norv's identity probe of the service",
        timeoutMs: 30000,
      });
      norv.kill("SIGTERM");
      assert.deepEqual(await exited, { code: 0, signal: null });

      assert.equal(isRunning(service.pid), true);
      assert.equal(await isListening(port), true);
      const health = await fetch(`${address[1]}/api/health`);
      assert.equal(health.ok, true);
      assert.equal(
        existsSync(join(profile.env.HOME, ".corvane/logs/bridge.log")),
        false,
        "no sidecar was started",
      );
    } finally {
      service.kill("SIGTERM");
    }
  });
});
