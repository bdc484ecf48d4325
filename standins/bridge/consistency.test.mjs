// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fetchJson, sendJson, startBridge } from "./testing/bridge-process.mjs";

/** @typedef {import("./testing/bridge-process.mjs").RunningBridge} RunningBridge */

const PATIENT_MRNS = ["100234", "100871", "101455", "102006", "102390"];
const MINUTE_MS = 60_000;

describe("the simulated fleet holds together across resources", () => {
  /** @type {RunningBridge} */
  let bridge;
  /** @type {Map<string, any>} */
  let interfaces;
  /** The instant the stand-in's clock is held at while the interface list is compared. */
  let interfacesReadAt = 0;
  /** @param {string} path @returns {Promise<any>} */
  const data = async (path) => {
    const body = await fetchJson(`${bridge.baseUrl}${path}`);
    assert.equal(body.success, true, `${path}: ${JSON.stringify(body.error)}`);
    return body.data;
  };
  /** @param {string} id @param {string} where */
  const assertKnown = (id, where) => assert.ok(interfaces.has(id), `${where} names unknown interface '${id}'`);
  /** Holds the stand-in's clock at `at`, or lets it run again with null. @param {number | null} at */
  const pinClock = async (at) => {
    const response = await sendJson(`${bridge.baseUrl}/__control/clock`, { at });
    assert.equal(response.status, 200, await response.text());
  };
  /** The day's messages as the interface list and as the partners' figures count them. */
  const dayTotals = async () => {
    const records = /** @type {any[]} */ (await data("/api/norv/interfaces"));
    const partners = /** @type {any[]} */ (await data("/api/norv/partners"));
    const partnerTotals = await Promise.all(
      partners.map(async (p) => (await data(`/api/norv/partners/${p.id}/metrics`)).totalMessages),
    );
    return {
      interfaces: records.reduce((sum, i) => sum + i.metrics.totalMessagesProcessed, 0),
      partnerList: partners.reduce((sum, p) => sum + p.totalMessages, 0),
      partnerMetrics: partnerTotals.reduce((a, b) => a + b, 0),
    };
  };

  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0", NORV_STANDIN_SEED: "21" } });
    // Every figure below sums a window that ends at the stand-in's clock, in one-minute buckets;
    // held at one instant, figures read seconds apart cannot fall on either side of a minute.
    interfacesReadAt = Date.now();
    await pinClock(interfacesReadAt);
    interfaces = new Map((await data("/api/norv/interfaces")).map((/** @type {any} */ i) => [i.id, i]));
  });
  after(() => bridge.stop());

  it("covers a dozen interfaces across the standards and senders the page groups by", async () => {
    const records = [...interfaces.values()];
    assert.equal(records.length, 12);
    const families = new Set(records.flatMap((i) => i.messageFamilies));
    for (const family of ["ADT", "ORU", "RDE", "SIU", "B1", "Patient", "Encounter"])
      assert.ok(families.has(family), family);
    const systems = new Set(records.map((i) => i.sourceSystem));
    for (const system of ["Epic", "Cerner Millennium", "Reference laboratory"]) assert.ok(systems.has(system), system);
    const status = await data("/api/norv/status");
    assert.equal(status.activeInterfaces + status.stoppedInterfaces, 12);
  });

  it("ties every record that names an interface to one that exists", async () => {
    const alerts = await data("/api/norv/alerts");
    assert.ok(alerts.length > 50, "a day of alerts at the default rate");
    for (const a of alerts) {
      assertKnown(a.interfaceId, `alert ${a.id}`);
      assert.equal(a.interfaceName, interfaces.get(a.interfaceId).name);
    }
    const sources = [
      ["review queue", (await data("/api/norv/healing/queue")).map((/** @type {any} */ r) => r.interfaceId)],
      ["audit", (await data("/api/norv/healing/audit")).map((/** @type {any} */ r) => r.interfaceId)],
      ["breakers", (await data("/api/norv/healing/circuit-breakers")).map((/** @type {any} */ r) => r.interfaceId)],
      [
        "workbench",
        (await data("/api/norv/alerts/workbench?limit=500")).items.map((/** @type {any} */ c) => c.interfaceId),
      ],
      [
        "sources",
        (await data("/api/norv/sources")).flatMap((/** @type {any} */ s) => (s.interfaceId ? [s.interfaceId] : [])),
      ],
      [
        "throughput",
        (await data("/api/norv/network/throughput")).interfaces.map((/** @type {any} */ i) => i.interfaceId),
      ],
    ];
    for (const [where, ids] of sources) for (const id of ids) assertKnown(id, where);

    const groups = (await data("/api/norv/network/groups")).groups.flatMap((/** @type {any} */ g) => g.interfaceIds);
    assert.deepEqual([...groups].sort(), [...interfaces.keys()].sort(), "every interface is in exactly one group");

    const partners = await data("/api/norv/partners");
    let scored = 0;
    for (const p of partners) scored += (await data(`/api/norv/partners/${p.id}/scorecard`)).aggregate.interfaceCount;
    assert.equal(scored, 12, "every interface belongs to exactly one partner");
  });

  it("traces each patient across interfaces that exist, with gaps naming a real interface", async () => {
    for (const mrn of PATIENT_MRNS) {
      const trace = await data(`/api/norv/traces?patient_id=${mrn}`);
      assert.ok(trace.events.length > 0, mrn);
      for (const event of trace.events) {
        assertKnown(event.interfaceId, `trace ${mrn}`);
        assert.equal(event.interfaceName, interfaces.get(event.interfaceId).name);
        assert.ok(
          interfaces
            .get(event.interfaceId)
            .messageFamilies.some((/** @type {string} */ f) => event.messageType.includes(f)),
        );
      }
      for (const gap of trace.gaps) assertKnown(gap.expectedInterface, `gap of ${mrn}`);
      const byControlId = await data(`/api/norv/traces?control_id=${trace.events[0].controlId}`);
      assert.equal(byControlId.patientId, mrn);
    }
  });

  it("carries real-looking HL7 v2 messages whose header and patient match the alert", async () => {
    const alerts = (await data("/api/norv/alerts")).filter(
      (/** @type {any} */ a) => a.structuredDetails && interfaces.get(a.interfaceId).standard === "HL7 v2",
    );
    assert.ok(alerts.length > 10);
    const seenTypes = new Set();
    for (const alert of alerts) {
      const segments = alert.structuredDetails.originalMessage
        .split("\r")
        .map((/** @type {string} */ s) => s.split("|"));
      const msh = segments[0];
      assert.equal(msh[0], "MSH");
      assert.equal(msh[1], "^~\\&");
      assert.equal(msh[2], alert.sendingApplication, "MSH-3 is the sending application");
      assert.equal(msh[8], alert.messageType, "MSH-9 is the message type");
      assert.equal(msh[9], alert.controlId, "MSH-10 is the control id");
      const pid = segments.find((/** @type {string[]} */ s) => s[0] === "PID");
      assert.ok(pid && pid[3].startsWith(`${alert.patientId}^`), "PID-3 carries the patient's MRN");
      const code = alert.messageType.split("^")[0];
      seenTypes.add(code);
      const names = segments.map((/** @type {string[]} */ s) => s[0]);
      /** @type {Record<string, string[]>} */
      const expected = {
        ADT: ["EVN", "PV1"],
        RDE: ["ORC", "RXE"],
        ORU: ["OBR", "OBX"],
        ORM: ["ORC", "OBR"],
        SIU: ["SCH", "AIS", "AIL"],
      };
      for (const name of expected[code] ?? []) assert.ok(names.includes(name), `${alert.messageType} has ${name}`);
    }
    for (const code of ["ADT", "RDE", "ORU", "SIU"]) assert.ok(seenTypes.has(code), `some alert carries ${code}`);
  });

  it("keeps the summary figures equal to the sum of the interfaces", async () => {
    const records = [...interfaces.values()];
    const running = records.filter((i) => i.status !== "stopped");
    const status = await data("/api/norv/status");
    assert.equal(status.activeInterfaces, running.length);
    const day = records.reduce((sum, i) => sum + i.metrics.totalMessagesProcessed, 0);
    assert.deepEqual(await dayTotals(), { interfaces: day, partnerList: day, partnerMetrics: day });
  });

  it("reads every figure from one clock, on either side of a minute boundary", async () => {
    // A boundary ahead of the fleet's last traffic, so the window's newest minute is empty
    // and crossing it only drops the oldest minute of the day.
    const boundary = (Math.floor(Date.now() / MINUTE_MS) + 2) * MINUTE_MS;
    try {
      await pinClock(boundary - 1);
      const before = await dayTotals();
      await pinClock(boundary + 1);
      const after = await dayTotals();
      assert.ok(after.interfaces < before.interfaces, "crossing the minute drops the day's oldest minute");
      for (const totals of [before, after]) {
        assert.deepEqual(totals, {
          interfaces: totals.interfaces,
          partnerList: totals.interfaces,
          partnerMetrics: totals.interfaces,
        });
      }
    } finally {
      await pinClock(interfacesReadAt);
    }
  });
});
