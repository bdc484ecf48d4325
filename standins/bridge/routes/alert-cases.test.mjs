// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, sendJson, startBridge } from "../testing/bridge-process.mjs";

/** @typedef {import("../testing/bridge-process.mjs").RunningBridge} RunningBridge */

describe("alert cases", () => {
  /** @type {RunningBridge} */
  let bridge;
  /** @param {string} path */
  const get = async (path) => (await fetchJson(`${bridge.baseUrl}${path}`)).data;
  /** @param {string} path @param {unknown} body */
  const post = async (path, body) => {
    const response = await sendJson(`${bridge.baseUrl}${path}`, body);
    return { status: response.status, body: /** @type {any} */ (await response.json()) };
  };

  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0" } });
  });
  after(() => bridge.stop());

  it("groups the alert feed into cases and filters the workbench", async () => {
    const all = await get("/api/norv/alerts/workbench");
    assert.ok(all.total > 0 && all.items.length === Math.min(all.total, 100));
    const feed = await get("/api/norv/alerts");
    const occurrences = all.items.reduce((/** @type {number} */ n, /** @type {any} */ c) => n + c.occurrenceCount, 0);
    assert.ok(occurrences <= feed.length);

    const cases = [
      { query: "?limit=2", check: (/** @type {any} */ d) => assert.equal(d.items.length, 2) },
      {
        query: "?interfaceId=cerner-lab",
        check: (/** @type {any} */ d) =>
          assert.ok(d.items.length > 0 && d.items.every((/** @type {any} */ c) => c.interfaceId === "cerner-lab")),
      },
      {
        query: "?interfaceIdPrefix=epic-",
        check: (/** @type {any} */ d) =>
          assert.ok(d.items.length > 0 && d.items.every((/** @type {any} */ c) => c.interfaceId.startsWith("epic-"))),
      },
      {
        query: `?status=${encodeURIComponent("Open,Investigating")}`,
        check: (/** @type {any} */ d) => assert.equal(d.total, all.total),
      },
      { query: "?status=Resolved", check: (/** @type {any} */ d) => assert.equal(d.total, 0) },
      {
        query: "?search=RXE.2",
        check: (/** @type {any} */ d) =>
          assert.ok(d.items.length > 0 && d.items.every((/** @type {any} */ c) => c.title.includes("RXE.2"))),
      },
    ];
    for (const testCase of cases) testCase.check(await get(`/api/norv/alerts/workbench${testCase.query}`));
  });

  it("versions every write and refuses a stale expectedVersion", async () => {
    const [first] = (await get("/api/norv/alerts/workbench?limit=1")).items;
    const path = `/api/norv/alerts/${encodeURIComponent(first.id)}`;
    const detail = await get(path);
    assert.equal(detail.alert.id, first.id);
    assert.ok(detail.findings.length > 0);

    const acknowledged = await post(`${path}/acknowledge`, { expectedVersion: first.version });
    assert.equal(acknowledged.status, 200);
    assert.ok(acknowledged.body.data.acknowledgedAt);
    assert.equal(acknowledged.body.data.version, first.version + 1);

    const stale = await post(`${path}/status`, { status: "Investigating", expectedVersion: first.version });
    assert.equal(stale.status, 409);
    assert.equal(stale.body.error.code, "VERSION_CONFLICT");

    let version = acknowledged.body.data.version;
    const steps = [
      { action: "assign", body: { userId: "user-pshah", displayName: "Priya Shah", email: "p.shah@example.org" } },
      { action: "notes", body: { body: "Sender confirmed a catalog outage." } },
      { action: "status", body: { status: "Investigating" } },
      { action: "assign", body: {} },
      { action: "resolve", body: { resolutionCode: "Other", note: "Fixed at the sender" } },
    ];
    for (const step of steps) {
      const result = await post(`${path}/${step.action}`, { ...step.body, expectedVersion: version });
      assert.equal(result.status, 200, `${step.action}: ${JSON.stringify(result.body)}`);
      version += 1;
    }
    const after = await get(path);
    assert.deepEqual([after.alert.status, after.alert.assignee, after.alert.version], ["Resolved", null, version]);
    const kinds = (await get(`${path}/activity`)).map((/** @type {any} */ a) => a.kind);
    assert.deepEqual(kinds, ["resolved", "unassigned", "status-changed", "note-added", "assigned", "acknowledged"]);
  });

  it("serves masked evidence with the failing fields marked, and reveals it only at the current version", async () => {
    const items = (await get("/api/norv/alerts/workbench?search=RXE.2")).items;
    assert.ok(items.length > 0, "the seeded fleet has a pharmacy case");
    const alertCase = items[0];
    const occurrences = await get(`/api/norv/alerts/${encodeURIComponent(alertCase.id)}/occurrences`);
    const occurrence = occurrences.find((/** @type {any} */ o) => o.evidenceAvailable);
    const evidencePath = `/api/norv/alert-occurrences/${encodeURIComponent(occurrence.id)}/evidence`;
    const masked = await get(evidencePath);
    assert.equal(masked.format, "hl7-v2");
    assert.equal(masked.isMasked, true);
    assert.match(masked.content, /\rPID\|1\|\|\*\*\*\|\|\*\*\*\|/);
    for (const mark of masked.highlights) {
      const before = masked.content.slice(0, mark.start);
      assert.match(before, /\|$/, "a mark starts right after a field separator");
    }
    const stale = await post(`${evidencePath}/reveal`, { expectedVersion: alertCase.version - 1 });
    assert.equal(stale.status, 409);
    const revealed = await post(`${evidencePath}/reveal`, { expectedVersion: alertCase.version });
    assert.equal(revealed.body.data.isMasked, false);
    assert.doesNotMatch(revealed.body.data.content, /\*\*\*/);
  });

  it("acknowledges in bulk all or nothing", async () => {
    const items = (await get("/api/norv/alerts/workbench?acknowledged=false&limit=2")).items;
    assert.equal(items.length, 2);
    const targets = items.map((/** @type {any} */ c) => ({ id: c.id, expectedVersion: c.version }));
    const stale = await post("/api/norv/alerts/bulk", {
      action: "acknowledge",
      targets: [targets[0], { ...targets[1], expectedVersion: -1 }],
    });
    assert.equal(stale.status, 409);
    assert.equal((await get(`/api/norv/alerts/${encodeURIComponent(targets[0].id)}`)).alert.acknowledgedAt, null);
    const done = await post("/api/norv/alerts/bulk", { action: "acknowledge", targets });
    assert.equal(done.body.data.length, 2);
    assert.ok(done.body.data.every((/** @type {any} */ c) => c.acknowledgedAt));
  });

  it("keeps saved views in nested form and lists the workspace's members", async () => {
    const base = "/api/norv/workspaces/local/alert-views";
    const created = await post(base, {
      name: "Pharmacy triage",
      visibility: "Shared",
      status: "Open,Investigating",
      interfaceIdPrefix: "epic-",
      acknowledged: false,
      limit: 50,
    });
    assert.equal(created.status, 201);
    assert.deepEqual(created.body.data.query, {
      interfaceIdPrefix: "epic-",
      statuses: ["Open", "Investigating"],
      acknowledged: false,
      limit: 50,
    });
    const id = created.body.data.id;
    const updated = await sendJson(
      `${bridge.baseUrl}${base}/${id}`,
      { name: "Pharmacy", visibility: "Private" },
      "PUT",
    );
    assert.deepEqual(/** @type {any} */ (await updated.json()).data, {
      id,
      name: "Pharmacy",
      visibility: "Private",
      query: {},
    });
    assert.equal((await get(base)).length, 1);
    assert.equal((await fetch(`${bridge.baseUrl}${base}/${id}`, { method: "DELETE" })).status, 204);
    assert.equal((await get(base)).length, 0);
    const members = await get("/api/norv/workspaces/local/members");
    assert.ok(members.length > 0 && members.every((/** @type {any} */ m) => m.userId && m.displayName && m.email));
    assert.equal((await fetch(`${bridge.baseUrl}/api/norv/workspaces/elsewhere/members`)).status, 404);
  });
});
