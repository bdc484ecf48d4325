#!/usr/bin/env node
// Prints the metrics chart's figures with 30 days at one-minute resolution (43,200
// points): the first draw beside a one-day (1,440-point) draw of the same run, the median
// repaint of 20 range switches (data replaced by another range's, and the brush narrowed
// to one day and back), and the longest gap between frames while it ran. In Chromium
// against web/out, and, when NORV_BIN names a built executable, in the real Norv window.
//
// usage: node bench/metrics-chart-bench.mjs                     (after a web build)
//        scripts/with-desktop.sh env NORV_BIN=build/norv node bench/metrics-chart-bench.mjs
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

import { probeChart } from "./lib/chart-probe.mjs";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const SWITCHES = 20;
const ROOT = fileURLToPath(new URL("..", import.meta.url));
const WEB_OUT = join(ROOT, "web/out");
const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
};

function serveExport() {
  return createServer((request, response) => {
    const path = normalize(
      decodeURIComponent(new URL(request.url, "http://x").pathname),
    ).replace(/^\/+/, "");
    const file = [
      join(WEB_OUT, path),
      join(WEB_OUT, `${path}.html`),
      join(WEB_OUT, path, "index.html"),
    ].find(
      (candidate) => existsSync(candidate) && statSync(candidate).isFile(),
    );
    if (!file) return response.writeHead(404).end();
    response.writeHead(200, {
      "content-type": TYPES[extname(file)] ?? "application/octet-stream",
    });
    createReadStream(file).pipe(response);
  });
}

function report(where, figures) {
  const ratio = figures.thirtyDays / figures.oneDay;
  console.log(`metrics chart, ${where}:`);
  console.log(
    `  first draw, 1 day (1,440 points):    ${figures.oneDay.toFixed(0)} ms`,
  );
  console.log(
    `  first draw, 30 days (43,200 points): ${figures.thirtyDays.toFixed(0)} ms (${ratio.toFixed(2)}x the 1-day draw; target at most 1.5x)`,
  );
  console.log(
    `  range switch, data replaced:         ${figures.replaced.toFixed(0)} ms (median of ${SWITCHES}; target under 100 ms)`,
  );
  console.log(
    `  range switch, brush narrowed/back:   ${figures.narrowed.toFixed(0)} ms (median of ${SWITCHES}; target under 100 ms)`,
  );
  console.log(
    `  longest gap between frames:          ${figures.longestFrameGap.toFixed(0)} ms (target: no task over 200 ms)`,
  );
}

async function chromiumFigures() {
  if (!existsSync(join(WEB_OUT, "chart-kit.html")))
    throw new Error("build the web first (npm run build in web/)");
  const site = serveExport();
  const port = await new Promise((resolve) =>
    site.listen(0, "127.0.0.1", () => resolve(site.address().port)),
  );
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });
  try {
    const page = await browser.newPage({
      viewport: { width: 1280, height: 800 },
    });
    await page.goto(`http://127.0.0.1:${port}/chart-kit`);
    await page.waitForFunction(() => window.__chartKit !== undefined);
    report("Chromium", await page.evaluate(probeChart, SWITCHES));
  } finally {
    await browser.close();
    site.close();
  }
}

async function shellFigures() {
  const { NorvSession, makeProfile, waitFor } =
    await import("../native/tests/e2e/lib/norv-driver.mjs");
  const session = await NorvSession.start(makeProfile());
  try {
    await session.execute("location.assign('/chart-kit'); return null;");
    await waitFor(
      async () =>
        (await session.execute("return window.__chartKit !== undefined;")) ===
        true,
      {
        what: "the chart page",
        timeoutMs: 30000,
      },
    );
    const outcome = await session.evaluate(
      `return await (${probeChart})(args[0]);`,
      [SWITCHES],
    );
    if (!outcome.ok) throw new Error(outcome.error);
    report("the real Norv window", outcome.value);
  } finally {
    await session.close();
  }
}

await chromiumFigures();
if (process.env.NORV_BIN) await shellFigures();
