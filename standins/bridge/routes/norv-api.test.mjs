// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, sendJson, startBridge } from "../testing/bridge-process.mjs";

/** @typedef {import("../testing/bridge-process.mjs").RunningBridge} RunningBridge */

/**
 * The page accepts an answer only as { success: boolean, data?, error? } with an
 * error that is absent or an object with a text message; a null error is malformed.
 * @param {any} body
 */
function assertEnvelope(body) {
  assert.equal(typeof body, "object");
  assert.equal(typeof body.success, "boolean");
  if ("error" in body) {
    assert.notEqual(body.error, null, "error must be absent rather than null");
    assert.equal(typeof body.error.message, "string");
  }
}

const isInt32 = (/** @type {unknown} */ v) => Number.isInteger(v) && Math.abs(/** @type {number} */ (v)) < 2 ** 31;
const isText = (/** @type {unknown} */ v) => typeof v === "string";
const isOptionalText = (/** @type {unknown} */ v) => v === undefined || v === null || typeof v === "string";

/**
 * The tray's monitor rejects the whole alert list when one alert breaks these rules.
 * @param {any} alert
 */
function assertNorvAlert(alert) {
  for (const key of ["id", "timestamp", "filePath", "severity", "summary"]) assert.ok(isText(alert[key]), key);
  assert.ok(isInt32(alert.errorCount) && isInt32(alert.warningCount));
  assert.ok(isOptionalText(alert.messageType) && isOptionalText(alert.sendingApplication));
  assert.ok(Array.isArray(alert.details) && alert.details.every(isText));
  assert.equal(typeof alert.acknowledged, "boolean");
}

/** @param {any} status */
function assertNorvStatus(status) {
  assert.ok(isText(status.overallStatus));
  for (const key of ["activeInterfaces", "stoppedInterfaces", "recentAlerts"]) assert.ok(isInt32(status[key]), key);
  for (const key of ["totalMessagesProcessed", "totalErrors"]) assert.ok(Number.isSafeInteger(status[key]), key);
  assert.ok(Number.isFinite(status.errorRate));
  assert.ok(isOptionalText(status.lastMessageAt));
}

/**
 * Every read the page makes, with a check of the members its screens read.
 * @type {Array<{ path: string, check: (data: any) => void }>}
 */
