// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, sendJson, startBridge } from "../testing/bridge-process.mjs";

/** @typedef {import("../testing/bridge-process.mjs").RunningBridge} RunningBridge */

describe("seeded alert cases", () => {
  /** @type {RunningBridge} */
  let bridge;
  /** @param {string} path */
  const get = async (path) => (await fetchJson(`${bridge.baseUrl}${path}`)).data;

  before(async () => {
    bridge = await startBridge({
      env: { NORV_STANDIN_TICK_MS: "0", NORV_STANDIN_ALERTS_PER_HOUR: "0", NORV_STANDIN_ALERT_CASES: "18" },
    });
  });
  after(() => bridge.stop());

  it("cover every detector kind and class, with their feed alerts", async () => {
    const { items, total } = await get("/api/norv/alerts/workbench");
    assert.equal(total, 18);
    assert.equal(new Set(items.map((/** @type {any} */ c) => c.alertKind)).size, 9);
    assert.equal(new Set(items.map((/** @type {any} */ c) => c.alertClass)).size, 7);
    const occurrences = items.reduce((/** @type {number} */ n, /** @type {any} */ c) => n + c.occurrenceCount, 0);
    assert.equal((await get("/api/norv/alerts")).length, occurrences);
    const gap = items.find((/** @type {any} */ c) => c.alertKind === "mpi-unreachable");
    assert.match(gap.title, /: MPI \S+ unreachable$/);
  });

  it("classify occurrences, keep no evidence for some, and give findings expected values and subjects", async () => {
    const drift = await get("/api/norv/alerts/case-seed-00003");
    assert.deepEqual(drift.findings[0].subject, { label: "Potassium", code: "2823-3", codingSystem: "LOINC" });
    assert.equal(drift.findings[0].expected, "mmol/L");
    const identity = await get("/api/norv/alerts/case-seed-00007");
    assert.equal(identity.latestOccurrence.dataClassification, "Identified");
    const evidence = await get(`/api/norv/alert-occurrences/${identity.latestOccurrence.id}/evidence`);
    assert.equal(evidence.isMasked, true);
    const classes = new Set();
    for (const id of ["case-seed-00000", "case-seed-00001"])
      classes.add((await get(`/api/norv/alerts/${id}`)).latestOccurrence.dataClassification);
    assert.deepEqual([...classes].sort(), ["Deidentified", "Synthetic"]);
    const older = (await get("/api/norv/alerts/case-seed-00005/occurrences")).filter(
      (/** @type {any} */ o) => !o.evidenceAvailable,
    );
    assert.ok(older.length > 0);
  });

  it("give every occurrence of a case the message set through the control endpoint", async () => {
    const path = "/__control/alert-cases/case-seed-00005/evidence";
    const before = await get("/api/norv/alerts/case-seed-00005/occurrences");
    assert.ok(
      before.some((/** @type {any} */ o) => !o.evidenceAvailable),
      "an older occurrence kept no message",
    );
    const message = [
      "MSH|^~\\&|LAB|UH|||20240101||ORU^R01|C1|P|2.5.1",
      `OBX|1|TX|NOTE||${"x".repeat(300)}`,
      "NTE|1|L|Short note|RE",
    ].join("\r");
    const set = await sendJson(`${bridge.baseUrl}${path}`, { message });
    assert.equal(set.status, 200);
    const occurrences = await get("/api/norv/alerts/case-seed-00005/occurrences");
    assert.equal(occurrences.length, before.length);
    for (const occurrence of occurrences) {
      assert.equal(occurrence.evidenceAvailable, true);
      const evidence = await get(`/api/norv/alert-occurrences/${occurrence.id}/evidence`);
      assert.equal(evidence.content, message);
    }
    const refusals = [
      { path, body: {}, status: 400 },
      { path, body: { message: 7 }, status: 400 },
      { path: "/__control/alert-cases/case-nowhere/evidence", body: { message }, status: 404 },
    ];
    for (const refusal of refusals) {
      const response = await sendJson(`${bridge.baseUrl}${refusal.path}`, refusal.body);
      assert.equal(response.status, refusal.status, JSON.stringify(refusal.body));
    }
  });

  it("let the version-conflict fault change the last bulk target first", async () => {
    const a = (await get("/api/norv/alerts/case-seed-00010")).alert;
    const b = (await get("/api/norv/alerts/case-seed-00011")).alert;
    await sendJson(`${bridge.baseUrl}/__control/faults`, { kind: "version-conflict", path: "/api/norv/alerts/bulk" });
    const targets = [a, b].map((c) => ({ id: c.id, expectedVersion: c.version }));
    const refused = await sendJson(`${bridge.baseUrl}/api/norv/alerts/bulk`, { action: "acknowledge", targets });
    assert.equal(refused.status, 409);
    assert.equal((await get("/api/norv/alerts/case-seed-00010")).alert.version, a.version);
    assert.notEqual((await get("/api/norv/alerts/case-seed-00011")).alert.version, b.version);
  });

  it("refuse a silence window that has already ended", async () => {
    const response = await sendJson(`${bridge.baseUrl}/api/norv/silences`, {
      name: "past",
      startUtc: "2020-01-01T00:00:00Z",
      endUtc: "2020-01-01T01:00:00Z",
    });
    assert.equal(response.status, 400);
  });
});
