#!/usr/bin/env node
// Prints, as medians over several runs in Chromium, the time from navigation to a
// rendered fleet overview (every interface card and every topology node on the page)
// for a fleet of 12 and of 200 interfaces.
//
// usage: node bench/fleet-overview-bench.mjs [runs]   (after a web build; web/out is served)
import { spawn } from "node:child_process";
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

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

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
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

async function main() {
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
    for (const size of [12, 200]) {
      const fleet = Array.from({ length: size }, (_, i) => {
        const item = listed.data[i % listed.data.length];
        return {
          ...item,
          id: `${item.id}-${i}`,
          name: `${item.name} ${i + 1}`,
        };
      });
      const proxy = fleetProxy(bridge.base, fleet);
      const apiBase = `http://127.0.0.1:${await listen(proxy)}`;
      const times = [];
      for (let run = 0; run < RUNS + 1; run += 1) {
        const context = await browser.newContext({
          viewport: { width: 1280, height: 800 },
        });
        const page = await context.newPage();
        await page.addInitScript(installShell, { apiBase, session: SESSION });
        const started = performance.now();
        await page.goto(origin + "/", { waitUntil: "commit" });
        await page.waitForFunction(
          (n) =>
            document.querySelectorAll('[data-testid="interface-card"]')
              .length === n &&
            document.querySelectorAll(".react-flow__node").length === n * 4,
          size,
          { polling: "raf", timeout: 60000 },
        );
        const elapsed = performance.now() - started;
        if (run > 0) times.push(elapsed); // the first run warms the caches
        await context.close();
      }
      proxy.close();
      console.log(
        `fleet overview, ${size} interfaces, Chromium: ${median(times).toFixed(0)} ms (median of ${RUNS})`,
      );
    }
  } finally {
    await browser.close();
    site.close();
    bridge.child.kill("SIGTERM");
  }
}

await main();