const READS = [
  { path: "/api/norv/status", check: assertNorvStatus },
  { path: "/api/norv/alerts?sinceHours=24", check: (d) => d.forEach(assertNorvAlert) },
  {
    path: "/api/norv/alerts?severity=critical&sinceHours=24",
    check: (d) => assert.ok(d.every((/** @type {any} */ a) => a.severity === "critical")),
  },
  {
    path: "/api/norv/interfaces",
    check: (d) => {
      assert.equal(d.length, 12);
      for (const i of d) {
        assert.ok(["active", "degraded", "stopped"].includes(i.status));
        assert.ok(Number.isInteger(i.metrics.totalMessagesProcessed));
        assert.ok(Number.isFinite(i.metrics.errorRate));
      }
      assert.ok(d.some((/** @type {any} */ i) => i.status === "stopped"));
    },
  },
  {
    path: "/api/norv/dashboard?since=6h",
    check: (d) => {
      assert.ok(Number.isFinite(d.summary.avgProcessingMs));
      assert.equal(d.throughputSeries.dataPoints.length, d.errorSeries.dataPoints.length);
      assert.ok(
        d.throughputSeries.dataPoints.every((/** @type {any} */ p) => isText(p.bucket) && Number.isFinite(p.value)),
      );
    },
  },
  ...["adt", "labs", "pharmacy", "fleet", "errors"].map((template) => ({
    path: `/api/norv/analytics/dashboards/${template}?since=${encodeURIComponent(new Date(Date.now() - 86_400_000).toISOString())}`,
    check: (/** @type {any} */ d) => {
      assert.ok(d.summary.rows.length > 0);
      assert.ok(d.summary.rows.every((/** @type {any} */ r) => Number.isInteger(r.messagesTotal)));
      assert.ok(Array.isArray(d.topFailing.items));
      assert.ok(d.latencySeries.dataPoints.length > 0);
    },
  })),
  {
    path: "/api/norv/analytics/timeseries?interfaceId=cerner-lab&granularity=1h&metric=messages_passed",
    check: (d) => assert.equal(d.dataPoints.length, 25),
  },
  { path: "/api/norv/healing/queue", check: (d) => assert.ok(d.every((/** @type {any} */ r) => isText(r.ruleId))) },
  {
    path: "/api/norv/healing/circuit-breakers",
    check: (d) => assert.ok(d.some((/** @type {any} */ b) => b.state === "open")),
  },
  { path: "/api/norv/healing/audit?interfaceId=cerner-lab", check: (d) => assert.equal(d.length, 1) },
  { path: "/api/norv/intelligence/impact-reports?severity=high", check: (d) => assert.equal(d.length, 1) },
  {
    path: "/api/norv/deviations/fp-obx6-units/drift?hours=12",
    check: (d) => {
      assert.equal(d.fieldPath, "OBX.6");
      assert.equal(d.trendWindowHours, 12);
      assert.ok(d.learnedShapes.every((/** @type {any} */ s) => s.lane === "value"));
    },
  },
  {
    path: "/api/norv/silences",
    check: (d) => assert.ok(d.every((/** @type {any} */ s) => typeof s.isActive === "boolean")),
  },
  {
    path: "/api/norv/traces?patient_id=100234",
    check: (d) => {
      assert.equal(d.patientId, "100234");
      assert.ok(d.events.length > 1 && d.gaps.length > 0 && d.totalSpanMs > 0);
    },
  },
  { path: "/api/norv/traces?account_number=ACC-002", check: (d) => assert.equal(d.patientId, "100871") },
  { path: "/api/norv/traces?patient_id=999999", check: (d) => assert.deepEqual(d.events, []) },
  {
    path: "/api/norv/sources",
    check: (d) => {
      assert.ok(
        d.some((/** @type {any} */ s) => s.interfaceId === undefined),
        "one source is joined to no interface",
      );
      assert.ok(d.some((/** @type {any} */ s) => s.interfaceIdIsPrefix));
    },
  },
  { path: "/api/norv/sources/config", check: (d) => assert.ok(d.every((/** @type {any} */ c) => isText(c.name))) },
  {
    path: "/api/norv/commissions/drift",
    check: (d) =>
      assert.deepEqual(
        d.map((/** @type {any} */ c) => c.lastRun?.outcome),
        ["Swept", "Blocked", undefined],
      ),
  },
  {
    path: "/api/norv/partners",
    check: (d) => assert.ok(d.every((/** @type {any} */ p) => Number.isFinite(p.errorRate))),
  },
  {
    path: "/api/norv/partners/partner-epic/metrics",
    check: (d) => assert.equal(d.totalMessages, d.totalErrors + d.totalSuccesses),
  },
  {
    path: "/api/norv/partners/partner-meditech/scorecard",
    check: (d) => assert.equal(d.interfaces[0].slaCompliant, null),
  },
  { path: "/api/norv/network/groups", check: (d) => assert.equal(d.isSingleTenant, false) },
  { path: "/api/norv/network/allowlisted-leaves", check: (d) => assert.ok(d.includes("PID.8")) },
  {
    path: "/api/norv/network/throughput?since=30d&group=main-campus",
    check: (d) => {
      assert.equal(d.window.granularity, "Day");
      assert.ok(d.interfaces.every((/** @type {any} */ i) => i.group === "main-campus"));
      assert.ok(d.provenance.length > 0);
    },
  },
  { path: "/api/norv/network/alerts?since=24h", check: (d) => assert.ok(Array.isArray(d.interfaces)) },
  {
    path: "/api/norv/network/diurnal?interfaceId=epic-adt&since=7d",
    check: (d) => assert.equal(d.interfaces[0].cells.length, 24),
  },
  {
    path: "/api/norv/network/message-mix?interfaceId=cerner-lab",
    check: (d) =>
      assert.deepEqual(
        d.interfaces[0].entries.map((/** @type {any} */ e) => e.messageType),
        ["ORU^R01", "ORM^O01"],
      ),
  },
  {
    path: `/api/norv/network/drift?interfaceId=epic-adt&messageType=${encodeURIComponent("ADT^A08")}&since=7d&includeValueLane=true`,
    check: (d) => assert.ok(Number.isInteger(d.newPatternCount) && Array.isArray(d.mutedLeaves)),
  },
  {
    path: `/api/norv/network/code-distribution?interfaceId=epic-adt&messageType=${encodeURIComponent("ADT^A01")}&fieldPath=PID.8&topN=2`,
    check: (d) => assert.equal(d.entries.length, 2),
  },
  { path: "/api/ai/health", check: (d) => assert.equal(d.status, "ok") },
];

