#!/usr/bin/env node
// Prints, as medians over several runs, the time from navigation to a rendered fleet
// overview (every interface card, topology node and edge on screen and the graph fitted
// into view; see lib/fleet-overview.mjs) for a fleet of 12 and of 200 interfaces: in
// Chromium, serving web/out with the stand-in Bridge, and, when NORV_BIN names a built
// executable, in the real Norv window as well.
//
// usage: node bench/fleet-overview-bench.mjs [runs]                (after a web build)
//        scripts/with-desktop.sh env NORV_BIN=build/norv node bench/fleet-overview-bench.mjs [runs]
import { spawn } from "node:child_process";
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

import {
  FLEET_SIZES,
  expandFleet,
  median,
  spread,
  watchFleetOverview,
} from "./lib/fleet-overview.mjs";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const RUNS = Number(process.argv[2] ?? 5);
const ROOT = fileURLToPath(new URL("..", import.meta.url));
const WEB_OUT = join(ROOT, "web/out");
const BRIDGE_BIN = join(ROOT, "standins/bridge/bridge.mjs");
const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".txt": "text/plain",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

const listen = (server) =>
  new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve(server.address().port)),
  );

function serveExport() {
  return createServer((request, response) => {
    const path = normalize(
      decodeURIComponent(new URL(request.url, "http://x").pathname),
    ).replace(/^\/+/, "");
    const candidates = [
      join(WEB_OUT, path),
      join(WEB_OUT, `${path}.html`),
      join(WEB_OUT, path, "index.html"),
    ];
    const file = candidates.find(
      (candidate) => existsSync(candidate) && statSync(candidate).isFile(),
    );
    if (!file) return response.writeHead(404).end();
    response.writeHead(200, {
      "content-type": TYPES[extname(file)] ?? "application/octet-stream",
    });
    createReadStream(file).pipe(response);
  });
}

async function startBridge() {
  const child = spawn(process.execPath, [BRIDGE_BIN], {
    env: {
      ...process.env,
      CORVANE_BRIDGE_PORT: "0",
      NORV_STANDIN_SEED: "7",
      NORV_STANDIN_ALERTS_PER_HOUR: "0",
    },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const base = await new Promise((resolve, reject) => {
    let output = "";
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) resolve(match[1]);
    });
    child.once("exit", () =>
      reject(new Error(`the stand-in Bridge ended:\n${output}`)),
    );
  });
  child.stdout.resume();
  return { base, child };
}

// Answers the interface list with the stand-in's interfaces repeated to the wanted size,
// and passes every other request through to the stand-in.
function fleetProxy(bridgeBase, fleet) {
  return createServer(async (request, response) => {
    const cors = {
      "access-control-allow-origin": "*",
      "access-control-allow-headers": "*",
    };
    if (request.method === "OPTIONS")
      return response.writeHead(204, cors).end();
    if (request.url.startsWith("/api/norv/interfaces")) {
      const body = JSON.stringify({ success: true, data: fleet });
      return response
        .writeHead(200, { ...cors, "content-type": "application/json" })
        .end(body);
    }
    const upstream = await fetch(bridgeBase + request.url, {
      method: request.method,
    });
    response.writeHead(upstream.status, {
      ...cors,
      "content-type": upstream.headers.get("content-type") ?? "text/plain",
    });
    response.end(Buffer.from(await upstream.arrayBuffer()));
  });
}

const SESSION = {
  access_token: "bench",
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: {
    id: "bench",
    email: "bench@example.test",
    email_verified: true,
    created_at: "2025-01-01T00:00:00Z",
  },
};

// Stands in for the shell's page objects: a signed-in session and the Bridge's address.
function installShell({ apiBase, session }) {
  const answers = {
    get_session: session,
    get_bridge_connection: { mode: "sidecar", apiBase },
  };
  const invoke = (cmd) =>
    cmd in answers
      ? Promise.resolve(answers[cmd])
      : Promise.reject(`Command ${cmd} not found`);
  window.__NORV_INTERNALS__ = { invoke };
  window.__NORV__ = {
    core: { invoke },
    event: { listen: async () => () => undefined },
  };
}

async function chromiumFigures() {
  if (!existsSync(join(WEB_OUT, "index.html")))
    throw new Error("build the web first (npm run build in web/)");
  const bridge = await startBridge();
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const listed = await (
    await fetch(`${bridge.base}/api/norv/interfaces`)
  ).json();
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });
  try {
    for (const size of FLEET_SIZES) {
      const proxy = fleetProxy(bridge.base, expandFleet(listed.data, size));
      const apiBase = `http://127.0.0.1:${await listen(proxy)}`;
      const times = [];
      for (let run = 0; run < RUNS + 1; run += 1) {
        const context = await browser.newContext({
          viewport: { width: 1280, height: 800 },
        });
        const page = await context.newPage();
        await page.addInitScript(installShell, { apiBase, session: SESSION });
        await page.addInitScript(
          `window.__fleetOverviewRendered = (${watchFleetOverview})(${size}, 60000);`,
        );
        await page.goto(origin + "/", { waitUntil: "commit" });
        const elapsed = await page.evaluate(
          () => window.__fleetOverviewRendered,
        );
        if (run > 0) times.push(elapsed); // the first run warms the caches
        await context.close();
      }
      proxy.close();
      console.log(
        `fleet overview, ${size} interfaces, Chromium: ${median(times).toFixed(0)} ms (median of ${RUNS}, ${spread(times)})`,
      );
    }
  } finally {
    await browser.close();
    site.close();
    bridge.child.kill("SIGTERM");
  }
}

await chromiumFigures();
if (process.env.NORV_BIN) {
  const { shellFigures } = await import("./fleet-overview-shell.mjs");
  await shellFigures(RUNS);
}
