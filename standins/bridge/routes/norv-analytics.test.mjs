// @ts-check
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { csvField, MAX_POINTS } from "../analytics.mjs";
import { fetchJson, sendJson, startBridge } from "../testing/bridge-process.mjs";

/** @typedef {import("../testing/bridge-process.mjs").RunningBridge} RunningBridge */

const DAY = 86_400_000;

describe("the analytics and configuration refusals", () => {
  /** @type {RunningBridge} */
  let bridge;
  before(async () => {
    bridge = await startBridge({ env: { NORV_STANDIN_TICK_MS: "0" } });
  });
  after(() => bridge.stop());

  /**
   * @param {number} days
   * @param {string} granularity
   * @returns {Promise<any>}
   */
  const series = (days, granularity) => {
    const until = Date.now();
    const since = new Date(until - days * DAY).toISOString();
    const query = `since=${since}&until=${new Date(until).toISOString()}&granularity=${granularity}&metric=messages_total`;
    return fetchJson(`${bridge.baseUrl}/api/norv/analytics/timeseries?${query}`);
  };

  it("answers the builder's largest query, seven days at one minute", async () => {
    const answer = await series(7, "1m");
    assert.equal(answer.success, true);
    // Buckets align to whole minutes, so an unaligned window touches one more.
    assert.ok(answer.data.dataPoints.length >= MAX_POINTS && answer.data.dataPoints.length <= MAX_POINTS + 1);
  });

  it("refuses a larger query naming its count and the limit", async () => {
    const answer = await series(8, "1m");
    assert.equal(answer.success, false);
    assert.match(answer.error.message, /11520 points; the limit is 10080/);
  });

  for (const [body, named] of /** @type {[Record<string, unknown>, RegExp][]} */ ([
    [{ silenceThreshold: "soon" }, /silenceThreshold must be a duration like 15m .* not "soon"/],
    [{ quietHours: "night" }, /quietHours must be a UTC window like 22:00-06:00/],
    [{ mpiEndpoint: "mpi" }, /mpiEndpoint must be host:port/],
    [{ verifyIdentity: true }, /no MPI endpoint is set/],
  ])) {
    it(`refuses ${JSON.stringify(body)} whole, naming the field and its form`, async () => {
      const configs = (await fetchJson(`${bridge.baseUrl}/api/norv/sources/config`)).data;
      const name = configs[0].name;
      const url = `${bridge.baseUrl}/api/norv/sources/${encodeURIComponent(name)}/config`;
      const answer = /** @type {any} */ (await (await sendJson(url, { ...body, profile: "epic" }, "PUT")).json());
      assert.equal(answer.success, false);
      assert.match(answer.error.message, named);
      const after = (await fetchJson(`${bridge.baseUrl}/api/norv/sources/config`)).data;
      assert.deepEqual(after[0], configs[0]);
    });
  }

  it("refuses a recipient that is not an address, naming it", async () => {
    const schedule = {
      name: "Nightly",
      cronExpression: "0 8 * * *",
      template: "fleet",
      lookbackHours: 24,
      recipients: ["ops@x.org", "ops team"],
      format: "html",
    };
    const response = await sendJson(`${bridge.baseUrl}/api/norv/analytics/reports/schedule`, schedule);
    const answer = /** @type {any} */ (await response.json());
    assert.equal(answer.success, false);
    assert.match(answer.error.message, /recipient "ops team" is not an email address/);
    assert.doesNotMatch(answer.error.message, /ops@x\.org/);
  });
});

describe("CSV fields", () => {
  for (const [value, written] of [
    ["epic-adt", "epic-adt"],
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
  ]) {
    it(`writes ${JSON.stringify(value)} as ${written}`, () => assert.equal(csvField(value), written));
  }
});
