// @ts-check
import os from "node:os";
import path from "node:path";
import { parseScenario } from "./scenarios.mjs";

/**
 * Everything the stand-in reads from its command line and environment.
 *
 * @typedef {object} BridgeOptions
 * @property {number} port 0 lets the system choose.
 * @property {boolean} service Publish the discovery file while running.
 * @property {string} profileDir The folder that holds ".corvane".
 * @property {import("./scenarios.mjs").ScenarioSettings} scenario
 * @property {number | undefined} seed
 * @property {number} tickMs 0 freezes live traffic.
 * @property {number} alertsPerHour
 * @property {number} alertCases Open alert cases of the last day to seed.
 * @property {number} alertCaseOccurrences At most this many occurrences per seeded case.
 * @property {number} streamStepMs Pause between the lines of a streamed answer.
 * @property {string} registryMode As the supervisor passed it; logged for diagnosis.
 * @property {string | undefined} environmentName The ASPNETCORE_ENVIRONMENT value, if any.
 */

const USAGE = `Usage: bridge.mjs [--service] [--port N]

Environment:
  CORVANE_BRIDGE_PORT          loopback port to listen on (default 5100; 0 picks a free one)
  CORVANE_BRIDGE_REGISTRY_MODE set by the supervisor ("sidecar"); reported, not acted on
  ASPNETCORE_ENVIRONMENT       set by the supervisor; reported, not acted on
  NORV_STANDIN_SERVICE=1       same as --service: publish ~/.corvane/bridge/active.json
  NORV_STANDIN_SCENARIO        healthy | slow-ready | never-ready | wrong-identity | wrong-pid |
                               no-identity | exit | malformed-body | malformed-envelope |
                               bare-summary | cut-streams
  NORV_STANDIN_READY_DELAY_MS  delay before /api/health turns ready (slow-ready)
  NORV_STANDIN_EXIT_CODE       exit code for the exit scenario (default 1)
  NORV_STANDIN_EXIT_AFTER_MS   delay before that exit (default 0)
  NORV_STANDIN_SEED            makes the simulated fleet repeatable
  NORV_STANDIN_TICK_MS         live traffic step in ms (default 1000; 0 freezes traffic)
  NORV_STANDIN_ALERTS_PER_HOUR mean rate of new simulated alerts (default 12)
  NORV_STANDIN_ALERT_CASES     open alert cases of the last day to seed, with their feed alerts (default 0)
  NORV_STANDIN_ALERT_CASE_OCCURRENCES  at most this many occurrences per seeded case, 1 to 3 (default 3)
  NORV_STANDIN_STREAM_STEP_MS  pause between streamed lines of the assistant (default 40)
`;

export class OptionsError extends Error {}

/**
 * @param {string | undefined} text
 * @param {string} name
 * @param {{ min?: number, max?: number }} [range]
 */
function parseInteger(text, name, range = {}) {
  if (text === undefined || text === "") return undefined;
  if (!/^\d+$/.test(text)) throw new OptionsError(`${name} must be a whole number, got '${text}'`);
  const value = Number(text);
  if ((range.min !== undefined && value < range.min) || (range.max !== undefined && value > range.max)) {
    throw new OptionsError(`${name} must be between ${range.min ?? 0} and ${range.max}, got ${value}`);
  }
  return value;
}

/** The user's profile folder: HOME, else the password database's home, else ".". */
export function profileFolder() {
  if (process.env.HOME) return process.env.HOME;
  try {
    const home = os.userInfo().homedir;
    if (home) return home;
  } catch {
    // No password database entry: fall through to the working directory.
  }
  return ".";
}

/**
 * @param {string[]} argv arguments after the script name
 * @param {NodeJS.ProcessEnv} env
 * @returns {BridgeOptions}
 */
export function readOptions(argv, env) {
  let service = env.NORV_STANDIN_SERVICE === "1" || env.NORV_STANDIN_SERVICE === "true";
  let portText = env.CORVANE_BRIDGE_PORT;
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === "--service") service = true;
    else if (arg === "--port") portText = argv[++i];
    else if (arg === "--help" || arg === "-h") throw new OptionsError(USAGE);
    else throw new OptionsError(`Unknown argument '${arg}'\n\n${USAGE}`);
  }
  return {
    port: parseInteger(portText, "CORVANE_BRIDGE_PORT", { min: 0, max: 65535 }) ?? 5100,
    service,
    profileDir: path.resolve(profileFolder()),
    scenario: parseScenario({
      name: env.NORV_STANDIN_SCENARIO,
      readyDelayMs: parseInteger(env.NORV_STANDIN_READY_DELAY_MS, "NORV_STANDIN_READY_DELAY_MS"),
      exitCode: parseInteger(env.NORV_STANDIN_EXIT_CODE, "NORV_STANDIN_EXIT_CODE", { max: 255 }),
      exitAfterMs: parseInteger(env.NORV_STANDIN_EXIT_AFTER_MS, "NORV_STANDIN_EXIT_AFTER_MS"),
    }),
    seed: parseInteger(env.NORV_STANDIN_SEED, "NORV_STANDIN_SEED", {
      max: 0xffffffff,
    }),
    tickMs: parseInteger(env.NORV_STANDIN_TICK_MS, "NORV_STANDIN_TICK_MS") ?? 1000,
    alertsPerHour: parseInteger(env.NORV_STANDIN_ALERTS_PER_HOUR, "NORV_STANDIN_ALERTS_PER_HOUR") ?? 12,
    alertCases: parseInteger(env.NORV_STANDIN_ALERT_CASES, "NORV_STANDIN_ALERT_CASES", { max: 100_000 }) ?? 0,
    alertCaseOccurrences:
      parseInteger(env.NORV_STANDIN_ALERT_CASE_OCCURRENCES, "NORV_STANDIN_ALERT_CASE_OCCURRENCES", { max: 3 }) ?? 3,
    streamStepMs: parseInteger(env.NORV_STANDIN_STREAM_STEP_MS, "NORV_STANDIN_STREAM_STEP_MS", { max: 60_000 }) ?? 40,
    registryMode: env.CORVANE_BRIDGE_REGISTRY_MODE ?? "",
    environmentName: env.ASPNETCORE_ENVIRONMENT,
  };
}
