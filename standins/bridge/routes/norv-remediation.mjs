// @ts-check
import { HttpError, ok } from "../http-io.mjs";
import { parseInstant, parseNumber, requireObject, requireText } from "../query.mjs";
import { areaStore } from "../services.mjs";
import { HOUR_MS, MINUTE_MS } from "../traffic-series.mjs";

/**
 * @typedef {object} ReviewItem
 * @property {string} ruleId
 * @property {string} severity
 * @property {string} interfaceId
 * @property {string} deviationDescription
 * @property {string} [beforePreview]
 * @property {string} [afterPreview]
 * @property {string} proposedAt
 */

/**
 * @typedef {object} AuditRecord
 * @property {string} id
 * @property {string} timestamp
 * @property {string} action
 * @property {string} ruleId
 * @property {string} actor
 * @property {string} [details]
 * @property {string} interfaceId
 */

/**
 * @typedef {object} CircuitBreaker
 * @property {string} interfaceId
 * @property {string} state
 * @property {number} failureCount
 * @property {string} [lastTrippedAt]
 */

/**
 * @typedef {object} DeviationRecord
 * @property {string} fingerprint
 * @property {string} interfaceId
 * @property {string} fieldPath
 * @property {string} messageType
 * @property {string} expectedPattern
 * @property {string} observedPattern
 * @property {string[]} learnedTokens
 * @property {"open" | "suppressed"} state
 */

/** @param {number} at */
const iso = (at) => new Date(at).toISOString();

/**
 * The remediation engine's state, made once per process from the start time.
 * @param {number} now
 */
function createRemediation(now) {
  /** @type {ReviewItem[]} */
  const queue = [
    {
      ruleId: "rule-201",
      severity: "high",
      interfaceId: "epic-pharmacy",
      deviationDescription: "RXE.2 give code missing on RDE^O11 — propose catalog default",
      beforePreview: "RXE|1^BID||10||mg",
      afterPreview: "RXE|1^BID|00071015523^Lisinopril 10 MG^NDC|10||mg",
      proposedAt: iso(now - 35 * MINUTE_MS),
    },
    {
      ruleId: "rule-202",
      severity: "medium",
      interfaceId: "cerner-lab",
      deviationDescription: "OBX-6 unit drift mmol/L vs mg/dL on glucose result",
      beforePreview: "OBX|1|NM|2345-7^Glucose||5.5|mmol/L",
      afterPreview: "OBX|1|NM|2345-7^Glucose||99|mg/dL",
      proposedAt: iso(now - 2 * HOUR_MS),
    },
    {
      ruleId: "rule-203",
      severity: "low",
      interfaceId: "epic-adt",
      deviationDescription: "PV1.3 location sent without bed component on ADT^A04",
      beforePreview: "PV1|1|I|4W^401",
      afterPreview: "PV1|1|I|4W^401^A",
      // Waiting over a day, so the console has workflow debt to point at.
      proposedAt: iso(now - 30 * HOUR_MS),
    },
  ];
  /** @type {AuditRecord[]} newest first */
  const audit = [
    {
      id: "audit-1",
      timestamp: iso(now - 3 * HOUR_MS),
      action: "Approved",
      ruleId: "rule-101",
      actor: "operator@example.org",
      details: "Default RXE-2 from the order catalog when the give code is absent",
      interfaceId: "epic-pharmacy",
    },
    {
      id: "audit-2",
      timestamp: iso(now - 9 * HOUR_MS),
      action: "Approved",
      ruleId: "rule-102",
      actor: "operator@example.org",
      details: "Normalize OBX-6 units mmol/L -> mg/dL on glucose results",
      interfaceId: "cerner-lab",
    },
    {
      id: "audit-3",
      timestamp: iso(now - 26 * HOUR_MS),
      action: "Rejected",
      ruleId: "rule-103",
      actor: "analyst@example.org",
      details: "Proposed PID-5 reformat rejected — vendor confirmed the format is intended",
      interfaceId: "epic-adt",
    },
  ];
  /** @type {CircuitBreaker[]} */
  const breakers = [
    { interfaceId: "epic-pharmacy", state: "open", failureCount: 7, lastTrippedAt: iso(now - 50 * MINUTE_MS) },
    { interfaceId: "fhir-patient-sync", state: "half-open", failureCount: 3, lastTrippedAt: iso(now - 4 * HOUR_MS) },
    { interfaceId: "cerner-lab", state: "closed", failureCount: 0 },
  ];
  /** @type {DeviationRecord[]} */
  const deviations = [
    {
      fingerprint: "fp-rxe2-missing",
      interfaceId: "epic-pharmacy",
      fieldPath: "RXE.2",
      messageType: "RDE^O11",
      expectedPattern: "00071015523^Lisinopril 10 MG^NDC|00093721401^Metformin 500 MG^NDC",
      observedPattern: "",
      learnedTokens: ["00071015523^Lisinopril 10 MG^NDC", "00093721401^Metformin 500 MG^NDC"],
      state: "open",
    },
    {
      fingerprint: "fp-obx6-units",
      interfaceId: "cerner-lab",
      fieldPath: "OBX.6",
      messageType: "ORU^R01",
      expectedPattern: "mg/dL",
      observedPattern: "mmol/L",
      learnedTokens: ["mg/dL"],
      state: "open",
    },
    {
      fingerprint: "fp-pid5-format",
      interfaceId: "epic-adt",
      fieldPath: "PID.5",
      messageType: "ADT^A08",
      expectedPattern: "FAMILY^GIVEN|FAMILY^GIVEN^MIDDLE",
      observedPattern: "GIVEN FAMILY",
      learnedTokens: ["AAAA^AAAA", "AAAA^AAAA^A"],
      state: "suppressed",
    },
  ];
  return {
    queue,
    audit,
    breakers,
    deviations,
    nextAuditId: audit.length + 1,
    /** @type {Record<string, unknown>[] | null} impact reports set through the control endpoint */
    impactReports: null,
  };
}

