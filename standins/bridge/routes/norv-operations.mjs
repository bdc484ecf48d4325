// @ts-check
import { HttpError, noContent, ok } from "../http-io.mjs";
import { PATIENTS } from "../message-samples.mjs";
import { parseInstant, parseNumber, requireObject, requireText } from "../query.mjs";
import { areaStore } from "../services.mjs";
import { DAY_MS, HOUR_MS, MINUTE_MS } from "../traffic-series.mjs";

/** @typedef {import("../services.mjs").BridgeServices} BridgeServices */

/**
 * @typedef {object} SilenceWindow
 * @property {string} name
 * @property {number} start
 * @property {number} end
 * @property {string} [reason]
 */

/**
 * @typedef {object} SourceConfig
 * @property {string} name
 * @property {string} type
 * @property {string} [interfaceId]
 * @property {string | null} validationMode
 * @property {string | null} profile
 * @property {true | null} alertOnWarnings
 * @property {string | null} silenceThreshold
 * @property {string | null} expectFirstMessageWithin
 * @property {string | null} quietHours
 * @property {true | null} trackOrderLinkage
 * @property {true | null} verifyIdentity
 * @property {string | null} mpiEndpoint
 * @property {string | null} mpiTimeout
 */

/** @param {number} at */
const iso = (at) => new Date(at).toISOString();

/** @param {BridgeServices} services */
export function silenceWindows(services) {
  return areaStore(services, "silences", () => {
    /** @type {SilenceWindow[]} */
    const windows = [
      {
        name: "Lab system upgrade",
        start: services.startedAt + 2 * DAY_MS,
        end: services.startedAt + 2 * DAY_MS + 4 * HOUR_MS,
        reason: "LIS vendor patch; results feed paused",
      },
    ];
    services.fleet.isSilenced = (at) => windows.some((w) => w.start <= at && at < w.end);
    return windows;
  });
}

/** @param {SilenceWindow} window @param {number} now */
function silenceRecord(window, now) {
  return {
    name: window.name,
    startUtc: iso(window.start),
    endUtc: iso(window.end),
    ...(window.reason ? { reason: window.reason } : {}),
    isActive: window.start <= now && now < window.end,
  };
}

/** @param {BridgeServices} services */
function sourceConfigs(services) {
  return areaStore(services, "source-configs", () => {
    /** @type {SourceConfig[]} */
    const configs = services.fleet.interfaces.map((iface, index) => ({
      name: `${iface.blueprint.id}-source`,
      type: iface.blueprint.sourceKind,
      interfaceId: iface.blueprint.id,
      validationMode: index === 1 ? "strict" : null,
      profile: iface.blueprint.profileName,
      alertOnWarnings: index === 2 ? true : null,
      silenceThreshold: index < 3 ? "15m" : null,
      expectFirstMessageWithin: null,
      quietHours: index === 2 ? "22:00-06:00" : null,
      trackOrderLinkage: null,
      verifyIdentity: null,
      mpiEndpoint: null,
      mpiTimeout: null,
    }));
    configs.push({
      name: "archive-drop",
      type: "file_watcher",
      validationMode: null,
      profile: null,
      alertOnWarnings: null,
      silenceThreshold: null,
      expectFirstMessageWithin: "10m",
      quietHours: null,
      trackOrderLinkage: null,
      verifyIdentity: null,
      mpiEndpoint: null,
      mpiTimeout: null,
    });
    return configs;
  });
}

const DURATION = /^\d+(ms|s|m|h|d)$/;
const QUIET_HOURS = /^([01]\d|2[0-3]):[0-5]\d-([01]\d|2[0-3]):[0-5]\d$/;
const HOST_PORT = /^[A-Za-z0-9.-]+:\d{1,5}$/;
const DURATION_FORM = "a duration like 15m (a number with ms, s, m, h or d)";

/**
 * Checks a monitoring configuration the way the Bridge's configuration loader would.
 * @param {Record<string, unknown>} input
 * @param {SourceConfig} current
 * @returns {SourceConfig}
 */