/** Requests the Bridge refuses, each with the status and error code it answers. */
const REFUSALS = [
  { method: "GET", path: "/api/norv/nothing-here", status: 404, code: "NOT_FOUND" },
  { method: "DELETE", path: "/api/norv/status", status: 405, code: "METHOD_NOT_ALLOWED" },
  { method: "GET", path: "/api/norv/analytics/dashboards/unknown", status: 404, code: "NOT_FOUND" },
  { method: "GET", path: "/api/norv/analytics/timeseries?granularity=2m", status: 400, code: "BAD_REQUEST" },
  { method: "GET", path: "/api/norv/analytics/timeseries?since=30d&granularity=1m", status: 400, code: "BAD_REQUEST" },
  { method: "GET", path: "/api/norv/alerts?sinceHours=soon", status: 400, code: "BAD_REQUEST" },
  { method: "GET", path: "/api/norv/traces", status: 400, code: "BAD_REQUEST" },
  { method: "GET", path: "/api/norv/network/drift?interfaceId=epic-adt", status: 400, code: "BAD_REQUEST" },
  { method: "GET", path: "/api/norv/partners/nobody/metrics", status: 404, code: "NOT_FOUND" },
  { method: "GET", path: "/api/norv/silences/%E0%A4%A", status: 400, code: "BAD_REQUEST" },
  { method: "POST", path: "/api/norv/deviations/fp-unknown/suppress", body: {}, status: 404, code: "NOT_FOUND" },
  {
    method: "POST",
    path: "/api/norv/triage",
    body: { messageContent: " ", validationErrors: [] },
    status: 400,
    code: "BAD_REQUEST",
  },
  { method: "POST", path: "/api/norv/silences", raw: "{not json", status: 400, code: "INVALID_JSON" },
];