/** @param {import("../services.mjs").BridgeServices} services */
function remediation(services) {
  return areaStore(services, "remediation", () => createRemediation(services.startedAt));
}

/** Vendor-upgrade impacts the network intelligence has detected. */
function impactReports(/** @type {number} */ now) {
  return [
    {
      id: "impact-1",
      vendor: "Epic",
      version: "November 2026",
      severity: "high",
      affectedInstallations: 14,
      affectedPercentage: 8.2,
      firstObserved: iso(now - 6 * 24 * HOUR_MS),
      lastObserved: iso(now - 2 * HOUR_MS),
      changes: [
        { fieldPath: "RXE.2", change: "give code left empty on renewed orders" },
        { fieldPath: "ORC.1", change: "new order control code XO" },
      ],
      recommendedAction: "Default RXE.2 from the order catalog until the vendor patch is applied.",
    },
    {
      id: "impact-2",
      vendor: "Oracle Health",
      version: "2026.07",
      severity: "medium",
      affectedInstallations: 6,
      affectedPercentage: 3.5,
      firstObserved: iso(now - 12 * 24 * HOUR_MS),
      lastObserved: iso(now - 30 * HOUR_MS),
      changes: [{ fieldPath: "OBX.6", change: "glucose units switched to mmol/L" }],
      recommendedAction: "Normalize OBX-6 units on glucose results; confirm with the lab director.",
    },
    {
      id: "impact-3",
      vendor: "Meditech",
      version: "Expanse 2.2",
      severity: "low",
      affectedInstallations: 2,
      affectedPercentage: 1.1,
      firstObserved: iso(now - 20 * 24 * HOUR_MS),
      lastObserved: iso(now - 9 * 24 * HOUR_MS),
      changes: [{ fieldPath: "PV1.3", change: "bed component omitted" }],
      recommendedAction: "No action needed; monitor for recurrence.",
    },
  ];
}

/**
 * The review queue, circuit breakers, remediation audit, impact reports and the
 * deviation actions.
 * @param {import("../router.mjs").Router} router
 */