function validatedConfig(input, current) {
  /** @type {string[]} */
  const problems = [];
  /** @param {string} key @param {RegExp} [pattern] @param {string} [form] @returns {string | null} */
  const text = (key, pattern, form = "text") => {
    const value = input[key];
    if (value === undefined || value === null) return null;
    if (typeof value !== "string" || (pattern && !pattern.test(value))) {
      problems.push(`${key} must be ${form} or null, not ${JSON.stringify(value)}`);
      return null;
    }
    return value;
  };
  /** @param {string} key @returns {true | null} */
  const flag = (key) => {
    const value = input[key];
    if (value === undefined || value === null || value === false) return null;
    if (value !== true) problems.push(`${key} must be true or null`);
    return value === true ? true : null;
  };
  const validationMode = text("validationMode");
  if (validationMode !== null && validationMode !== "compatibility" && validationMode !== "strict") {
    problems.push("validationMode must be compatibility, strict or null");
  }
  const config = {
    ...current,
    validationMode,
    profile: text("profile"),
    alertOnWarnings: flag("alertOnWarnings"),
    silenceThreshold: text("silenceThreshold", DURATION, DURATION_FORM),
    expectFirstMessageWithin: text("expectFirstMessageWithin", DURATION, DURATION_FORM),
    quietHours: text("quietHours", QUIET_HOURS, "a UTC window like 22:00-06:00"),
    trackOrderLinkage: flag("trackOrderLinkage"),
    verifyIdentity: flag("verifyIdentity"),
    mpiEndpoint: text("mpiEndpoint", HOST_PORT, "host:port like 127.0.0.1:2100"),
    mpiTimeout: text("mpiTimeout", DURATION, DURATION_FORM),
  };
  if (config.verifyIdentity && config.mpiEndpoint === null) {
    problems.push("Identity verification is on but no MPI endpoint is set; give mpiEndpoint as host:port");
  }
  if (problems.length > 0) throw new HttpError(400, "INVALID_CONFIGURATION", problems.join("; "));
  return config;
}

/**
 * A patient's path across the interfaces, reconstructed from correlation data.
 * @param {BridgeServices} services
 * @param {(typeof PATIENTS)[number]} patient
 * @param {number | undefined} since
 * @param {number | undefined} limit
 */
function traceFor(services, patient, since, limit) {
  const index = PATIENTS.indexOf(patient);
  const anchor = Math.floor(services.startedAt / MINUTE_MS) * MINUTE_MS - (index + 1) * 3 * HOUR_MS;
  const pharmacyFails = index % 2 === 0;
  const steps = [
    { interfaceId: "epic-adt", messageType: "ADT^A01", offset: 0, status: "passed" },
    { interfaceId: "fhir-patient-sync", messageType: "FHIR Patient", offset: 40_000, status: "valid" },
    {
      interfaceId: "epic-pharmacy",
      messageType: "RDE^O11",
      offset: 25 * MINUTE_MS,
      status: pharmacyFails ? "failed" : "passed",
    },
    { interfaceId: "cerner-lab", messageType: "ORM^O01", offset: 32 * MINUTE_MS, status: "passed" },
    {
      interfaceId: "cerner-lab",
      messageType: "ORU^R01",
      offset: 95 * MINUTE_MS,
      status: index === 3 ? "warning" : "passed",
    },
  ];
  const events = steps
    .map((step, n) => ({
      interfaceId: step.interfaceId,
      interfaceName: services.fleet.findInterface(step.interfaceId)?.blueprint.name ?? step.interfaceId,
      timestamp: iso(anchor + step.offset),
      messageType: step.messageType,
      validationStatus: step.status,
      controlId: `TRC${patient.mrn}${n + 1}`,
    }))
    .filter((event) => since === undefined || Date.parse(event.timestamp) >= since)
    .slice(0, limit);
  const gaps = pharmacyFails
    ? [
        {
          sequenceName: "Medication order",
          expectedStep: "RDS^O13",
          afterStep: "RDE^O11",
          maxLatencyMs: 30 * MINUTE_MS,
          elapsedMs: null,
          expectedInterface: "epic-pharmacy",
        },
      ]
    : [
        {
          sequenceName: "Lab order",
          expectedStep: "ORU^R01",
          afterStep: "ORM^O01",
          maxLatencyMs: 30 * MINUTE_MS,
          elapsedMs: 63 * MINUTE_MS,
          expectedInterface: "cerner-lab",
        },
      ];
  const times = events.map((event) => Date.parse(event.timestamp));
  return {
    patientId: patient.mrn,
    events,
    gaps: events.length > 0 ? gaps : [],
    totalSpanMs: times.length > 0 ? Math.max(...times) - Math.min(...times) : 0,
  };
}

