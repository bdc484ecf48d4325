// @ts-check
import assert from "node:assert/strict";
import http from "node:http";
import { after, before, describe, it } from "node:test";
import { writeNdjson } from "./http-io.mjs";

/**
 * Reads an answer's body as text until its connection ends, cleanly or not.
 * @param {number} port
 * @returns {Promise<string>}
 */
function readAll(port) {
  return new Promise((resolve) => {
    let text = "";
    const done = () => resolve(text);
    http
      .get({ host: "127.0.0.1", port, path: "/" }, (res) => {
        res.setEncoding("utf8");
        res.on("data", (chunk) => (text += chunk));
        res.on("end", done);
        res.on("close", done);
        res.on("error", done);
      })
      .on("error", done);
  });
}

describe("an NDJSON answer cut part way", () => {
  /** @type {http.Server} */
  let server;
  /** @type {number} */
  let port;

  before(async () => {
    // Lines that are all ready at once: nothing paces them, so the cut comes in the same
    // turn as the writes before it.
    server = http.createServer((_req, res) => {
      void writeNdjson(res, [{ n: 1 }, { n: 2 }, { n: 3 }, { done: true }], { cutAfter: 2 });
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
    port = /** @type {import("node:net").AddressInfo} */ (server.address()).port;
  });
  after(() => new Promise((resolve) => server.close(() => resolve(undefined))));

  it("delivers the lines before the cut every time, and nothing after them", async () => {
    for (let attempt = 0; attempt < 20; attempt++) {
      const text = await readAll(port);
      assert.equal(text, '{"n":1}\n{"n":2}\n', `attempt ${attempt + 1}`);
    }
  });
});
