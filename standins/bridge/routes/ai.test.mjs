// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, readNdjson, sendJson, startBridge } from "../testing/bridge-process.mjs";

/** @typedef {import("../testing/bridge-process.mjs").RunningBridge} RunningBridge */

const ARTIFACT_ID = /^sha256:[0-9a-f]{64}$/;
const KEBAB = /^[a-z][a-z0-9-]{0,63}$/;
const CODECS = ["validation", "diff", "scorecard", "evidence-pack", "migration-plan"];

/** A success envelope: "success" true, the payload in "data", and no "error" member at all. @param {any} body */
function assertSuccess(body) {
  assert.equal(body.success, true, JSON.stringify(body));
  assert.equal("error" in body, false);
}

/** @param {any} body @param {string} code */
function assertFailure(body, code) {
  assert.equal(body.success, false);
  assert.equal(body.error.code, code, JSON.stringify(body));
  assert.equal(typeof body.error.message, "string");
}

/** @param {object} value @param {string[]} keys */
function assertKeysWithin(value, keys) {
  for (const key of Object.keys(value)) assert.ok(keys.includes(key), `unexpected member ${key}`);
}

/**
 * The verdict contract is strict: a member it does not list makes the page drop the verdict.
 * @param {any} v
 */
function assertVerdict(v) {
  assertKeysWithin(v, ["schemaVersion", "capabilityId", "admitted", "band", "topology", "reasons", "evidence"]);
  assert.equal(v.schemaVersion, "1.0");
  assert.ok(["engine-only", "explain-only", "guided", "agent-background", "agent-interactive"].includes(v.band));
  assert.match(v.topology, /^C[0-5]$/);
  for (const reason of v.reasons) {
    assertKeysWithin(reason, ["code", "message", "remedy"]);
    assert.match(reason.code, KEBAB);
    assert.match(reason.remedy.code, KEBAB);
    assertKeysWithin(reason.remedy, ["code", "label", "target"]);
  }
  assertKeysWithin(v.evidence, [
    "configuredTopology",
    "effectiveTopology",
    "aiEnabled",
    "provider",
    "resources",
    "capturedAt",
  ]);
  assert.ok(!Number.isNaN(Date.parse(v.evidence.capturedAt)));
  assert.ok(["none", "provider-contract", "catalog", "probe"].includes(v.evidence.provider.source));
  assert.ok(v.evidence.provider.multiStepCanaryRequired >= 1);
  assert.ok(["unknown", "nominal", "elevated", "critical"].includes(v.evidence.resources.memoryPressure));
}

/**
 * Every tool call carries a structured result the page's projection accepts.
 * @param {any} step
 */
function assertStructuredStep(step) {
  assert.ok(step.toolCalls.length > 0);
  for (const call of step.toolCalls) {
    assert.equal(typeof JSON.parse(call.arguments), "object");
    const result = JSON.parse(call.result);
    assertKeysWithin(result, [
      "status",
      "safeSummary",
      "machine",
      "inputBinding",
      "artifacts",
      "evidence",
      "citations",
      "unavailable",
      "verification",
    ]);
    assert.ok(result.safeSummary.length > 0);
    for (const artifact of result.artifacts) {
      assert.equal(artifact.artifactFormatVersion, 1);
      assert.match(artifact.artifactId, ARTIFACT_ID);
      assert.ok(CODECS.includes(artifact.codecId) && artifact.codecVersion === 1);
      assert.match(artifact.artifactType, KEBAB);
    }
    for (const id of result.verification.evidenceArtifactIds) assert.match(id, ARTIFACT_ID);
  }
}

