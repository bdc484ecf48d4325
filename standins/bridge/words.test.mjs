// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, sendJson, startBridge } from "./testing/bridge-process.mjs";

describe("words appended through the control endpoint", () => {
  /** @type {import("./testing/bridge-process.mjs").RunningBridge} */
  let bridge;
  /** @param {string} path */
  const url = (path) => `${bridge.baseUrl}${path}`;

  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0" } });
  });
  after(() => bridge.stop());

  it("appends the word to the named members under the path alone, until cleared", async () => {
    const before = (await fetchJson(url("/api/norv/silences"))).data;
    const sources = (await fetchJson(url("/api/norv/sources"))).data;
    const armed = await sendJson(url("/__control/words"), {
      path: "/api/norv/silences",
      members: ["name", "reason"],
      word: "W".repeat(10),
    });
    assert.equal(armed.status, 201);
    const after = (await fetchJson(url("/api/norv/silences"))).data;
    assert.ok(before.length > 0);
    after.forEach((/** @type {Record<string, unknown>} */ silence, /** @type {number} */ index) => {
      assert.equal(silence.name, `${before[index].name}WWWWWWWWWW`);
      assert.equal(silence.startUtc, before[index].startUtc);
    });
    // Another path answers as it did.
    assert.deepEqual((await fetchJson(url("/api/norv/sources"))).data, sources);
    await fetch(url("/__control/words"), { method: "DELETE" });
    assert.deepEqual((await fetchJson(url("/api/norv/silences"))).data, before);
  });
});
