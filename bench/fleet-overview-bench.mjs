#!/usr/bin/env node
// Prints, as medians over several runs, the time from navigation to a rendered fleet
// overview (every interface card, topology node and edge on screen and the graph fitted
// into view; see lib/fleet-overview.mjs) for a fleet of 12 and of 200 interfaces: in
// Chromium, serving web/out with the stand-in Bridge, and, when NORV_BIN names a built
// executable, in the real Norv window as well.
//
// usage: node bench/fleet-overview-bench.mjs [runs]                (after a web build)
//        scripts/with-desktop.sh env NORV_BIN=build/norv node bench/fleet-overview-bench.mjs [runs]
import { createServer } from "node:http";

import { launchChromium } from "./lib/chromium.mjs";
import { median, spread } from "./lib/figures.mjs";
import {
  FLEET_SIZES,
  TARGET_MS,
  expandFleet,
  formatScriptBytes,
  loadedScriptPaths,
  scriptBytes,
  watchFleetOverview,
} from "./lib/fleet-overview.mjs";
import { benchSession, installShellStandIn } from "./lib/shell-stand-in.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import { listen, requireExport, serveExport } from "./lib/web-export.mjs";

const RUNS = Number(process.argv[2] ?? 5);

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

async function chromiumFigures() {
  requireExport("index.html");
  const bridge = await startStandInBridge();
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const listed = await (
    await fetch(`${bridge.base}/api/norv/interfaces`)
  ).json();
  const browser = await launchChromium();
  try {
    for (const size of FLEET_SIZES) {
      const proxy = fleetProxy(bridge.base, expandFleet(listed.data, size));
      const apiBase = `http://127.0.0.1:${await listen(proxy)}`;
      const times = [];
      let scripts;
      // One context for every run, as the window keeps one web view: its caches (the
      // scripts and their compiled code) are what the first run warms. A new context per
      // run would start each one cold, as no window ever does after its first start.
      const context = await browser.newContext({
        viewport: { width: 1280, height: 800 },
      });
      const page = await context.newPage();
      await page.addInitScript(installShellStandIn, {
        apiBase,
        session: benchSession(),
      });
      await page.addInitScript(
        `window.__fleetOverviewRendered = (${watchFleetOverview})(${size}, 60000);`,
      );
      for (let run = 0; run < RUNS + 1; run += 1) {
        await page.goto(origin + "/", { waitUntil: "commit" });
        const elapsed = await page.evaluate(
          () => window.__fleetOverviewRendered,
        );
        if (run > 0) times.push(elapsed); // the first run warms the caches
        scripts = scriptBytes(await page.evaluate(loadedScriptPaths));
      }
      await context.close();
      proxy.close();
      console.log(
        `fleet overview, ${size} interfaces, Chromium: ${median(times).toFixed(0)} ms (median of ${RUNS}, ${spread(times)}; target under ${TARGET_MS[size]} ms); first screen loaded ${formatScriptBytes(scripts)}`,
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