/** Reads that the panel and the settings page make, with the members they read. */
const READS = [
  {
    path: "/api/ai/config?product=Norv",
    check: (/** @type {any} */ d) => {
      assert.equal(typeof d.activeProvider, "string");
      assert.equal(typeof d.activeIsLocal, "boolean");
      assert.equal(typeof d.providers[d.activeProvider].hasApiKey, "boolean");
      assert.equal(typeof d.agentCapability.capable, "boolean");
      assert.equal(typeof d.agentMode.toolsAllowed, "boolean");
    },
  },
  {
    path: "/api/ai/models/status",
    check: (/** @type {any} */ d) => assert.ok(d.ollamaAvailable === true && d.pulledTags.length > 0),
  },
  {
    path: "/api/ai/playbooks?product=norv",
    check: (/** @type {any} */ d) => {
      assert.ok(d.playbooks.some((/** @type {any} */ p) => p.supportedExecutionBands.includes("C0")));
      for (const p of d.playbooks) assert.equal(p.editablePlan.length, p.steps.length);
    },
  },
  {
    path: "/api/ai/capabilities",
    check: (/** @type {any} */ d) => {
      assert.ok(d.capabilities.length > 0);
      for (const c of d.capabilities) {
        assert.deepEqual(c.projections.map((/** @type {any} */ p) => p.surface).sort(), [
          "app",
          "bridge",
          "cli",
          "mcp",
        ]);
      }
    },
  },
  {
    path: "/api/ai/settings/effective",
    check: (/** @type {any} */ d) => {
      assert.match(d.revision, /\S/);
      for (const s of d.settings) {
        assert.equal(typeof s.authority.writable, "boolean", s.key);
        assert.equal(typeof s.redaction.masked, "boolean", s.key);
        assert.equal(typeof s.provenance.kind, "string", s.key);
      }
      assert.ok(d.providers.filter((/** @type {any} */ p) => p.active).length === 1);
      assert.equal(typeof d.policy.present, "boolean");
      assert.ok(d.actions.some((/** @type {any} */ a) => a.id === "managed-inference"));
    },
  },
  {
    path: "/api/ai/admin/status",
    check: (/** @type {any} */ d) => assert.deepEqual([d.featureEnabled, d.enrolled], [true, false]),
  },
  { path: "/api/ai/health", check: (/** @type {any} */ d) => assert.equal(d.status, "ok") },
];

