#!/usr/bin/env node
// Prints the metrics chart's figures with 30 days at one-minute resolution (43,200
// points): the first draw beside a one-day (1,440-point) draw of the same run, the median
// repaint of 20 range switches (data replaced by another range's, and the brush narrowed
// to one day and back), and the longest gap between frames while it ran. In Chromium
// against web/out, and, when NORV_BIN names a built executable, in the real Norv window.
//
// usage: node bench/metrics-chart-bench.mjs                     (after a web build)
//        scripts/with-desktop.sh env NORV_BIN=build/norv node bench/metrics-chart-bench.mjs
import { probeChart } from "./lib/chart-probe.mjs";
import { launchChromium } from "./lib/chromium.mjs";
import {
  listen,
  requireExport,
  serveExport,
  typesWithout,
} from "./lib/web-export.mjs";

const SWITCHES = 20;
// The export served as this benchmark has always served it, its .txt and .png files
// untyped, so that its figures compare with earlier runs.
const TYPES = typesWithout(".txt", ".png");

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
  requireExport("chart-kit.html");
  const site = serveExport({ types: TYPES });
  const port = await listen(site);
  const browser = await launchChromium();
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
    // Twenty switches of 43,200 points can outlast WebDriver's 30-second script limit.
    await session.command("POST", "/timeouts", { script: 600000 });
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
