// @ts-check
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { describe, it } from "node:test";
import { BRIDGE_BIN, fetchJson, runBridgeToExit, sendJson, startBridge } from "./testing/bridge-process.mjs";

/**
 * @param {string} home
 */
const activeJson = (home) => path.join(home, ".corvane", "bridge", "active.json");

const postJson = sendJson;

describe("the stand-in as a sidecar", () => {
  it("is an executable with a node shebang", () => {
    const mode = fs.statSync(BRIDGE_BIN).mode;
    assert.ok(mode & 0o100, "owner execute bit is set");
    assert.match(fs.readFileSync(BRIDGE_BIN, "utf8").split("\n")[0], /^#!\/usr\/bin\/env node$/);
  });

  it("answers /api/health with the identity headers and its own process id", async () => {
    const bridge = await startBridge({
      env: {
        CORVANE_BRIDGE_REGISTRY_MODE: "sidecar",
        ASPNETCORE_ENVIRONMENT: "",
      },
    });
    try {
      const response = await fetch(`${bridge.baseUrl}/api/health`);
      assert.equal(response.status, 200);
      assert.equal(response.headers.get("x-corvane-bridge"), "Corvane.Bridge");
      assert.equal(response.headers.get("x-corvane-bridge-pid"), String(bridge.pid));

      // The supervisor probes "http://localhost:<port>", not the numeric address.
      const viaName = await fetch(`http://localhost:${bridge.port}/api/health`);
      assert.equal(viaName.headers.get("x-corvane-bridge-pid"), String(bridge.pid));

      const state = await fetchJson(`${bridge.baseUrl}/__control/state`);
      assert.equal(state.data.environment.CORVANE_BRIDGE_REGISTRY_MODE, "sidecar");
      assert.equal(state.data.environment.ASPNETCORE_ENVIRONMENT, "", "an empty value is kept, not dropped");
      assert.equal(state.data.environment.CORVANE_DEMO_MODE, null);
      assert.equal(fs.existsSync(activeJson(bridge.home)), false, "a sidecar publishes no discovery file");
    } finally {
      await bridge.stop();
    }
  });

  it("listens on the port the supervisor chose", async () => {
    const probe = net.createServer();
    await new Promise((resolve) => probe.listen(0, "127.0.0.1", () => resolve(undefined)));
    const address = /** @type {net.AddressInfo} */ (probe.address());
    await new Promise((resolve) => probe.close(resolve));
    const bridge = await startBridge({
      env: { CORVANE_BRIDGE_PORT: String(address.port) },
    });
    try {
      assert.equal(bridge.port, address.port);
    } finally {
      await bridge.stop();
    }
  });

  it("ends with code 0 on SIGTERM", async () => {
    const bridge = await startBridge();
    assert.deepEqual(await bridge.stop("SIGTERM"), { code: 0, signal: null });
  });

  it("refuses a bad configuration with a clear message", async () => {
    /** @type {{ env: Record<string, string>, args?: string[], code: number, message: RegExp }[]} */
    const cases = [
      {
        env: { CORVANE_BRIDGE_PORT: "51x" },
        code: 2,
        message: /CORVANE_BRIDGE_PORT must be a whole number/,
      },
      {
        env: { CORVANE_BRIDGE_PORT: "70000" },
        code: 2,
        message: /between 0 and 65535/,
      },
      {
        env: { CORVANE_BRIDGE_PORT: "0", NORV_STANDIN_SCENARIO: "sleepy" },
        code: 2,
        message: /Unknown scenario/,
      },
      {
        env: { CORVANE_BRIDGE_PORT: "0" },
        args: ["--bogus"],
        code: 2,
        message: /Unknown argument/,
      },
    ];
    for (const testCase of cases) {
      const result = await runBridgeToExit(testCase);
      assert.equal(result.code, testCase.code, JSON.stringify(testCase.env));
      assert.match(result.output, testCase.message);
    }
  });

  it("exits with code 1 when its port is taken", async () => {
    const first = await startBridge();
    try {
      const result = await runBridgeToExit({
        env: { CORVANE_BRIDGE_PORT: String(first.port) },
      });
      assert.equal(result.code, 1);
      assert.match(result.output, /Cannot listen on 127\.0\.0\.1:\d+: .*EADDRINUSE/);
    } finally {
      await first.stop();
    }
  });
});

describe("the stand-in as a service", () => {
  const endings = [
    {
      name: "SIGTERM",
      end: (/** @type {any} */ b) => b.stop("SIGTERM"),
      code: 0,
    },
    {
      name: "SIGINT",
      end: (/** @type {any} */ b) => b.stop("SIGINT"),
      code: 0,
    },
    {
      name: "the exit scenario",
      end: async (/** @type {any} */ b) => {
        await postJson(`${b.baseUrl}/__control/scenario`, {
          name: "exit",
          exitCode: 4,
          exitAfterMs: 0,
        });
        return b.exited;
      },
      code: 4,
    },
  ];

  for (const ending of endings) {
    it(`publishes active.json while running and removes it on ${ending.name}`, async () => {
      const bridge = await startBridge({ args: ["--service"] });
      const file = activeJson(bridge.home);
      try {
        const record = JSON.parse(fs.readFileSync(file, "utf8"));
        assert.deepEqual(record, {
          schemaVersion: 1,
          processId: bridge.pid,
          apiBase: `http://127.0.0.1:${bridge.port}`,
        });
        // The published base must lead to this very process.
        const probe = await fetch(`${record.apiBase.replace(/\/+$/, "")}/api/health`);
        assert.equal(probe.headers.get("x-corvane-bridge-pid"), String(record.processId));
      } finally {
        const { code } = await ending.end(bridge);
        assert.equal(code, ending.code);
      }
      assert.equal(fs.existsSync(file), false);
    });
  }

  it("is switched on by NORV_STANDIN_SERVICE as well as by --service", async () => {
    const bridge = await startBridge({ env: { NORV_STANDIN_SERVICE: "1" } });
    try {
      assert.ok(fs.existsSync(activeJson(bridge.home)));
    } finally {
      await bridge.stop();
    }
  });

  it("leaves a newer Bridge's discovery file in place when it stops", async () => {
    const bridge = await startBridge({ args: ["--service"] });
    const file = activeJson(bridge.home);
    const newer = {
      schemaVersion: 1,
      processId: bridge.pid + 1,
      apiBase: "http://127.0.0.1:5999",
    };
    fs.writeFileSync(file, JSON.stringify(newer));
    await bridge.stop();
    assert.deepEqual(JSON.parse(fs.readFileSync(file, "utf8")), newer);
  });
});

describe("scenarios", () => {
  /**
   * Each scenario's answer to the identity probe. `pid` is what the header must
   * say relative to the real process id; null means the header is absent.
   */
  const healthCases = [
    { scenario: "healthy", status: 200, name: "Corvane.Bridge", pidOffset: 0 },
    {
      scenario: "wrong-identity",
      status: 200,
      name: "corvane.bridge",
      pidOffset: 0,
    },
    {
      scenario: "wrong-pid",
      status: 200,
      name: "Corvane.Bridge",
      pidOffset: 1,
    },
    { scenario: "no-identity", status: 200, name: null, pidOffset: null },
    {
      scenario: "never-ready",
      status: 503,
      name: "Corvane.Bridge",
      pidOffset: 0,
    },
    {
      scenario: "malformed-body",
      status: 200,
      name: "Corvane.Bridge",
      pidOffset: 0,
    },
  ];

  for (const testCase of healthCases) {
    it(`${testCase.scenario}: /api/health answers ${testCase.status} with the scenario's identity`, async () => {
      const bridge = await startBridge({
        env: { NORV_STANDIN_SCENARIO: testCase.scenario },
      });
      try {
        const response = await fetch(`${bridge.baseUrl}/api/health`);
        assert.equal(response.status, testCase.status);
        assert.equal(response.headers.get("x-corvane-bridge"), testCase.name);
        const pid = response.headers.get("x-corvane-bridge-pid");
        assert.equal(pid, testCase.pidOffset === null ? null : String(bridge.pid + testCase.pidOffset));
      } finally {
        await bridge.stop();
      }
    });
  }

  it("slow-ready turns ready after the configured delay", async () => {
    // The delay counts on the stand-in's clock, which the test steps to either side of its
    // end: a delay read off the system clock would race however slowly the machine runs.
    const delayMs = 600_000;
    const bridge = await startBridge({
      env: {
        NORV_STANDIN_SCENARIO: "slow-ready",
        NORV_STANDIN_READY_DELAY_MS: String(delayMs),
      },
    });
    try {
      const since = Date.parse((await fetchJson(`${bridge.baseUrl}/__control/state`)).data.scenario.since);
      /** @param {number} at */
      const healthAt = async (at) => {
        await sendJson(`${bridge.baseUrl}/__control/clock`, { at });
        return (await fetch(`${bridge.baseUrl}/api/health`)).status;
      };
      assert.equal(await healthAt(since + delayMs - 1), 503);
      assert.equal((await fetch(`${bridge.baseUrl}/api/norv/status`)).status, 503, "the API waits for readiness too");
      assert.equal(await healthAt(since + delayMs), 200);
      assert.equal((await fetch(`${bridge.baseUrl}/api/norv/status`)).status, 200);
    } finally {
      await bridge.stop();
    }
  });

  it("exit ends the process with the given code after the given delay, never ready before", async () => {
    const started = Date.now();
    const bridge = await startBridge({
      env: {
        NORV_STANDIN_SCENARIO: "exit",
        NORV_STANDIN_EXIT_CODE: "3",
        NORV_STANDIN_EXIT_AFTER_MS: "400",
      },
    });
    assert.equal((await fetch(`${bridge.baseUrl}/api/health`)).status, 503);
    assert.deepEqual(await bridge.exited, { code: 3, signal: null });
    assert.ok(Date.now() - started >= 400);
  });

  it("malformed bodies reach every API path but not the health probe", async () => {
    const cases = [
      {
        scenario: "malformed-body",
        check: (/** @type {string} */ text) => assert.throws(() => JSON.parse(text)),
      },
      {
        scenario: "malformed-envelope",
        check: (/** @type {string} */ text) => assert.notEqual(typeof JSON.parse(text).success, "boolean"),
      },
    ];
    for (const testCase of cases) {
      const bridge = await startBridge({
        env: { NORV_STANDIN_SCENARIO: testCase.scenario },
      });
      try {
        for (const path of ["/api/ai/health", "/api/norv/status"]) {
          const response = await fetch(`${bridge.baseUrl}${path}`);
          testCase.check(await response.text());
        }
      } finally {
        await bridge.stop();
      }
    }
  });

  it("switches at run time through the control endpoint, which no scenario blocks", async () => {
    const bridge = await startBridge();
    try {
      const health = () => fetch(`${bridge.baseUrl}/api/health`);
      assert.equal((await health()).status, 200);

      const switched = await postJson(`${bridge.baseUrl}/__control/scenario`, {
        name: "never-ready",
      });
      assert.equal(switched.status, 200);
      assert.equal((await health()).status, 503);

      const state = await fetchJson(`${bridge.baseUrl}/__control/state`);
      assert.equal(state.data.scenario.name, "never-ready");

      const invalid = [{ name: "bogus" }, { name: "slow-ready", readyDelayMs: -1 }, { name: "exit", exitCode: 300 }];
      for (const body of invalid) {
        const response = await postJson(`${bridge.baseUrl}/__control/scenario`, body);
        assert.equal(response.status, 400, JSON.stringify(body));
        assert.equal(/** @type {any} */ (await response.json()).error.code, "BAD_REQUEST");
      }

      await postJson(`${bridge.baseUrl}/__control/scenario`, {
        name: "healthy",
      });
      assert.equal((await health()).status, 200);
    } finally {
      await bridge.stop();
    }
  });
});

describe("cross-origin access", () => {
  it("lets the page's origins read answers and the identity headers, and refuses other sites", async () => {
    const bridge = await startBridge();
    try {
      for (const origin of ["norv://app", "http://127.0.0.1:4173", "http://localhost:3000"]) {
        const response = await fetch(`${bridge.baseUrl}/api/health`, {
          headers: { Origin: origin },
        });
        assert.equal(response.headers.get("access-control-allow-origin"), origin);
        const exposed = response.headers.get("access-control-expose-headers") ?? "";
        assert.match(exposed, /x-corvane-bridge-pid/);

        const preflight = await fetch(`${bridge.baseUrl}/api/norv/silences`, {
          method: "OPTIONS",
          headers: {
            Origin: origin,
            "Access-Control-Request-Method": "POST",
            "Access-Control-Request-Headers": "content-type,x-signalr-user-agent",
          },
        });
        assert.equal(preflight.status, 204);
        assert.equal(preflight.headers.get("access-control-allow-origin"), origin);
        assert.match(preflight.headers.get("access-control-allow-methods") ?? "", /\bPOST\b/);
        assert.equal(preflight.headers.get("access-control-allow-headers"), "content-type,x-signalr-user-agent");
        assert.equal(preflight.headers.get("access-control-allow-credentials"), "true");
      }

      const foreign = await fetch(`${bridge.baseUrl}/api/ai/health`, {
        headers: { Origin: "https://example.com" },
      });
      assert.equal(foreign.status, 403);
      assert.equal(foreign.headers.get("access-control-allow-origin"), null);
    } finally {
      await bridge.stop();
    }
  });
});