describe("the assistant's endpoints", () => {
  /** @type {RunningBridge} */
  let bridge;
  /** @param {string} path */
  const url = (path) => `${bridge.baseUrl}${path}`;
  const revision = async () => (await fetchJson(url("/api/ai/settings/effective"))).data.revision;

  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0", NORV_STANDIN_STREAM_STEP_MS: "2" } });
  });
  after(() => bridge.stop());

  it("answers every read in a success envelope with the members the page reads", async () => {
    for (const read of READS) {
      const response = await fetch(url(read.path));
      const body = /** @type {any} */ (await response.json());
      assert.equal(response.status, 200, read.path);
      assertSuccess(body);
      read.check(body.data);
    }
  });

  it("answers preflights of the assistant's writes for the page's origins only", async () => {
    const cases = [
      { origin: "norv://app", method: "PUT", path: "/api/ai/config", headers: "content-type", status: 204 },
      {
        origin: "http://localhost:3000",
        method: "GET",
        path: "/api/ai/admin/organizations",
        headers: "authorization",
        status: 204,
      },
      { origin: "https://example.com", method: "PUT", path: "/api/ai/config", headers: "content-type", status: 403 },
    ];
    for (const c of cases) {
      const response = await fetch(url(c.path), {
        method: "OPTIONS",
        headers: {
          Origin: c.origin,
          "Access-Control-Request-Method": c.method,
          "Access-Control-Request-Headers": c.headers,
        },
      });
      assert.equal(response.status, c.status, c.origin);
      if (c.status === 204) {
        assert.equal(response.headers.get("access-control-allow-origin"), c.origin);
        assert.match(response.headers.get("access-control-allow-methods") ?? "", new RegExp(c.method));
        assert.equal(response.headers.get("access-control-allow-headers"), c.headers);
      } else {
        assert.equal(response.headers.get("access-control-allow-origin"), null);
      }
    }
  });

  it("answers strict verdicts for both requests and follows the admission the host is pinned to", async () => {
    const request = { product: "norv", dataClass: "D0", requiredContextTokens: 0, reservedContextTokens: 2048 };
    const verdict = async (/** @type {string} */ capabilityId) =>
      /** @type {any} */ (await (await sendJson(url("/api/ai/topology/verdict"), { ...request, capabilityId })).json())
        .data;
    const cases = [
      { admission: "normal", run: { admitted: true, band: "agent-interactive" }, interpretation: { band: "guided" } },
      {
        admission: "engine-only",
        run: { admitted: true, band: "engine-only" },
        interpretation: { band: "engine-only" },
      },
      { admission: "memory-pressure", run: { admitted: false, code: "memory-pressure" }, interpretation: {} },
      { admission: "provider-unavailable", run: { admitted: false, code: "provider-unavailable" }, interpretation: {} },
    ];
    try {
      for (const c of cases) {
        await sendJson(url("/__control/assistant"), { admission: c.admission });
        const run = await verdict("shared.brisa-run");
        const interpretation = await verdict("shared.brisa-interpretation");
        assertVerdict(run);
        assertVerdict(interpretation);
        assert.equal(run.capabilityId, "shared.brisa-run");
        if ("admitted" in c.run) assert.equal(run.admitted, c.run.admitted, c.admission);
        if ("band" in c.run) assert.equal(run.band, c.run.band, c.admission);
        if ("code" in c.run) assert.equal(run.reasons[0].code, c.run.code, c.admission);
        if ("band" in c.interpretation) assert.equal(interpretation.band, c.interpretation.band, c.admission);
      }
    } finally {
      await sendJson(url("/__control/assistant"), { admission: "normal" });
    }
    const missing = /** @type {any} */ (await (await sendJson(url("/api/ai/topology/verdict"), request)).json());
    assertFailure(missing, "BAD_REQUEST");
  });

  it("guards every settings write with the revision and refuses a stale one", async () => {
    const writes = [
      { method: "PUT", path: "/api/ai/config/autonomy", body: { maxAutonomy: "approved-writes" } },
      { method: "PUT", path: "/api/ai/config/agent-override", body: { enabled: true } },
      { method: "PUT", path: "/api/ai/config/operations", body: { maxSteps: 3, retentionDays: 7 } },
      {
        method: "PUT",
        path: "/api/ai/settings/hosted-inference",
        body: { model: "automatic", workspaceId: "workspace:qualification-01", workspaceAdminAuthorized: true },
      },
      { method: "POST", path: "/api/ai/config/probe", body: { provider: "openai-compatible" } },
    ];
    for (const write of writes) {
      const current = await revision();
      const stale = await sendJson(url(write.path), { ...write.body, expectedRevision: "rev-0" }, write.method);
      assert.equal(stale.status, 409, write.path);
      assertFailure(await stale.json(), "SETTINGS_REVISION_CONFLICT");
      assert.equal(await revision(), current, `${write.path}: a refused write changes nothing`);

      const fresh = await sendJson(url(write.path), { ...write.body, expectedRevision: current }, write.method);
      assert.equal(fresh.status, 200, write.path);
      assertSuccess(await fresh.json());
      assert.notEqual(await revision(), current, `${write.path}: a write makes a new revision`);
    }
    const effective = (await fetchJson(url("/api/ai/settings/effective"))).data;
    const value = (/** @type {string} */ key) =>
      effective.settings.find((/** @type {any} */ s) => s.key === key)?.value;
    assert.deepEqual(
      [value("agent.maxAutonomy"), value("agent.capabilityOverride"), value("agent.run.maxSteps")],
      ["approved-writes", true, 3],
    );
    assert.deepEqual([value("history.retentionDays"), value("hostedInference.callReady")], [7, true]);

    const outside = await sendJson(
      url("/api/ai/config/operations"),
      { maxSteps: 7, expectedRevision: await revision() },
      "PUT",
    );
    assertFailure(await outside.json(), "BAD_REQUEST");
  });

  it("keeps credentials write-only, reveals a private endpoint on request and removes a key by revision", async () => {
    const configured = await sendJson(url("/api/ai/config"), { provider: "openai", apiKey: "sk-test-secret-1" }, "PUT");
    assertSuccess(await configured.json());
    const all = JSON.stringify([
      await fetchJson(url("/api/ai/settings/effective")),
      await fetchJson(url("/api/ai/config?product=Norv")),
      await fetchJson(url("/api/ai/settings/support-bundle"), { method: "POST" }),
    ]);
    assert.equal(all.includes("sk-test-secret-1"), false, "the key is never read back");
    assert.equal(all.includes("llm.clinic.internal:8443/v1"), false, "the private path is only summarised");
    const config = (await fetchJson(url("/api/ai/config?product=Norv"))).data;
    assert.deepEqual([config.activeProvider, config.providers.openai.hasApiKey], ["openai", true]);

    const unacknowledged = await sendJson(url("/api/ai/config/providers/openai-compatible/target/reveal"), {});
    assert.equal(unacknowledged.status, 400);
    const revealed = /** @type {any} */ (
      await (
        await sendJson(url("/api/ai/config/providers/openai-compatible/target/reveal"), {
          acknowledgePrivateTarget: true,
        })
      ).json()
    );
    assert.equal(revealed.data.endpoint, "https://llm.clinic.internal:8443/v1");

    const removePath = "/api/ai/config/providers/openai/credential?expectedRevision=";
    const stale = await fetch(url(`${removePath}${encodeURIComponent("rev-0")}`), { method: "DELETE" });
    assert.equal(stale.status, 409);
    const removed = await fetch(url(`${removePath}${encodeURIComponent(await revision())}`), { method: "DELETE" });
    assert.equal(removed.status, 200, "a removal answers a body, never an empty 204");
    assertSuccess(await removed.json());
    const test = await fetch(url("/api/ai/config/providers/openai/test-connection"), { method: "POST" });
    assertFailure(await test.json(), "PROVIDER_INCOMPLETE");
    await sendJson(url("/api/ai/config"), { provider: "local" }, "PUT");
  });

  it("enrolls with an administrator's token and answers a body when disconnecting", async () => {
    const noToken = await fetch(url("/api/ai/admin/organizations"));
    assertFailure(await noToken.json(), "UNAUTHORIZED");
    const headers = { Authorization: "Bearer token-1", "Content-Type": "application/json" };
    const orgs = (await fetchJson(url("/api/ai/admin/organizations"), { headers })).data;
    const enrolled = (
      await fetchJson(url("/api/ai/admin/enrollment/start"), {
        method: "POST",
        headers,
        body: JSON.stringify({ tenantId: orgs[0].id, displayName: "Nurse station 4" }),
      })
    ).data;
    assert.deepEqual([enrolled.enrolled, enrolled.tenantId, enrolled.managementMode], [true, orgs[0].id, "managed"]);
    assert.equal((await fetchJson(url("/api/ai/settings/effective"))).data.policy.present, true);
    assertSuccess(await fetchJson(url("/api/ai/admin/sync"), { method: "POST" }));
    const disconnected = await fetch(url("/api/ai/admin/enrollment"), { method: "DELETE" });
    assert.equal(disconnected.status, 200);
    assert.equal(/** @type {any} */ (await disconnected.json()).data.enrolled, false);
  });

  it("puts named settings under the organisation and reports an invalid policy", async () => {
    const managed = /** @type {any} */ (
      await (
        await sendJson(url("/__control/assistant/organization"), {
          settings: {
            "agent.maxAutonomy": { lockReason: "Set by Riverside IT", allowedValues: ["advisory", "read-only"] },
            "history.retentionDays": { allowedValues: null },
          },
          policyError: "Signature does not match the tenant key",
        })
      ).json()
    ).data;
    /** @param {string} key */
    const setting = (key) => managed.settings.find((/** @type {any} */ s) => s.key === key);
    const autonomy = setting("agent.maxAutonomy");
    assert.equal(autonomy.effectiveScope, "organization");
    assert.deepEqual(
      [autonomy.authority.writable, autonomy.authority.lockReason, autonomy.authority.allowedValues],
      [false, "Set by Riverside IT", ["advisory", "read-only"]],
    );
    const retention = setting("history.retentionDays");
    assert.equal("allowedValues" in retention.authority, false);
    assert.equal(retention.authority.lockReason, "This setting is managed by your organization.");
    assert.equal(setting("agent.run.maxSteps").effectiveScope, "device");
    assert.deepEqual(
      [managed.policy.present, managed.policy.invalid, managed.policy.managementMode, managed.policy.error],
      [true, true, "managed", "Signature does not match the tenant key"],
    );

    const rev = managed.revision;
    const refused = await sendJson(
      url("/api/ai/config/autonomy"),
      { maxAutonomy: "advisory", expectedRevision: rev },
      "PUT",
    );
    assert.equal(refused.status, 403);
    assertFailure(await refused.json(), "SETTING_MANAGED");
    // Saving the operations with a managed value unchanged still saves the others.
    /** @param {string} key */
    const value = (key) => setting(key).value;
    const operations = {
      maxSteps: 3,
      maxWallClockSeconds: value("agent.run.maxWallClockSeconds"),
      maxConcurrentBackground: value("agent.run.maxConcurrentBackground"),
      retentionDays: value("history.retentionDays"),
      maxThreads: value("history.maxThreads"),
    };
    const saved = await sendJson(url("/api/ai/config/operations"), { ...operations, expectedRevision: rev }, "PUT");
    assertSuccess(await saved.json());

    const released = /** @type {any} */ (await (await sendJson(url("/__control/assistant/organization"), {})).json())
      .data;
    assert.deepEqual([released.policy.present, released.policy.invalid], [false, false]);
    assert.equal(
      released.settings.find((/** @type {any} */ s) => s.key === "agent.maxAutonomy").authority.writable,
      true,
    );
    await sendJson(
      url("/api/ai/config/operations"),
      { ...operations, maxSteps: 5, expectedRevision: released.revision },
      "PUT",
    );
  });
});