/**
 * Silence windows, traces, sources with their monitoring configuration, and
 * the commissioned-drift sweeps.
 * @param {import("../router.mjs").Router} router
 */
export function registerOperationsRoutes(router) {
  router.get("/api/norv/silences", ({ services }) => {
    const now = services.clock.now();
    return ok(silenceWindows(services).map((w) => silenceRecord(w, now)));
  });

  router.post("/api/norv/silences", async ({ services, body }) => {
    const input = requireObject(await body());
    const name = requireText(input, "name").trim();
    const start = Date.parse(requireText(input, "startUtc"));
    const end = Date.parse(requireText(input, "endUtc"));
    if (Number.isNaN(start) || Number.isNaN(end)) {
      throw new HttpError(400, "BAD_REQUEST", "startUtc and endUtc must be ISO-8601 times");
    }
    if (end <= start) throw new HttpError(400, "BAD_REQUEST", "The window must end after it starts");
    if (end <= services.clock.now()) throw new HttpError(400, "BAD_REQUEST", "The window has already ended");
    const windows = silenceWindows(services);
    if (windows.some((w) => w.name === name)) {
      throw new HttpError(409, "CONFLICT", `A silence window named "${name}" already exists`);
    }
    const reason = typeof input.reason === "string" && input.reason.trim() !== "" ? input.reason.trim() : undefined;
    /** @type {SilenceWindow} */
    const window = { name, start, end, ...(reason ? { reason } : {}) };
    windows.push(window);
    return ok(silenceRecord(window, services.clock.now()), 201);
  });

  router.delete("/api/norv/silences/:name", ({ services, params }) => {
    const windows = silenceWindows(services);
    const index = windows.findIndex((w) => w.name === params.name);
    if (index < 0) throw new HttpError(404, "NOT_FOUND", `No silence window named "${params.name}"`);
    windows.splice(index, 1);
    return noContent();
  });

  router.get("/api/norv/traces", ({ services, url }) => {
    const q = url.searchParams;
    const patientId = q.get("patient_id") || undefined;
    const account = q.get("account_number") || undefined;
    const controlId = q.get("control_id") || undefined;
    if (!patientId && !account && !controlId) {
      throw new HttpError(400, "BAD_REQUEST", "Give patient_id, account_number or control_id");
    }
    const since = parseInstant(q.get("since"), "since", services.clock.now());
    const limit = parseNumber(q.get("limit"), "limit", { min: 1, max: 1000 });
    const alertPatient = controlId
      ? services.fleet.alerts().find((a) => a.controlId === controlId)?.patientId
      : undefined;
    const patient = PATIENTS.find(
      (p) =>
        p.mrn === patientId ||
        p.account === account ||
        p.mrn === alertPatient ||
        (controlId !== undefined && controlId.startsWith(`TRC${p.mrn}`)),
    );
    if (!patient) return ok({ patientId: patientId ?? "", events: [], gaps: [], totalSpanMs: 0 });
    return ok(traceFor(services, patient, since, limit));
  });

  router.get("/api/norv/sources", ({ services }) => {
    const now = services.clock.now();
    /** @type {Array<Record<string, unknown>>} */
    const sources = services.fleet.interfaces.map((iface) => {
      const lifetime = iface.series.sum(now - 30 * DAY_MS, now + 1);
      const status = services.fleet.interfaceStatus(iface, now);
      return {
        name: `${iface.blueprint.id}-source`,
        sourceType: iface.blueprint.sourceKind,
        interfaceId: iface.blueprint.id,
        interfaceIdIsPrefix: iface.blueprint.family === "fhir",
        isRunning: iface.running,
        isHealthy: iface.running ? status === "active" : null,
        messagesReceived: lifetime.total,
        errorCount: lifetime.failed,
        consecutiveFailures: status === "degraded" ? 3 : 0,
        ...(iface.lastMessageAt !== null ? { lastMessageAt: iso(iface.lastMessageAt) } : {}),
      };
    });
    sources.push({
      name: "archive-drop",
      sourceType: "file_watcher",
      interfaceIdIsPrefix: false,
      isRunning: true,
      isHealthy: null,
      messagesReceived: 0,
      errorCount: 0,
      consecutiveFailures: 0,
    });
    return ok(sources);
  });

  router.post("/api/norv/sources/reload", ({ services }) => ok({ count: sourceConfigs(services).length }));

  router.get("/api/norv/sources/config", ({ services }) => ok(sourceConfigs(services)));

  router.put("/api/norv/sources/:name/config", async ({ services, params, body }) => {
    const configs = sourceConfigs(services);
    const index = configs.findIndex((c) => c.name === params.name);
    if (index < 0) throw new HttpError(404, "NOT_FOUND", `No source named "${params.name}"`);
    configs[index] = validatedConfig(requireObject(await body()), configs[index]);
    return ok(configs[index]);
  });

  router.get("/api/norv/commissions/drift", ({ services }) => ok(commissionDrift(services.startedAt)));
}

