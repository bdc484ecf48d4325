// @ts-check
import { HttpError, ok } from "../http-io.mjs";
import { PARTNERS } from "../fleet-blueprints.mjs";
import { ScenarioError, parseScenario } from "../scenarios.mjs";
import { writeVolumeAnswers } from "../volume.mjs";

/** The variables a supervisor sets or must remove; reported so its tests can check them. */
const REPORTED_VARIABLES = [
  "CORVANE_BRIDGE_PORT",
  "CORVANE_BRIDGE_REGISTRY_MODE",
  "ASPNETCORE_ENVIRONMENT",
  "CORVANE_DEMO_MODE",
  "CORVANE_DEMO_ALLOW_BYOK_AI",
];

const SEVERITIES = ["critical", "error", "warning", "info"];

/** A flood big enough to pass any client's read limit, small enough to build in a moment. */
const MAX_ALERTS_AT_ONCE = 50000;

/**
 * @param {unknown} body
 * @returns {Record<string, unknown>}
 */
function objectBody(body) {
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    throw new HttpError(400, "BAD_REQUEST", "Expected a JSON object");
  }
  return /** @type {Record<string, unknown>} */ (body);
}

/**
 * @param {Record<string, unknown>} body
 * @param {string} key
 * @returns {string | undefined}
 */
function optionalText(body, key) {
  const value = body[key];
  if (value === undefined) return undefined;
  if (typeof value !== "string") throw new HttpError(400, "BAD_REQUEST", `${key} must be a string`);
  return value;
}

/**
 * @param {Record<string, unknown>} body
 * @param {string} key
 * @returns {Record<string, string>}
 */
function nameMap(body, key) {
  const value = body[key] ?? {};
  const isMap =
    typeof value === "object" &&
    value !== null &&
    !Array.isArray(value) &&
    Object.values(value).every((name) => typeof name === "string");
  if (!isMap) throw new HttpError(400, "BAD_REQUEST", `${key} must map ids to names`);
  return /** @type {Record<string, string>} */ (value);
}

/**
 * The loopback control surface for tests and demonstrations: read the state,
 * switch scenarios, raise alerts, pin the overall status. It is never subject
 * to the scenario in force, so a test can always steer the stand-in.
 * @param {import("../router.mjs").Router} router
 * @param {() => { port: number, apiBase: string, discoveryFile: string | null, hubConnections: number }} where
 */