describe("the assistant's streams", () => {
  /** @type {RunningBridge} */
  let bridge;
  /** @param {string} path */
  const url = (path) => `${bridge.baseUrl}${path}`;
  const context = { ambient: { interfaceId: "cerner-lab" }, pane: {}, pins: [] };

  before(async () => {
    // Background runs take eight stream steps per tool step, long enough to pause one part way.
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0", NORV_STANDIN_STREAM_STEP_MS: "25" } });
  });
  after(() => bridge.stop());

  it("streams a chat answer as chunked NDJSON deltas ending in one done item", async () => {
    const response = await sendJson(url("/api/ai/chat-stream"), {
      messages: [{ role: "user", content: "What should I watch on this interface?" }],
      context,
      posture: "explain",
    });
    assert.match(response.headers.get("content-type") ?? "", /^application\/x-ndjson/);
    assert.equal(response.headers.get("transfer-encoding"), "chunked");
    const { items, chunks } = await readNdjson(response);
    assert.ok(chunks > 1, "the answer arrives in pieces");
    const done = items.filter((i) => i.done);
    assert.equal(done.length, 1);
    assert.equal(items.at(-1), done[0]);
    assert.ok(done[0].tokensUsed > 0);
    const text = items.map((i) => i.delta ?? "").join("");
    assert.match(text, /^Findings:\n/);
    assert.match(text, /Cerner → Lab/, "the answer is about the interface in view");
  });

  it("proposes the same plan streamed and non-streamed, and runs an approved plan step by step", async () => {
    const request = { product: "Norv", prompt: "Cluster these alerts into likely root causes", context };
    const planned = await readNdjson(await sendJson(url("/api/ai/agent-stream"), { ...request, planOnly: true }));
    const plan = planned.items.at(-1).plan;
    assert.ok(plan.length > 1);
    assert.equal(
      planned.items.map((i) => i.delta ?? "").join(""),
      plan.map((/** @type {string} */ s, /** @type {number} */ i) => `${i + 1}. ${s}\n`).join(""),
    );
    const direct = (
      await fetchJson(url("/api/ai/agent"), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ ...request, planOnly: true }),
      })
    ).data;
    assert.deepEqual(direct.plan, plan);

    const ran = await readNdjson(
      await sendJson(url("/api/ai/agent-stream"), { ...request, approvedPlan: plan.slice(0, 2) }),
    );
    const steps = ran.items.filter((i) => i.step).map((i) => i.step);
    assert.equal(steps.length, 2);
    steps.forEach(assertStructuredStep);
    const final = ran.items.at(-1);
    assert.deepEqual([final.done, final.status], [true, "Success"]);
    assert.match(final.finalAnswer, /\S/);
  });

  it("ends a run at the step limit with MaxIterations, and refuses tools under the Advisory ceiling", async () => {
    const rev = async () => (await fetchJson(url("/api/ai/settings/effective"))).data.revision;
    await sendJson(url("/api/ai/config/operations"), { maxSteps: 1, expectedRevision: await rev() }, "PUT");
    const request = {
      product: "Norv",
      prompt: "Investigate",
      context,
      approvedPlan: ["List alerts", "Cluster alerts"],
    };
    const limited = await readNdjson(await sendJson(url("/api/ai/agent-stream"), request));
    assert.equal(limited.items.filter((i) => i.step).length, 1);
    assert.equal(limited.items.at(-1).status, "MaxIterations");

    await sendJson(url("/api/ai/config/autonomy"), { maxAutonomy: "advisory", expectedRevision: await rev() }, "PUT");
    try {
      const refused = await readNdjson(await sendJson(url("/api/ai/agent-stream"), request));
      assert.equal(refused.items.length, 1);
      assert.match(refused.items[0].error, /Advisory/);
      assertFailure(await (await sendJson(url("/api/ai/agent-runs"), request)).json(), "AUTONOMY_BLOCKED");
    } finally {
      await sendJson(
        url("/api/ai/config/autonomy"),
        { maxAutonomy: "read-only", expectedRevision: await rev() },
        "PUT",
      );
      await sendJson(url("/api/ai/config/operations"), { maxSteps: 5, expectedRevision: await rev() }, "PUT");
    }
  });

  it("refuses a write tool under read-only, and under approved-writes for a step that was not approved", async () => {
    const rev = async () => (await fetchJson(url("/api/ai/settings/effective"))).data.revision;
    const request = { product: "Norv", prompt: "Acknowledge the open alerts", context };
    const plan = (
      await fetchJson(url("/api/ai/agent"), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ ...request, planOnly: true }),
      })
    ).data.plan;
    const write = plan.find((/** @type {string} */ s) => s.startsWith("Acknowledge"));
    assert.ok(write, JSON.stringify(plan));
    /** @param {string[]} approvedPlan */
    const writeCall = async (approvedPlan) => {
      const ran = await readNdjson(await sendJson(url("/api/ai/agent-stream"), { ...request, approvedPlan }));
      const calls = ran.items.filter((i) => i.step).flatMap((i) => i.step.toolCalls);
      return calls.find((/** @type {any} */ c) => c.tool === "norv.acknowledge_alerts");
    };

    const readOnly = await writeCall([write]);
    assert.equal(readOnly.executionStatus, "Refused");
    const refused = JSON.parse(readOnly.result);
    assert.equal(refused.status, "refused");
    assert.match(refused.unavailable.code, /^[A-Z][A-Z0-9_]*$/);
    assert.deepEqual(refused.artifacts, []);

    await sendJson(
      url("/api/ai/config/autonomy"),
      { maxAutonomy: "approved-writes", expectedRevision: await rev() },
      "PUT",
    );
    try {
      const direct = await fetchJson(url("/api/ai/agent"), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        // Without an approved plan the Bridge runs its own proposal, whose write nobody approved.
        body: JSON.stringify({ ...request, approvedPlan: [] }),
      });
      assert.equal(direct.data.steps.length, 2);
      assert.equal(direct.data.steps[1].toolCalls[0].executionStatus, "Refused");
      const approved = await writeCall([write]);
      assert.equal(approved.executionStatus, "Succeeded");
      assertStructuredStep({ toolCalls: [approved] });
    } finally {
      await sendJson(
        url("/api/ai/config/autonomy"),
        { maxAutonomy: "read-only", expectedRevision: await rev() },
        "PUT",
      );
    }
  });

  it("runs a background run detached: followed, paused, resumed, read back and limited to one", async () => {
    const request = {
      product: "Norv",
      prompt: "Trace this control id across the pipeline",
      context,
      approvedPlan: ["Trace the patient", "List alerts on each interface", "Cluster alerts"],
    };
    const started = /** @type {any} */ (await (await sendJson(url("/api/ai/agent-runs"), request)).json());
    assertSuccess(started);
    const runId = started.data.runId;
    const second = /** @type {any} */ (await (await sendJson(url("/api/ai/agent-runs"), request)).json());
    assertFailure(second, "BACKGROUND_RUN_LIMIT");

    // Pausing ends the followers' streams without a final item; the run itself stays.
    const following = await fetch(url(`/api/ai/agent-runs/${runId}/stream`));
    const paused = /** @type {any} */ (await (await sendJson(url(`/__control/agent-runs/${runId}/pause`), {})).json());
    assert.equal(paused.data.state, "Paused");
    const cut = await readNdjson(following);
    assert.equal(
      cut.items.some((i) => i.done),
      false,
    );
    assert.equal((await fetchJson(url(`/api/ai/agent-runs/${runId}`))).data.state, "Paused");

    const resumed = /** @type {any} */ (await (await sendJson(url(`/api/ai/agent-runs/${runId}/resume`), {})).json());
    assert.equal(resumed.data.state, "Running");
    const { items } = await readNdjson(await fetch(url(`/api/ai/agent-runs/${runId}/stream`)));
    const steps = items.filter((i) => i.step);
    assert.equal(steps.length, 3);
    steps.forEach((i) => assertStructuredStep(i.step));
    assert.deepEqual([items.at(-1).done, items.at(-1).status], [true, "Success"]);
    const record = (await fetchJson(url(`/api/ai/agent-runs/${runId}`))).data;
    assert.equal(record.state, "Success");
    assert.equal(record.steps.length, 3);
    assert.equal(record.finalAnswer, items.at(-1).finalAnswer);

    const replay = await readNdjson(await fetch(url(`/api/ai/agent-runs/${runId}/stream`)));
    assert.equal(replay.items.length, 4, "a finished run replays its steps and its end");
    assertFailure(await fetchJson(url("/api/ai/agent-runs/run-9999")), "NOT_FOUND");
  });

  it("stops every outstanding run and says how many", async () => {
    const request = { product: "Norv", prompt: "Investigate", context, approvedPlan: ["a", "b", "c", "d", "e"] };
    const { data } = /** @type {any} */ (await (await sendJson(url("/api/ai/agent-runs"), request)).json());
    const stopped = (await fetchJson(url("/api/ai/agent-runs/stop-all"), { method: "POST" })).data;
    assert.equal(stopped.stoppedRuns, 1);
    const record = (await fetchJson(url(`/api/ai/agent-runs/${data.runId}`))).data;
    assert.deepEqual([record.state, typeof record.error], ["Error", "string"]);
    assert.equal((await fetchJson(url("/api/ai/agent-runs/stop-all"), { method: "POST" })).data.stoppedRuns, 0);
  });
});
