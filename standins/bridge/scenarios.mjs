// @ts-check

/**
 * The faults the stand-in can play, so that the supervisor and the page can be
 * tested against each way a real Bridge misbehaves.
 */
export const SCENARIO_NAMES = /** @type {const} */ ([
  "healthy",
  "slow-ready",
  "never-ready",
  "wrong-identity",
  "wrong-pid",
  "no-identity",
  "exit",
  "malformed-body",
  "malformed-envelope",
  "bare-summary",
  "cut-streams",
]);

/** @typedef {(typeof SCENARIO_NAMES)[number]} ScenarioName */

/**
 * @typedef {object} ScenarioSettings
 * @property {ScenarioName} name
 * @property {number} readyDelayMs Used by "slow-ready".
 * @property {number} exitCode Used by "exit".
 * @property {number} exitAfterMs Used by "exit".
 */

export class ScenarioError extends Error {}

const DEFAULT_READY_DELAY_MS = 5000;

/**
 * @param {{ name?: unknown, readyDelayMs?: unknown, exitCode?: unknown, exitAfterMs?: unknown }} input
 * @returns {ScenarioSettings}
 */
export function parseScenario(input) {
  const name = input.name === undefined || input.name === "" ? "healthy" : input.name;
  if (typeof name !== "string" || !SCENARIO_NAMES.includes(/** @type {ScenarioName} */ (name))) {
    throw new ScenarioError(`Unknown scenario '${String(name)}'; expected one of ${SCENARIO_NAMES.join(", ")}`);
  }
  return {
    name: /** @type {ScenarioName} */ (name),
    readyDelayMs: wholeNumber(input.readyDelayMs, "readyDelayMs", DEFAULT_READY_DELAY_MS, Number.MAX_SAFE_INTEGER),
    exitCode: wholeNumber(input.exitCode, "exitCode", 1, 255),
    exitAfterMs: wholeNumber(input.exitAfterMs, "exitAfterMs", 0, Number.MAX_SAFE_INTEGER),
  };
}

/**
 * @param {unknown} value
 * @param {string} name
 * @param {number} fallback
 * @param {number} max
 */
function wholeNumber(value, name, fallback, max) {
  if (value === undefined || value === null) return fallback;
  if (typeof value !== "number" || !Number.isInteger(value) || value < 0 || value > max) {
    throw new ScenarioError(`${name} must be a whole number from 0 to ${max}`);
  }
  return value;
}

/**
 * What "/api/health" answers under the current scenario.
 * @typedef {object} HealthAnswer
 * @property {number} status
 * @property {Record<string, string>} headers
 * @property {boolean} ready
 */

/**
 * The scenario in force. Delays count from the moment the scenario was set, so a
 * scenario switched through the control endpoint behaves like a fresh start.
 */
export class ScenarioState {
  /**
   * @param {ScenarioSettings} settings
   * @param {(code: number) => void} exit ends the process; called by the "exit" scenario
   * @param {() => number} [clock]
   */
  constructor(settings, exit, clock = Date.now) {
    this.exit = exit;
    this.clock = clock;
    /** @type {NodeJS.Timeout | null} */
    this.exitTimer = null;
    this.settings = settings;
    this.since = clock();
    this.set(settings);
  }

  /** @param {ScenarioSettings} settings */
  set(settings) {
    if (this.exitTimer) clearTimeout(this.exitTimer);
    this.exitTimer = null;
    this.settings = settings;
    this.since = this.clock();
    if (settings.name === "exit") {
      const { exitCode } = settings;
      this.exitTimer = setTimeout(() => this.exit(exitCode), settings.exitAfterMs);
    }
  }

  get name() {
    return this.settings.name;
  }

  /**
   * @param {number} pid
   * @returns {HealthAnswer}
   */
  health(pid) {
    const identity = {
      "x-corvane-bridge": "Corvane.Bridge",
      "x-corvane-bridge-pid": String(pid),
    };
    switch (this.settings.name) {
      case "slow-ready": {
        const ready = this.clock() - this.since >= this.settings.readyDelayMs;
        return { status: ready ? 200 : 503, headers: identity, ready };
      }
      case "never-ready":
      case "exit":
        return { status: 503, headers: identity, ready: false };
      case "wrong-identity":
        return {
          status: 200,
          headers: { ...identity, "x-corvane-bridge": "corvane.bridge" },
          ready: true,
        };
      case "wrong-pid":
        return {
          status: 200,
          headers: { ...identity, "x-corvane-bridge-pid": String(pid + 1) },
          ready: true,
        };
      case "no-identity":
        return { status: 200, headers: {}, ready: true };
      default:
        return { status: 200, headers: identity, ready: true };
    }
  }

  describe() {
    return { ...this.settings, since: new Date(this.since).toISOString() };
  }

  dispose() {
    if (this.exitTimer) clearTimeout(this.exitTimer);
    this.exitTimer = null;
  }
}