/**
 * The last metadata sweep of each commissioned endpoint.
 * @param {number} now
 */
function commissionDrift(now) {
  return [
    {
      commissionId: "cmn-epic-pharmacy-prod",
      endpointLabel: "Epic pharmacy orders",
      endpointEnvironment: "production",
      owner: "Pharmacy integration team",
      contact: "rx-integration@example.org",
      checkIntervalMinutes: 60,
      state: "Active",
      lastRun: {
        outcome: "Swept",
        scheduleDetail: "Hourly sweep",
        attemptedAtUtc: iso(now - 20 * MINUTE_MS),
        breakingCount: 1,
        benignCount: 2,
        baselineEstablished: false,
        baselineAdvanced: false,
        alerts: [
          {
            classification: "breaking",
            severity: "high",
            family: "message-structure",
            signal: "field-optionality",
            subject: "RXE.2",
            summary: "RXE.2 became optional in the sender's conformance profile",
            priorValue: "R",
            currentValue: "O",
            assertions: [
              {
                assertionId: "A-RXE-2",
                kind: "required-field",
                severity: "critical",
                commissionedStatus: "verified",
                description: "Every RDE^O11 carries a give code",
              },
            ],
            owner: "Pharmacy integration team",
            contact: "rx-integration@example.org",
            escalationContact: "integration-lead@example.org",
            evidenceEnvelopeId: "env-7f3a21",
            evidenceCapturedAtUtc: iso(now - 20 * MINUTE_MS),
            baselineObservedAtUtc: iso(now - 8 * DAY_MS),
            suppressedRepeats: 2,
          },
        ],
        limits: [
          {
            code: "NO_TLS_METADATA",
            family: "transport",
            detail: "The MLLP endpoint exposes no certificate to compare.",
          },
        ],
      },
    },
    {
      commissionId: "cmn-cerner-lab-prod",
      endpointLabel: "Cerner lab results",
      endpointEnvironment: "production",
      owner: "Lab interfaces",
      contact: "lab-interfaces@example.org",
      checkIntervalMinutes: 240,
      state: "Suspended",
      lastRun: {
        outcome: "Blocked",
        scheduleCode: "CREDENTIAL_UNBOUND",
        scheduleDetail: "The sweep credential was unbound when the commissioning was suspended.",
        attemptedAtUtc: iso(now - 3 * HOUR_MS),
        breakingCount: 0,
        benignCount: 0,
        baselineEstablished: false,
        baselineAdvanced: false,
        alerts: [],
        limits: [],
      },
    },
    {
      commissionId: "cmn-fhir-sync-test",
      endpointLabel: "FHIR patient sync",
      endpointEnvironment: "test",
      owner: "HIE team",
      contact: "hie@example.org",
      checkIntervalMinutes: 1440,
      state: "Active",
    },
  ];
}