describe("the page's monitoring API", () => {
  /** @type {RunningBridge} */
  let bridge;
  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0" } });
  });
  after(() => bridge.stop());

  it("answers every read in the envelope with the members the screens use", async () => {
    for (const read of READS) {
      const response = await fetch(`${bridge.baseUrl}${read.path}`);
      const body = /** @type {any} */ (await response.json());
      assert.equal(response.status, 200, `${read.path}: ${JSON.stringify(body)}`);
      assertEnvelope(body);
      assert.equal(body.success, true, read.path);
      assert.equal("error" in body, false, read.path);
      read.check(body.data);
    }
  });

  it("refuses bad requests with a failed envelope and a code", async () => {
    for (const refusal of REFUSALS) {
      const response = await fetch(`${bridge.baseUrl}${refusal.path}`, {
        method: refusal.method,
        headers: { "Content-Type": "application/json" },
        body: refusal.raw ?? (refusal.body ? JSON.stringify(refusal.body) : undefined),
      });
      const body = /** @type {any} */ (await response.json());
      assert.equal(response.status, refusal.status, `${refusal.method} ${refusal.path}`);
      assertEnvelope(body);
      assert.equal(body.success, false);
      assert.equal(body.error.code, refusal.code, `${refusal.method} ${refusal.path}`);
    }
  });

  it("keeps the status summary consistent with the alert list", async () => {
    const status = (await fetchJson(`${bridge.baseUrl}/api/norv/status`)).data;
    const alerts = (await fetchJson(`${bridge.baseUrl}/api/norv/alerts?sinceHours=24`)).data;
    assert.equal(status.recentAlerts, alerts.filter((/** @type {any} */ a) => !a.acknowledged).length);
    const interfaces = (await fetchJson(`${bridge.baseUrl}/api/norv/interfaces`)).data;
    assert.equal(status.activeInterfaces, interfaces.filter((/** @type {any} */ i) => i.status !== "stopped").length);

    const pinned = await sendJson(`${bridge.baseUrl}/__control/overall-status`, { overallStatus: "critical" });
    assert.equal(/** @type {any} */ (await pinned.json()).data.overallStatus, "critical");
    await sendJson(`${bridge.baseUrl}/__control/overall-status`, { overallStatus: null });
  });

  it("creates, lists and deletes silence windows by their URL-encoded names", async () => {
    const base = `${bridge.baseUrl}/api/norv/silences`;
    const name = "Night shift / upgrade";
    const start = new Date(Date.now() - 60_000).toISOString();
    const end = new Date(Date.now() + 3_600_000).toISOString();
    const created = await sendJson(base, { name, startUtc: start, endUtc: end });
    assert.equal(created.status, 201);
    assert.equal(/** @type {any} */ (await created.json()).data.isActive, true);
    assert.equal((await sendJson(base, { name, startUtc: start, endUtc: end })).status, 409);
    assert.equal((await sendJson(base, { name: "Backwards", startUtc: end, endUtc: start })).status, 400);

    const listed = (await fetchJson(base)).data;
    assert.deepEqual(
      listed.find((/** @type {any} */ s) => s.name === name),
      { name, startUtc: start, endUtc: end, isActive: true },
      "a window without a reason carries none",
    );
    const removed = await fetch(`${base}/${encodeURIComponent(name)}`, { method: "DELETE" });
    assert.equal(removed.status, 204);
    assert.equal((await fetch(`${base}/${encodeURIComponent(name)}`, { method: "DELETE" })).status, 404);
  });

  it("moves a decided rule from the review queue to the audit trail, recording who decided", async () => {
    const queue = () => fetchJson(`${bridge.baseUrl}/api/norv/healing/queue`);
    const before = (await queue()).data.length;
    const missingReason = await sendJson(`${bridge.baseUrl}/api/norv/healing/rules/rule-202/reject`, {
      rejectedBy: "a@b",
    });
    assert.equal(missingReason.status, 400);

    const approved = await sendJson(`${bridge.baseUrl}/api/norv/healing/rules/rule-201/approve`, {
      approvedBy: "local-operator",
    });
    assert.equal(approved.status, 200);
    assert.equal((await queue()).data.length, before - 1);
    const audit = (await fetchJson(`${bridge.baseUrl}/api/norv/healing/audit`)).data;
    assert.deepEqual([audit[0].action, audit[0].ruleId, audit[0].actor], ["Approved", "rule-201", "local-operator"]);
    const again = await sendJson(`${bridge.baseUrl}/api/norv/healing/rules/rule-201/approve`, { approvedBy: "x" });
    assert.equal(again.status, 404);
  });

  it("replaces the remediation lists through the control endpoint", async () => {
    const report = { id: "impact-x", vendor: "Acme, <b>Labs</b>", severity: "high", changes: [] };
    const set = await sendJson(`${bridge.baseUrl}/__control/remediation`, { impactReports: [report] });
    assert.equal(set.status, 200);
    const reports = (await fetchJson(`${bridge.baseUrl}/api/norv/intelligence/impact-reports`)).data;
    assert.deepEqual(reports, [report]);
    const refused = await sendJson(`${bridge.baseUrl}/__control/remediation`, { reviewQueue: "none" });
    assert.equal(refused.status, 400);
    await sendJson(`${bridge.baseUrl}/__control/remediation`, { impactReports: [] });

    const kept = (await fetchJson(`${bridge.baseUrl}/api/norv/healing/audit`)).data;
    const record = {
      id: "audit-x",
      timestamp: new Date().toISOString(),
      action: "Approved",
      ruleId: "rule-x",
      actor: "a",
    };
    await sendJson(`${bridge.baseUrl}/__control/remediation`, { audit: [record] });
    assert.deepEqual((await fetchJson(`${bridge.baseUrl}/api/norv/healing/audit`)).data, [record]);
    await sendJson(`${bridge.baseUrl}/__control/remediation`, { audit: kept });
  });

  it("resets a circuit breaker and answers the breaker after the reset", async () => {
    const response = await sendJson(`${bridge.baseUrl}/api/norv/healing/circuit-breakers/epic-pharmacy/reset`, {});
    const breaker = /** @type {any} */ (await response.json()).data;
    assert.deepEqual([breaker.interfaceId, breaker.state, breaker.failureCount], ["epic-pharmacy", "closed", 0]);
  });

  it("validates a source's monitoring configuration before saving it", async () => {
    const url = `${bridge.baseUrl}/api/norv/sources/${encodeURIComponent("cerner-lab-source")}/config`;
    const base = {
      validationMode: null,
      profile: "cerner",
      alertOnWarnings: null,
      silenceThreshold: "15m",
      expectFirstMessageWithin: null,
      quietHours: "22:00-06:00",
      trackOrderLinkage: null,
      verifyIdentity: null,
      mpiEndpoint: null,
      mpiTimeout: null,
    };
    const cases = [
      { change: { verifyIdentity: true }, status: 400 },
      { change: { verifyIdentity: true, mpiEndpoint: "127.0.0.1:2100", mpiTimeout: "3s" }, status: 200 },
      { change: { validationMode: "lenient" }, status: 400 },
      { change: { silenceThreshold: "a while" }, status: 400 },
      { change: { quietHours: "25:00-06:00" }, status: 400 },
      { change: { validationMode: "strict", alertOnWarnings: true }, status: 200 },
    ];
    for (const testCase of cases) {
      const response = await sendJson(url, { ...base, ...testCase.change }, "PUT");
      assert.equal(response.status, testCase.status, JSON.stringify(testCase.change));
    }
    const configs = (await fetchJson(`${bridge.baseUrl}/api/norv/sources/config`)).data;
    const saved = configs.find((/** @type {any} */ c) => c.name === "cerner-lab-source");
    assert.deepEqual([saved.validationMode, saved.alertOnWarnings, saved.verifyIdentity], ["strict", true, null]);
    assert.equal(
      (await fetchJson(`${bridge.baseUrl}/api/norv/sources/reload`, { method: "POST" })).data.count,
      configs.length,
    );
  });

  it("triages procedurally, with the evidence share as confidence and the observed field values", async () => {
    const message =
      "MSH|^~\\&|EPICRX|UH|PHARMACY|UH|20260630101500||RDE^O11|MSG1|P|2.5.1\rPID|1||100234\rRXE|1^BID||ten";
    const findings = [
      { location: "RXE.2", severity: "Error", message: "Give Code is empty", ruleId: "HL7-RXE-002" },
      { location: "RXE.2", severity: "Error", message: "Give Code is empty", ruleId: "HL7-RXE-002" },
      { location: "RXE.3", severity: "Error", message: "Give Amount must be numeric", ruleId: "HL7-RXE-003" },
      { location: "MSH.9", severity: "Info", message: "Trigger noted", ruleId: "INFO-1" },
      { location: "PV1.3", severity: "Warning", message: "No PV1", ruleId: "HL7-PV1-003" },
    ];
    const result = (
      await fetchJson(`${bridge.baseUrl}/api/norv/triage`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ messageContent: message, validationErrors: findings, interfaceId: "epic-pharmacy" }),
      })
    ).data;
    assert.equal(result.confidence, 0.25);
    assert.equal(result.aiEnriched, false);
    assert.match(result.rootCause, /^RXE\.2 fails rule HL7-RXE-002/);
    const formats = Object.fromEntries(
      result.transformationSuggestions.map((/** @type {any} */ s) => [s.sourceField, s.sourceFormat]),
    );
    assert.deepEqual(formats, {
      "RXE.2": "(empty)",
      "RXE.3": "ten",
      "MSH.9": "RDE^O11",
      "PV1.3": "not an HL7 v2 field",
    });
  });

  it("exports the analytics query as CSV, one line per bucket", async () => {
    const query = "interfaceId=epic-adt&granularity=1h&metric=messages_total";
    const response = await fetch(`${bridge.baseUrl}/api/norv/analytics/export/csv?${query}`);
    assert.match(response.headers.get("content-type") ?? "", /^text\/csv/);
    const lines = (await response.text()).trimEnd().split("\r\n");
    const series = (await fetchJson(`${bridge.baseUrl}/api/norv/analytics/timeseries?${query}`)).data;
    assert.equal(lines[0], "bucket,interfaceId,metric,value");
    assert.equal(lines.length, series.dataPoints.length + 1);
    assert.equal(lines[1], `${series.dataPoints[0].bucket},epic-adt,messages_total,${series.dataPoints[0].value}`);
  });
});

