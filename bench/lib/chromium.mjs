// Debian's Chromium, driven through the web project's playwright-core.
import { createRequire } from "node:module";
import { listen, requireExport, serveExport } from "./web-export.mjs";

const require = createRequire(
  new URL("../../web/package.json", import.meta.url),
);
const { chromium } = require("playwright-core");

/** Starts Chromium headless; close the answered browser when done. */
export const launchChromium = () =>
  chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });

/**
 * Serves the built export on loopback and starts Chromium for `measure(browser, origin)`,
 * ending both once it has finished or failed. Answers what `measure` answers.
 */
export async function withExportInChromium(measure) {
  requireExport("index.html");
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const browser = await launchChromium();
  try {
    return await measure(browser, origin);
  } finally {
    await browser.close();
    site.close();
  }
}
