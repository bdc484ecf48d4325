// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, sendJson, startBridge } from "./testing/bridge-process.mjs";

/** @typedef {import("./testing/bridge-process.mjs").RunningBridge} RunningBridge */

describe("large answers on demand", () => {
  /** @type {RunningBridge} */
  let bridge;
  before(async () => {
    bridge = await startBridge();
  });
  after(() => bridge.stop());

  it("lists, draws and streams as much as the control endpoint asks", async () => {
    const set = await sendJson(`${bridge.baseUrl}/__control/volume`, {
      interfaces: 1200,
      seriesPoints: 5000,
      queryPoints: 300,
      pointMembers: 48,
      replyDeltas: 40,
      deltaCharacters: 100,
    });
    assert.equal(set.status, 200);

    const interfaces = (await fetchJson(`${bridge.baseUrl}/api/norv/interfaces`)).data;
    assert.equal(interfaces.length, 1200);
    assert.equal(new Set(interfaces.map((/** @type {any} */ i) => i.id)).size, 1200);
    assert.ok(interfaces.some((/** @type {any} */ i) => i.name === "Volume interface 0777"));

    const dashboard = (await fetchJson(`${bridge.baseUrl}/api/norv/dashboard?since=24h`)).data;
    assert.equal(dashboard.throughputSeries.dataPoints.length, 5000);
    assert.equal(dashboard.errorSeries.dataPoints.length, 5000);

    const query = await fetchJson(
      `${bridge.baseUrl}/api/norv/analytics/timeseries?granularity=1h&metric=messages_total`,
    );
    const points = query.data.dataPoints;
    assert.equal(points.length, 300);
    assert.ok(points.every((/** @type {any} */ p) => Object.keys(p).length === 48 && typeof p.bucket === "string"));

    const reply = await fetch(`${bridge.baseUrl}/api/ai/chat-stream`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ messages: [{ role: "user", content: "How is the feed?" }] }),
    });
    const lines = (await reply.text())
      .trim()
      .split("\n")
      .map((line) => JSON.parse(line));
    assert.equal(lines.length, 41);
    assert.ok(lines.slice(0, 40).every((item) => item.delta.length === 100));
    assert.ok(lines[39].delta.startsWith("d39 "));
    assert.equal(lines[40].done, true);

    const refused = await sendJson(`${bridge.baseUrl}/__control/volume`, { interfaces: -1 });
    assert.equal(refused.status, 400);
    await sendJson(`${bridge.baseUrl}/__control/volume`, {
      interfaces: 0,
      seriesPoints: 0,
      queryPoints: 0,
      replyDeltas: 0,
    });
    const back = (await fetchJson(`${bridge.baseUrl}/api/norv/interfaces`)).data;
    assert.ok(back.length < 1200);
  });
});
