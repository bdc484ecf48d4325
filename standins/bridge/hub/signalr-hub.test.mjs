// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { HubConnectionBuilder, HubConnectionState, LogLevel } from "@microsoft/signalr";
import WebSocket from "ws";
import { fetchJson, sendJson, startBridge } from "../testing/bridge-process.mjs";

/** @typedef {import("../testing/bridge-process.mjs").RunningBridge} RunningBridge */

/**
 * A hub connection built the way the page builds it.
 * @param {string} baseUrl
 */
function pageConnection(baseUrl) {
  return new HubConnectionBuilder()
    .withUrl(`${baseUrl}/hubs/norv`)
    .withAutomaticReconnect([0, 2000, 5000, 10000, 30000])
    .configureLogging(LogLevel.None)
    .build();
}

/**
 * Resolves with the first argument of the next invocation of `target`.
 * @param {import("@microsoft/signalr").HubConnection} connection
 * @param {string} target
 * @param {number} timeoutMs
 * @returns {Promise<any>}
 */
function nextMessage(connection, target, timeoutMs) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${target} within ${timeoutMs} ms`)), timeoutMs);
    /** @param {unknown} argument */
    const handler = (argument) => {
      clearTimeout(timer);
      connection.off(target, handler);
      resolve(argument);
    };
    connection.on(target, handler);
  });
}

/**
 * Opens a raw WebSocket to the hub and collects the text it receives. `frame` resolves
 * with the first frame that matches, as soon as it has arrived.
 * @param {string} url
 * @param {Record<string, string>} [headers]
 */
function rawSocket(url, headers = {}) {
  const ws = new WebSocket(url, { headers });
  let received = "";
  /** @type {Set<() => void>} */
  const waiters = new Set();
  ws.on("message", (data) => {
    received += data.toString();
    for (const wake of waiters) wake();
  });
  /** Every complete frame received so far, parsed. @returns {any[]} */
  const frames = () =>
    received
      .split("\x1e")
      .slice(0, -1)
      .map((text) => JSON.parse(text));
  /**
   * @param {(frame: any) => boolean} matches
   * @returns {Promise<any>}
   */
  const frame = (matches) =>
    new Promise((resolve, reject) => {
      const check = () => {
        const found = frames().find(matches);
        if (found === undefined) return;
        waiters.delete(check);
        resolve(found);
      };
      waiters.add(check);
      ws.on("close", () => {
        if (waiters.delete(check)) reject(new Error(`closed before the frame arrived: ${received}`));
      });
      check();
    });
  const opened = new Promise((resolve, reject) => {
    ws.on("open", () => resolve(undefined));
    ws.on("unexpected-response", (_req, res) => reject(new Error(`refused with ${res.statusCode}`)));
    ws.on("error", reject);
  });
  const closed = new Promise((resolve) => ws.on("close", (code) => resolve(code)));
  return { ws, opened, closed, frames, frame };
}

describe("the realtime hub with the SignalR client", () => {
  /** @type {RunningBridge} */
  let bridge;
  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "250", NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
  });
  after(() => bridge.stop());

  it("delivers AlertReceived in the page's record form and MetricUpdate with the fleet's figures", async () => {
    const connection = pageConnection(bridge.baseUrl);
    const alertArrives = nextMessage(connection, "AlertReceived", 5000);
    const metricsArrive = nextMessage(connection, "MetricUpdate", 8000);
    await connection.start();
    try {
      assert.equal(connection.state, HubConnectionState.Connected);
      const raised = await sendJson(`${bridge.baseUrl}/__control/alerts`, {
        interfaceId: "epic-pharmacy",
        severity: "critical",
      });
      const record = /** @type {any} */ (await raised.json()).data;

      const alert = await alertArrives;
      assert.equal(alert.id, record.id);
      assert.equal(alert.severity, "critical");
      assert.equal(alert.interfaceId, "epic-pharmacy");
      assert.equal(alert.interfaceName, "Epic ADT → Pharmacy");
      // The page reads hub alerts without mapping: a short message type and structured details.
      assert.match(alert.messageType, /^[A-Z]{3}\^[A-Z]\d\d$/);
      assert.equal(alert.standard, "HL7 v2");
      assert.match(alert.details.originalMessage, /^MSH\|\^~\\&\|EPICRX\|/);
      assert.ok(alert.details.validationErrors.length > 0);

      const metrics = await metricsArrive;
      const status = await fetchJson(`${bridge.baseUrl}/api/norv/status`);
      assert.equal(metrics.activeInterfaces, status.data.activeInterfaces);
      assert.ok(metrics.totalMessagesProcessed > 0);
      assert.ok(Array.isArray(metrics.interfaces));
    } finally {
      await connection.stop();
    }
    assert.equal(connection.state, HubConnectionState.Disconnected);
  });

  it("keeps several connections and forgets each one when it closes", async () => {
    const first = pageConnection(bridge.baseUrl);
    const second = pageConnection(bridge.baseUrl);
    await Promise.all([first.start(), second.start()]);
    const state = () => fetchJson(`${bridge.baseUrl}/__control/state`);
    assert.equal((await state()).data.hubConnections, 2);
    const both = Promise.all([nextMessage(first, "AlertReceived", 5000), nextMessage(second, "AlertReceived", 5000)]);
    await sendJson(`${bridge.baseUrl}/__control/alerts`, { severity: "warning" });
    const [a, b] = await both;
    assert.equal(a.id, b.id);
    await Promise.all([first.stop(), second.stop()]);
    assert.equal((await state()).data.hubConnections, 0);
  });
});

describe("the hub protocol at the edges", () => {
  /** @type {RunningBridge} */
  let bridge;
  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0" } });
  });
  after(() => bridge.stop());

  /** @param {number} version */
  const negotiate = async (version) =>
    fetchJson(`${bridge.baseUrl}/hubs/norv/negotiate?negotiateVersion=${version}`, { method: "POST" });

  it("negotiates version 1 with a connection token apart from the id, and offers WebSockets only", async () => {
    const answer = await negotiate(1);
    assert.equal(answer.negotiateVersion, 1);
    assert.notEqual(answer.connectionToken, answer.connectionId);
    assert.deepEqual(answer.availableTransports, [{ transport: "WebSockets", transferFormats: ["Text"] }]);
  });

  it("accepts a connection token once, and refuses unknown tokens and foreign origins", async () => {
    const wsBase = bridge.baseUrl.replace("http:", "ws:");
    const { connectionToken } = await negotiate(1);
    const first = rawSocket(`${wsBase}/hubs/norv?id=${connectionToken}`);
    await first.opened;
    first.ws.close();
    await assert.rejects(rawSocket(`${wsBase}/hubs/norv?id=${connectionToken}`).opened, /refused with 404/);
    await assert.rejects(rawSocket(`${wsBase}/hubs/norv?id=made-up`).opened, /refused with 404/);
    await assert.rejects(
      rawSocket(`${wsBase}/hubs/norv`, { Origin: "https://example.com" }).opened,
      /refused with 403/,
    );
  });

  it("answers the handshake, refuses other protocols, and rejects invocations of unknown methods", async () => {
    const wsBase = bridge.baseUrl.replace("http:", "ws:");
    const cases = [
      { handshake: { protocol: "json", version: 1 }, reply: {} },
      {
        handshake: { protocol: "messagepack", version: 1 },
        reply: { error: "The protocol 'messagepack' is not supported." },
      },
      {
        handshake: { protocol: "json", version: 2 },
        reply: { error: "The server does not support version 2 of the 'json' protocol." },
      },
    ];
    for (const testCase of cases) {
      const socket = rawSocket(`${wsBase}/hubs/norv`);
      await socket.opened;
      socket.ws.send(`${JSON.stringify(testCase.handshake)}\x1e`);
      assert.deepEqual(await socket.frame(() => true), testCase.reply);
      if (testCase.reply.error) {
        await socket.closed;
        continue;
      }
      // The ping goes between two invocations: an answer to it would arrive between theirs.
      socket.ws.send(`${JSON.stringify({ type: 1, invocationId: "7", target: "Subscribe", arguments: [] })}\x1e`);
      socket.ws.send(`${JSON.stringify({ type: 6 })}\x1e`);
      socket.ws.send(`${JSON.stringify({ type: 1, invocationId: "8", target: "Unsubscribe", arguments: [] })}\x1e`);
      await socket.frame((f) => f.invocationId === "8");
      // The live figures the hub broadcasts to every client may arrive at any moment.
      const replies = socket
        .frames()
        .slice(1)
        .filter((f) => !(f.type === 1 && ["MetricUpdate", "AlertReceived"].includes(f.target)));
      assert.deepEqual(
        replies,
        [
          { type: 3, invocationId: "7", error: "Unknown hub method 'Subscribe'" },
          { type: 3, invocationId: "8", error: "Unknown hub method 'Unsubscribe'" },
        ],
        "a ping needs no answer",
      );
      socket.ws.send(`${JSON.stringify({ type: 7 })}\x1e`);
      assert.equal(await socket.closed, 1000);
    }
  });
});

describe("the hub under the cut-streams scenario", () => {
  it("drops the connection after its first message, so the client starts reconnecting", async () => {
    const bridge = await startBridge({
      env: { NORV_STANDIN_SCENARIO: "cut-streams", NORV_STANDIN_TICK_MS: "0" },
    });
    const connection = pageConnection(bridge.baseUrl);
    try {
      const reconnecting = new Promise((resolve) => connection.onreconnecting(resolve));
      await connection.start();
      await sendJson(`${bridge.baseUrl}/__control/alerts`, { severity: "info" });
      await reconnecting;
      assert.notEqual(connection.state, HubConnectionState.Connected);
    } finally {
      await connection.stop();
      await bridge.stop();
    }
  });
});
