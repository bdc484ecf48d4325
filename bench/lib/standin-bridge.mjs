// Starts the stand-in Bridge as a child process, outside any Norv window.
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";

export const STANDIN_BRIDGE = fileURLToPath(
  new URL("../../standins/bridge/bridge.mjs", import.meta.url),
);

// A stand-in with the same data on every run and no alerts raised while it runs, so
// that runs compare.
export const STEADY_STANDIN_ENV = {
  NORV_STANDIN_SEED: "7",
  NORV_STANDIN_ALERTS_PER_HOUR: "0",
};

/**
 * Starts `script` (the stand-in Bridge, or a wrapper that runs it) on a free loopback
 * port with `env` over STEADY_STANDIN_ENV, and answers its base URL, read from the
 * "listening on …" line it prints, and the child process to end it by.
 */
export async function startStandInBridge({
  script = STANDIN_BRIDGE,
  env = {},
} = {}) {
  const child = spawn(process.execPath, [script], {
    env: {
      ...process.env,
      ...STEADY_STANDIN_ENV,
      ...env,
      CORVANE_BRIDGE_PORT: "0",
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
    child.once("exit", () =>
      reject(new Error(`the stand-in Bridge ended:\n${output}`)),
    );
  });
  child.stdout.resume();
  return { base, child };
}
