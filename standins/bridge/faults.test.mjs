// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, readNdjson, sendJson, startBridge } from "./testing/bridge-process.mjs";

/** @typedef {import("./testing/bridge-process.mjs").RunningBridge} RunningBridge */

describe("faults injected through the control endpoint", () => {
  /** @type {RunningBridge} */
  let bridge;
  /** @param {string} path */
  const url = (path) => `${bridge.baseUrl}${path}`;
  /** @param {Record<string, unknown>} fault */
  const arm = async (fault) => {
    const response = await sendJson(url("/__control/faults"), fault);
    assert.equal(response.status, 201, JSON.stringify(await response.clone().json()));
  };

  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0", NORV_STANDIN_STREAM_STEP_MS: "2" } });
  });
  after(() => bridge.stop());

  it("plays each body fault once on the aimed path, then answers normally again", async () => {
    const cases = [
      {
        fault: { kind: "http-error", path: "/api/norv/status", status: 503 },
        check: async (/** @type {Response} */ r) => {
          assert.equal(r.status, 503);
          assert.match(r.headers.get("content-type") ?? "", /^text\/html/);
          const text = await r.text();
          assert.match(text, /^<!DOCTYPE html>.*503 Service Unavailable/);
          assert.throws(() => JSON.parse(text));
        },
      },
      {
        fault: { kind: "malformed-json", path: "/api/norv/status" },
        check: async (/** @type {Response} */ r) => {
          assert.equal(r.status, 200);
          assert.match(r.headers.get("content-type") ?? "", /^application\/json/);
          await assert.rejects(r.json(), SyntaxError);
        },
      },
      {
        fault: { kind: "cut-stream", path: "/api/norv/status" },
        check: async (/** @type {Response} */ r) => {
          assert.equal(r.status, 200);
          await assert.rejects(r.text(), "the body promised by Content-Length never arrives whole");
        },
      },
    ];
    for (const c of cases) {
      await arm(c.fault);
      await c.check(await fetch(url("/api/norv/status")));
      const after = await fetchJson(url("/api/norv/status"));
      assert.equal(after.success, true, `${c.fault.kind} fires once`);
    }
  });

  it("lists a list's first record once more, in a plain list and in a page of items", async () => {
    for (const path of ["/api/norv/interfaces", "/api/norv/alerts/workbench"]) {
      const items = (/** @type {any} */ body) => (Array.isArray(body.data) ? body.data : body.data.items);
      const plain = items(await fetchJson(url(path)));
      await arm({ kind: "repeat-record", path, exact: true });
      const repeated = items(await fetchJson(url(path)));
      assert.deepEqual(repeated, [...plain, plain[0]], path);
      assert.deepEqual(items(await fetchJson(url(path))), plain, `${path} answers as before once the fault is spent`);
    }
  });

  it("refuses a connection by closing it unanswered, while control stays reachable", async () => {
    await arm({ kind: "refuse", path: "/api/health", times: 2 });
    await assert.rejects(fetch(url("/api/health")), TypeError);
    assert.equal((await fetchJson(url("/__control/state"))).data.faults[0].remaining, 1);
    await assert.rejects(fetch(url("/api/health")), TypeError);
    assert.equal((await fetch(url("/api/health"))).status, 200);
  });

  it("holds an answer back for the given latency", async () => {
    await arm({ kind: "latency", path: "/api/norv/interfaces", latencyMs: 60_000 });
    await assert.rejects(fetch(url("/api/norv/interfaces"), { signal: AbortSignal.timeout(300) }), {
      name: "TimeoutError",
    });
    assert.equal((await fetchJson(url("/api/norv/interfaces"))).success, true);
  });

  it("aims by method and path prefix, and keeps firing when armed without a count until cleared", async () => {
    await arm({ kind: "http-error", path: "/api/norv/silences", method: "POST", times: 0 });
    assert.equal((await fetch(url("/api/norv/silences"))).status, 200, "a GET is not aimed at");
    for (let i = 0; i < 3; i += 1) {
      assert.equal((await sendJson(url("/api/norv/silences"), {})).status, 502);
    }
    assert.equal((await fetchJson(url("/__control/faults"), { method: "DELETE" })).data.cleared, 1);
    assert.equal((await sendJson(url("/api/norv/silences"), {})).status, 400, "the request itself is answered again");
  });

  it("aims at one path alone when armed as exact, and at the paths under it by default", async () => {
    const cases = [
      { exact: true, hit: ["/api/norv/sources"], missed: ["/api/norv/sources/config", "/api/norv/sources/"] },
      { exact: undefined, hit: ["/api/norv/sources", "/api/norv/sources/config"], missed: ["/api/norv/status"] },
    ];
    for (const c of cases) {
      await arm({ kind: "http-error", path: "/api/norv/sources", method: "GET", times: 0, exact: c.exact });
      for (const path of c.hit) assert.equal((await fetch(url(path))).status, 502, `${path} fails`);
      for (const path of c.missed) assert.notEqual((await fetch(url(path))).status, 502, `${path} answers`);
      await fetchJson(url("/__control/faults"), { method: "DELETE" });
    }
  });

  it("cuts an NDJSON stream after two lines without its final item", async () => {
    await arm({ kind: "cut-stream", path: "/api/ai/chat-stream" });
    const response = await sendJson(url("/api/ai/chat-stream"), {
      messages: [{ role: "user", content: "What do these alerts have in common?" }],
      context: {},
      posture: "ask",
    });
    assert.equal(response.status, 200);
    // The reader has the first lines, then the connection drops before the final item.
    await assert.rejects(readNdjson(response));
    const whole = await readNdjson(
      await sendJson(url("/api/ai/chat-stream"), {
        messages: [{ role: "user", content: "What do these alerts have in common?" }],
        context: {},
        posture: "ask",
      }),
    );
    assert.equal(whole.items.at(-1).done, true);
  });

  it("spoils a stream after two lines with a line that is not JSON, or ends it there cleanly", async () => {
    const chat = () =>
      sendJson(url("/api/ai/chat-stream"), {
        messages: [{ role: "user", content: "What do these alerts have in common?" }],
        context: {},
        posture: "ask",
      });
    await arm({ kind: "bad-line", path: "/api/ai/chat-stream" });
    const text = await (await chat()).text();
    const lines = text.split("\n").filter((line) => line !== "");
    assert.equal(lines.length, 3);
    lines.slice(0, 2).forEach((line) => JSON.parse(line));
    assert.throws(() => JSON.parse(lines[2]));

    await arm({ kind: "early-end", path: "/api/ai/chat-stream" });
    const ended = await readNdjson(await chat());
    assert.equal(ended.items.length, 2);
    assert.ok(
      ended.items.every((item) => !item.done),
      "the final item never comes",
    );
  });

  it("makes a write conflict as if someone else had changed the object first", async () => {
    const [first] = (await fetchJson(url("/api/norv/alerts/workbench?limit=1"))).data.items;
    await arm({ kind: "version-conflict", path: `/api/norv/alerts/${first.id}/` });
    const conflicted = await sendJson(url(`/api/norv/alerts/${first.id}/acknowledge`), {
      expectedVersion: first.version,
    });
    assert.equal(conflicted.status, 409);
    assert.equal(/** @type {any} */ (await conflicted.json()).error.code, "VERSION_CONFLICT");
    const detail = (await fetchJson(url(`/api/norv/alerts/${first.id}`))).data.alert;
    assert.equal(detail.version, first.version + 1, "the other edit is visible on re-read");
    const retried = await sendJson(url(`/api/norv/alerts/${first.id}/acknowledge`), {
      expectedVersion: detail.version,
    });
    assert.equal(retried.status, 200);

    const revision = (await fetchJson(url("/api/ai/settings/effective"))).data.revision;
    await arm({ kind: "version-conflict", path: "/api/ai/config/autonomy" });
    const stale = await sendJson(
      url("/api/ai/config/autonomy"),
      { maxAutonomy: "advisory", expectedRevision: revision },
      "PUT",
    );
    assert.equal(/** @type {any} */ (await stale.json()).error.code, "SETTINGS_REVISION_CONFLICT");
  });

  it("refuses faults it cannot play", async () => {
    const cases = [
      { kind: "gremlins" },
      { kind: "latency", latencyMs: -1 },
      { kind: "http-error", status: 200 },
      { kind: "refuse", path: "/__control/state" },
      { kind: "refuse", method: "get" },
      { kind: "refuse", exact: "yes" },
    ];
    for (const c of cases) {
      const response = await sendJson(url("/__control/faults"), c);
      assert.equal(response.status, 400, JSON.stringify(c));
    }
  });
});