export function registerControlRoutes(router, where) {
  router.get("/__control/state", ({ services }) => {
    /** @type {Record<string, string | null>} */
    const environment = {};
    for (const name of REPORTED_VARIABLES) environment[name] = process.env[name] ?? null;
    return ok({
      processId: services.pid,
      ...where(),
      service: services.options.service,
      scenario: services.scenario.describe(),
      faults: services.faults.faults,
      environment,
    });
  });

  router.post("/__control/scenario", async ({ services, body }) => {
    const input = objectBody(await body());
    try {
      services.scenario.set(parseScenario(input));
    } catch (error) {
      if (error instanceof ScenarioError) throw new HttpError(400, "BAD_REQUEST", error.message);
      throw error;
    }
    services.log(`scenario set to ${services.scenario.name}`);
    return ok(services.scenario.describe());
  });

  router.post("/__control/alerts", async ({ services, body }) => {
    const input = objectBody(await body());
    const severity = optionalText(input, "severity");
    if (severity !== undefined && !SEVERITIES.includes(severity)) {
      throw new HttpError(400, "BAD_REQUEST", `severity must be one of ${SEVERITIES.join(", ")}`);
    }
    const count = input.count ?? 1;
    if (typeof count !== "number" || !Number.isInteger(count) || count < 1 || count > MAX_ALERTS_AT_ONCE) {
      throw new HttpError(400, "BAD_REQUEST", `count must be a whole number from 1 to ${MAX_ALERTS_AT_ONCE}`);
    }
    // Members written into the alert as given, such as "score":1e400: JSON that the
    // stand-in's own writer could not produce.
    const rawMembers = optionalText(input, "rawMembers");
    if (rawMembers !== undefined) {
      try {
        JSON.parse(`{${rawMembers}}`);
      } catch {
        throw new HttpError(400, "BAD_REQUEST", "rawMembers must be the members of a JSON object");
      }
    }
    const alert = services.fleet.injectAlerts(count, {
      interfaceId: optionalText(input, "interfaceId"),
      severity: /** @type {"critical" | "error" | "warning" | "info" | undefined} */ (severity),
      summary: optionalText(input, "summary"),
      sendingApplication: optionalText(input, "sendingApplication"),
      filePath: optionalText(input, "filePath"),
      rawMembers,
    });
    if (!alert) throw new HttpError(404, "NOT_FOUND", "No such interface");
    return ok(alert, 201);
  });

  // Renames interfaces and trading partners, so a test can see how the page draws any name
  // the Bridge may send. Each map goes from an id to its new name.
  router.post("/__control/names", async ({ services, body }) => {
    const input = objectBody(await body());
    const interfaces = nameMap(input, "interfaces");
    const partners = nameMap(input, "partners");
    for (const id of Object.keys(partners)) {
      if (!PARTNERS.some((p) => p.id === id)) throw new HttpError(404, "NOT_FOUND", `No partner '${id}'`);
    }
    for (const id of Object.keys(interfaces)) {
      if (!services.fleet.findInterface(id)) throw new HttpError(404, "NOT_FOUND", `No interface '${id}'`);
    }
    for (const [id, name] of Object.entries(interfaces)) services.fleet.renameInterface(id, name);
    for (const [id, name] of Object.entries(partners)) services.fleet.partnerNames.set(id, name);
    return ok({ interfaces: Object.keys(interfaces), partners: Object.keys(partners) });
  });

  // Makes answers large: how many interfaces are listed, how long the dashboard's series and
  // an analytics answer are and how wide its points, and how a chat reply is streamed.
  router.post("/__control/volume", async ({ services, body }) => {
    const volume = services.volume.set(objectBody(await body()));
    writeVolumeAnswers(services.volume, services.clock.now());
    services.log(`volume set to ${JSON.stringify(volume)}`);
    return ok(volume);
  });
  // Appends a word to every string of the named members in the answers under a path, so a
  // test can see how the page draws any text the Bridge may send in any record.
  router.post("/__control/words", async ({ services, body }) => ok(services.words.add(objectBody(await body())), 201));

  router.delete("/__control/words", ({ services }) => ok({ cleared: services.words.clear() }));

  router.post("/__control/faults", async ({ services, body }) => {
    const fault = services.faults.add(objectBody(await body()));
    services.log(`fault ${fault.id} armed: ${fault.kind} on ${fault.method ?? "any"} ${fault.path}*`);
    return ok(fault, 201);
  });

  router.delete("/__control/faults", ({ services }) => ok({ cleared: services.faults.clear() }));

  // Holds the stand-in's one clock at an instant (epoch milliseconds or an ISO time), or with
  // null lets it follow the system clock again, so that a test can read several figures at
  // one instant or step the clock across a boundary.
  router.post("/__control/clock", async ({ services, body }) => {
    const value = objectBody(await body()).at;
    const at = typeof value === "string" ? Date.parse(value) : value;
    if (at !== null && (typeof at !== "number" || !Number.isFinite(at))) {
      throw new HttpError(400, "BAD_REQUEST", "at must be an instant (epoch milliseconds or an ISO time) or null");
    }
    services.clock.pin(at);
    services.log(at === null ? "clock follows the system clock" : `clock pinned at ${new Date(at).toISOString()}`);
    return ok({ pinnedAt: services.clock.pinnedAt, now: new Date(services.clock.now()).toISOString() });
  });

  router.post("/__control/overall-status", async ({ services, body }) => {
    const input = objectBody(await body());
    const value = input.overallStatus;
    if (value !== null && typeof value !== "string") {
      throw new HttpError(400, "BAD_REQUEST", "overallStatus must be a string or null");
    }
    services.fleet.overallStatusOverride = value;
    return ok(services.fleet.status());
  });
}
