// @ts-check
import { StandinClock } from "./clock.mjs";
import { FaultStore } from "./faults.mjs";
import { WordStore } from "./words.mjs";
import { Fleet } from "./fleet.mjs";
import { ScenarioState } from "./scenarios.mjs";
import { VolumeSettings } from "./volume.mjs";

/**
 * The shared state every route reaches through its context.
 * @typedef {object} BridgeServices
 * @property {import("./options.mjs").BridgeOptions} options
 * @property {number} pid The process id the identity header reports.
 * @property {StandinClock} clock The one clock of every route and of the fleet.
 * @property {number} startedAt
 * @property {Fleet} fleet
 * @property {ScenarioState} scenario
 * @property {FaultStore} faults Faults injected through the control endpoint.
 * @property {VolumeSettings} volume Large answers asked for through the control endpoint.
 * @property {WordStore} words Words appended to answers through the control endpoint.
 * @property {(line: string) => void} log
 * @property {Map<string, unknown>} stores Per-area state that routes keep between requests.
 */

/**
 * @param {import("./options.mjs").BridgeOptions} options
 * @param {{ exit: (code: number) => void, log?: (line: string) => void, pid?: number }} hooks
 * @returns {BridgeServices}
 */
export function createServices(options, hooks) {
  const clock = new StandinClock();
  const fleet = new Fleet({
    clock: clock.now,
    seed: options.seed,
    alertsPerHour: options.alertsPerHour,
    alertCases: options.alertCases,
    alertCaseOccurrences: options.alertCaseOccurrences,
  });
  return {
    options,
    pid: hooks.pid ?? process.pid,
    clock,
    startedAt: clock.now(),
    fleet,
    scenario: new ScenarioState(options.scenario, hooks.exit, clock.now),
    faults: new FaultStore(),
    volume: new VolumeSettings(),
    words: new WordStore(),
    log: hooks.log ?? ((line) => process.stdout.write(`${new Date().toISOString()} ${line}\n`)),
    stores: new Map(),
  };
}

/**
 * Returns the store an area keeps under `key`, creating it on first use.
 * @template T
 * @param {BridgeServices} services
 * @param {string} key
 * @param {() => T} create
 * @returns {T}
 */
export function areaStore(services, key, create) {
  if (!services.stores.has(key)) services.stores.set(key, create());
  return /** @type {T} */ (services.stores.get(key));
}