describe("the summary forms and faults", () => {
  it("answers the status and alerts as bare records under bare-summary", async () => {
    const bridge = await startBridge({ env: { NORV_STANDIN_SCENARIO: "bare-summary", NORV_STANDIN_TICK_MS: "0" } });
    try {
      assertNorvStatus(await fetchJson(`${bridge.baseUrl}/api/norv/status`));
      const alerts = await fetchJson(`${bridge.baseUrl}/api/norv/alerts?sinceHours=1`);
      assert.ok(Array.isArray(alerts));
      alerts.forEach(assertNorvAlert);
      assertEnvelope(await fetchJson(`${bridge.baseUrl}/api/norv/interfaces`));
    } finally {
      await bridge.stop();
    }
  });

  it("raises a flood of alerts at once and keeps every one of them in the hour", async () => {
    const bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0" } });
    try {
      const before = (await fetchJson(`${bridge.baseUrl}/api/norv/alerts?sinceHours=1`)).data.length;
      const raised = await sendJson(`${bridge.baseUrl}/__control/alerts`, { count: 5000, severity: "critical" });
      assert.equal(raised.status, 201);
      const newest = /** @type {any} */ (await raised.json()).data;
      const alerts = (await fetchJson(`${bridge.baseUrl}/api/norv/alerts?sinceHours=1`)).data;
      assert.equal(alerts.length, before + 5000);
      assert.equal(alerts[0].id, newest.id);
      for (const count of [0, 50001, 1.5, "9"]) {
        const refused = await sendJson(`${bridge.baseUrl}/__control/alerts`, { count });
        assert.equal(refused.status, 400, String(count));
      }
    } finally {
      await bridge.stop();
    }
  });

  it("renames interfaces and partners, and raises alerts of megabytes, through the control surface", async () => {
    const bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0" } });
    try {
      const url = (/** @type {string} */ path) => `${bridge.baseUrl}${path}`;
      const interfaceId = (await fetchJson(url("/api/norv/interfaces"))).data[0].id;
      const partnerId = (await fetchJson(url("/api/norv/partners"))).data[0].id;
      const name = `a${"\u0301".repeat(65536)}`;
      const renamed = await sendJson(url("/__control/names"), {
        interfaces: { [interfaceId]: name },
        partners: { [partnerId]: name },
      });
      assert.equal(renamed.status, 200);
      const record = (await fetchJson(url("/api/norv/interfaces"))).data.find(
        (/** @type {any} */ i) => i.id === interfaceId,
      );
      assert.equal(record.name, name);
      assert.equal((await fetchJson(url("/api/norv/partners"))).data[0].name, name);
      assert.equal((await fetchJson(url(`/api/norv/partners/${partnerId}/scorecard`))).data.partnerName, name);

      // Three bytes a character: past the API's body limit, within the control surface's.
      const summary = "\u200b".repeat(1024 * 1024);
      const raised = await sendJson(url("/__control/alerts"), { interfaceId, summary });
      assert.equal(raised.status, 201);
      const alert = /** @type {any} */ (await raised.json()).data;
      assert.equal(alert.summary, summary);
      assert.equal(alert.interfaceName, name);

      for (const body of [
        { partners: { "partner-nowhere": "x" } },
        { interfaces: { "iface-nowhere": "x" } },
        { partners: { [partnerId]: 7 } },
        { interfaces: ["x"] },
      ]) {
        const refused = await sendJson(url("/__control/names"), body);
        assert.ok([400, 404].includes(refused.status), JSON.stringify(body));
      }
    } finally {
      await bridge.stop();
    }
  });

  it("raises an alert with raw members written as given, in either answer form", async () => {
    const bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0", NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
    try {
      const url = (/** @type {string} */ path) => `${bridge.baseUrl}${path}`;
      const raised = await sendJson(url("/__control/alerts"), { summary: "raw", rawMembers: '"score":1e400' });
      assert.equal(raised.status, 201);
      const text = await (await fetch(url("/api/norv/alerts?sinceHours=1"))).text();
      assert.match(text, /^\{"success":true,"data":\[\{"score":1e400,"id":"[^"]+"/);
      assert.equal(JSON.parse(text).data[0].score, Infinity);
      assert.equal(JSON.parse(text).data[0].summary, "raw");

      await sendJson(url("/__control/scenario"), { name: "bare-summary" });
      assert.match(await (await fetch(url("/api/norv/alerts?sinceHours=1"))).text(), /^\[\{"score":1e400,/);

      const refused = await sendJson(url("/__control/alerts"), { rawMembers: '"score":' });
      assert.equal(refused.status, 400);
    } finally {
      await bridge.stop();
    }
  });

  it("cuts a download part way under cut-streams", async () => {
    const bridge = await startBridge({ env: { NORV_STANDIN_SCENARIO: "cut-streams", NORV_STANDIN_TICK_MS: "0" } });
    try {
      const response = await fetch(`${bridge.baseUrl}/api/norv/analytics/export/csv?granularity=1h`);
      assert.equal(response.status, 200);
      await assert.rejects(response.text());
    } finally {
      await bridge.stop();
    }
  });

  it("repeats the same fleet for the same seed and a different one for another", async () => {
    /** @param {string} seed */
    const alertsFor = async (seed) => {
      const bridge = await startBridge({ env: { NORV_STANDIN_SEED: seed, NORV_STANDIN_TICK_MS: "0" } });
      try {
        const alerts = (await fetchJson(`${bridge.baseUrl}/api/norv/alerts`)).data;
        return alerts.map((/** @type {any} */ a) => `${a.id} ${a.severity} ${a.interfaceId} ${a.summary}`);
      } finally {
        await bridge.stop();
      }
    };
    const [first, second, other] = await Promise.all([alertsFor("11"), alertsFor("11"), alertsFor("12")]);
    assert.ok(first.length > 0);
    assert.deepEqual(first, second);
    assert.notDeepEqual(first, other);
  });
});