export function registerRemediationRoutes(router) {
  router.get("/api/norv/healing/queue", ({ services }) => ok(remediation(services).queue));

  for (const decision of /** @type {const} */ (["approve", "reject"])) {
    router.post(`/api/norv/healing/rules/:ruleId/${decision}`, async ({ services, params, body }) => {
      const input = requireObject(await body());
      const actor = requireText(input, decision === "approve" ? "approvedBy" : "rejectedBy");
      const reason = decision === "reject" ? requireText(input, "reason") : undefined;
      const state = remediation(services);
      const index = state.queue.findIndex((item) => item.ruleId === params.ruleId);
      if (index < 0) throw new HttpError(404, "NOT_FOUND", `No pending rule '${params.ruleId}'`);
      const [item] = state.queue.splice(index, 1);
      /** @type {AuditRecord} */
      const record = {
        id: `audit-${state.nextAuditId++}`,
        timestamp: new Date(services.clock.now()).toISOString(),
        action: decision === "approve" ? "Approved" : "Rejected",
        ruleId: item.ruleId,
        actor,
        details: reason ?? item.deviationDescription,
        interfaceId: item.interfaceId,
      };
      state.audit.unshift(record);
      return ok(record);
    });
  }

  router.get("/api/norv/healing/circuit-breakers", ({ services }) => ok(remediation(services).breakers));

  router.post("/api/norv/healing/circuit-breakers/:interfaceId/reset", ({ services, params }) => {
    const breaker = remediation(services).breakers.find((b) => b.interfaceId === params.interfaceId);
    if (!breaker) throw new HttpError(404, "NOT_FOUND", `No circuit breaker for '${params.interfaceId}'`);
    breaker.state = "closed";
    breaker.failureCount = 0;
    return ok(breaker);
  });

  router.get("/api/norv/healing/audit", ({ services, url }) => {
    const interfaceId = url.searchParams.get("interfaceId") || undefined;
    const from = parseInstant(url.searchParams.get("from"), "from", services.clock.now());
    const records = remediation(services).audit.filter(
      (r) =>
        (interfaceId === undefined || r.interfaceId === interfaceId) &&
        (from === undefined || Date.parse(r.timestamp) >= from),
    );
    return ok(records);
  });

  router.get("/api/norv/intelligence/impact-reports", ({ services, url }) => {
    const vendor = url.searchParams.get("vendor")?.toLowerCase() || undefined;
    const severity = url.searchParams.get("severity")?.toLowerCase() || undefined;
    const state = remediation(services);
    const served = /** @type {ReturnType<typeof impactReports>} */ (
      state.impactReports ?? impactReports(services.startedAt)
    );
    const reports = served.filter(
      (r) =>
        (vendor === undefined || r.vendor.toLowerCase() === vendor) &&
        (severity === undefined || r.severity === severity),
    );
    return ok(reports);
  });

  /** @param {import("../services.mjs").BridgeServices} services @param {string} fingerprint */
  const findDeviation = (services, fingerprint) => {
    const deviation = remediation(services).deviations.find((d) => d.fingerprint === fingerprint);
    if (!deviation) throw new HttpError(404, "NOT_FOUND", `No deviation with fingerprint '${fingerprint}'`);
    return deviation;
  };

  router.post("/api/norv/deviations/:fingerprint/suppress", ({ services, params }) => {
    const deviation = findDeviation(services, params.fingerprint);
    deviation.state = "suppressed";
    return ok({ fingerprint: deviation.fingerprint, status: "Suppressed" });
  });

  router.post("/api/norv/deviations/:fingerprint/reopen", ({ services, params }) => {
    const deviation = findDeviation(services, params.fingerprint);
    deviation.state = "open";
    return ok({ fingerprint: deviation.fingerprint, status: "Detected" });
  });

  router.get("/api/norv/deviations/:fingerprint/drift", ({ services, params, url }) => {
    const deviation = findDeviation(services, params.fingerprint);
    const hours = parseNumber(url.searchParams.get("hours"), "hours", { min: 1, max: 720 }) ?? 24;
    const now = services.clock.now();
    const firstHour = Math.floor(now / HOUR_MS) * HOUR_MS - (hours - 1) * HOUR_MS;
    const iface = services.fleet.findInterface(deviation.interfaceId);
    const trend = [];
    for (let start = firstHour; start <= now; start += HOUR_MS) {
      const failed = iface ? iface.series.sum(start, start + HOUR_MS).failed : 0;
      // A share of the interface's failures carries this deviation's fingerprint.
      const count = Math.round(failed * 0.4);
      if (count > 0) trend.push({ hourStartUtc: iso(start), count });
    }
    const learnedShapes = deviation.learnedTokens.map((token, index) => ({
      token,
      lane: "value",
      messageType: deviation.messageType,
      occurrenceCount: 1200 - index * 400,
      firstSeen: iso(services.startedAt - 30 * 24 * HOUR_MS),
      lastSeen: iso(services.startedAt - (index + 1) * HOUR_MS),
    }));
    return ok({
      fieldPath: deviation.fieldPath,
      expectedPattern: deviation.expectedPattern,
      observedPattern: deviation.observedPattern,
      learnedShapes,
      trend,
      trendWindowHours: hours,
    });
  });
}

/**
 * The control route that replaces the remediation engine's lists.
 * @param {import("../router.mjs").Router} control
 */
export function registerRemediationControl(control) {
  // Tests replace the remediation engine's lists: impact reports with hostile text, an
  // empty queue, no breakers at all or an audit trail of their own.
  control.post("/__control/remediation", async ({ services, body }) => {
    const input = requireObject(await body());
    const state = remediation(services);
    /** @param {string} key */
    const list = (key) => {
      const value = input[key];
      if (value === undefined) return undefined;
      if (!Array.isArray(value) || !value.every((entry) => typeof entry === "object" && entry !== null)) {
        throw new HttpError(400, "BAD_REQUEST", `${key} must be a list of objects`);
      }
      return /** @type {any[]} */ (value);
    };
    const reports = list("impactReports");
    const queue = list("reviewQueue");
    const breakers = list("circuitBreakers");
    const audit = list("audit");
    if (reports) state.impactReports = reports;
    if (queue) state.queue = queue;
    if (breakers) state.breakers = breakers;
    if (audit) state.audit = audit;
    return ok({
      impactReports: reports?.length,
      reviewQueue: queue?.length,
      circuitBreakers: breakers?.length,
      audit: audit?.length,
    });
  });
}
