#!/usr/bin/env node
// Prints what hostile evidence costs the alert workspace ("/alert?alertId=…") in
// Chromium, serving web/out with the stand-in Bridge: for each message or document, the
// longest main-thread task from the moment its evidence arrives until the raw view shows
// it, and again for a switch to the decoded view, with the memory the page added (the
// renderer's resident memory, and the JavaScript heap apart). HL7 messages past the field
// views' limits, messages just under them, FHIR documents and a document with many
// highlights.
//
// When NORV_BIN names a built executable, the cases of plain text past the field views'
// limits are also opened in the real Norv window (hl7-evidence-shell.mjs).
//
// usage: node bench/hl7-evidence-bench.mjs [part of a case name]   (after a web build)
//        scripts/with-desktop.sh env NORV_BIN=build/norv node bench/hl7-evidence-bench.mjs [part of a case name]
import { readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { launchChromium } from "./lib/chromium.mjs";
import { answered, endState, narrowView, wrapLine } from "./lib/evidence-end.mjs";
import { benchSession, installShellStandIn } from "./lib/shell-stand-in.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import { listen, requireExport, serveExport } from "./lib/web-export.mjs";

const MIB = 1024 * 1024;
const HEADER = "MSH|^~\\&|LAB|UH|EHR|UH|20260301||ORU^R01|C1|P|2.5.1";
const OBX = "OBX|1|NM|2823-3^Potassium^LN||4.1|mmol/L|3.5-5.1|N|||F";

const TASK_TARGET_MS = 200;
const MEMORY_TARGET_MB = 100;
// A document this large takes time to read from the answer alone.
const LARGE_TARGETS = { task: 500, memory: 300 };

const segments = (count, line) => [HEADER, ...Array.from({ length: count }, () => line)].join("\r");

/** A compact FHIR bundle of observations, about `characters` long. */
function fhirBundle(characters) {
  const entries = [];
  let length = 0;
  for (let index = 0; length < characters; index += 1) {
    const entry = JSON.stringify({
      fullUrl: `urn:uuid:obs-${index}`,
      resource: {
        resourceType: "Observation",
        id: `obs-${index}`,
        status: "final",
        code: { coding: [{ system: "http://loinc.org", code: "2823-3", display: "Potassium" }] },
        subject: { reference: `Patient/p-${index % 97}` },
        effectiveDateTime: "2026-03-01T10:00:00Z",
        valueQuantity: { value: 4.1, unit: "mmol/L", system: "http://unitsofmeasure.org", code: "mmol/L" },
        referenceRange: [{ low: { value: 3.5 }, high: { value: 5.1 } }],
      },
    });
    entries.push(entry);
    length += entry.length + 1;
  }
  return `{"resourceType":"Bundle","type":"collection","entry":[${entries.join(",")}]}`;
}

const HIGHLIGHTED = fhirBundle(400_000);
/** `bytes` bytes of every value in turn, in base64: an embedded document as HL7 carries it. */
const base64 = (bytes) => Buffer.from(Uint8Array.from({ length: bytes }, (_, index) => (index * 7) % 256)).toString("base64");

// Letters, marks, CJK, flags, emoji with skin tones and joiners, Hangul written as jamo.
const MIXED = "ab\u{1F1FA}\u{1F1F8}\u{1F44D}\u{1F3FD}\u1100\u1161\u11A8qe\u0301\u{1F468}\u200D\u{1F469}漢字|^~";
const MESSAGES = [
  { name: "1 MiB of '|'", content: `${HEADER}\r${"|".repeat(MIB)}`, inWindow: true },
  { name: "256 KiB of '|'", content: `${HEADER}\r${"|".repeat(256 * 1024)}`, inWindow: true },
  // Wrapped: pressing Wrap, then scrolling to the end of the line, which must stay there.
  { name: "Wrap on 1 MiB of '|'", content: `${HEADER}\r${"|".repeat(MIB)}`, inWindow: true, wrap: true },
  {
    name: "Wrap on 3 MiB of mixed characters",
    content: `${HEADER}\r${MIXED.repeat(Math.ceil((3 * MIB) / MIXED.length))}`,
    inWindow: true,
    wrap: true,
  },
  // Zero-width characters take no cell, so nothing but a bound on its length ends a row of them.
  {
    name: "Wrap on 256 KiB of 'x', then 'a' and 65,536 marks",
    content: `${HEADER}\r${"x".repeat(256 * 1024)}a${"\u0301".repeat(65_536)}`,
    drawnTail: " marks]",
    inWindow: true,
    wrap: true,
  },
  {
    name: "Wrap on one character of 1 MiB",
    content: `${HEADER}\ra${"\u0301".repeat(MIB)}`,
    drawnTail: " marks]",
    inWindow: true,
    wrap: true,
  },
  {
    name: "Wrap on 'x' and 1 MiB of zero-width spaces",
    content: `${HEADER}\rx${"\u200B".repeat(MIB)}`,
    drawnTail: " marks]",
    inWindow: true,
    wrap: true,
  },
  {
    name: "Wrap on 1 MiB of 'a', 200 marks and 'b'",
    content: `${HEADER}\r${"a".repeat(MIB)}${"\u0301".repeat(200)}b`,
    drawnTail: "b",
    inWindow: true,
    wrap: true,
  },
  // One character of many marks under the field views' limit is drawn field by field.
  {
    name: "'a' and 200,000 marks in one field",
    content: `${HEADER}\rOBX|1|ST|X||a${"\u0301".repeat(200_000)}`,
    inWindow: true,
  },
  {
    name: "Wrap on 100 KiB of 'x', 'a' and 65,536 marks in one field",
    content: `${HEADER}\rOBX|1|ST|X||${"x".repeat(100 * 1024)}a${"\u0301".repeat(65_536)}`,
    drawnTail: "[+65,528 marks]",
    inWindow: true,
    wrap: true,
  },
  // An embedded document just under the field views' limit: one word of 250 KiB.
  {
    name: "Wrap on 250 KiB of base64 in one field",
    content: `${HEADER}\rOBX|1|ED|PDF^Report||^application^pdf^Base64^${base64(187_000)}`,
    inWindow: true,
    wrap: true,
  },
  { name: "one million segments", content: `${HEADER}\r${"Z\r".repeat(1_000_000)}` },
  { name: "1 MiB of '^' in one field", content: `${HEADER}\rOBX|1|ST|X||${"^".repeat(MIB)}` },
  { name: "500 typical segments", content: segments(499, OBX) },
  // Under every limit of the field views: each must still open at once.
  { name: "24 segments of 2,000 '|'", content: segments(24, `ZPD${"|".repeat(2000)}`) },
  { name: "10 segments of 2,000 '|'", content: segments(10, `ZPD${"|".repeat(2000)}`) },
  { name: "49 segments of 1,000 '^'", content: segments(49, `OBX|1|ST|X||${"^".repeat(1000)}`) },
  { name: "4,999 segments of 9 fields", content: segments(4998, "OBX|1|NM|K||4.1|mmol/L|3.5-5.1|N|F") },
  { name: "64 MB of HL7", content: segments(1_163_000, OBX), targets: LARGE_TARGETS },
  // Documents that are not HL7, re-indented or highlighted.
  { name: "1 MB of FHIR JSON", content: fhirBundle(1_000_000), standard: "FHIR" },
  { name: "4 MB of FHIR JSON", content: fhirBundle(4_000_000), standard: "FHIR" },
  { name: "22.7 MB of FHIR JSON", content: fhirBundle(22_700_000), standard: "FHIR", targets: LARGE_TARGETS },
  {
    name: "400 KB with 50,000 highlights",
    content: HIGHLIGHTED,
    standard: "FHIR",
    highlights: Array.from({ length: 50_000 }, (_, index) => ({
      start: index * 8,
      length: 4,
      label: `Finding ${index + 1}`,
    })),
  },
];

/** The last characters of a message as drawn. */
// How the line's end is drawn when it is not its last characters: a folded run of marks ends
// in its label, whose count depends on where the row it ends is cut.
const lastDrawn = (message) => message.drawnTail ?? message.content.slice(-8);

function watchTasks() {
  localStorage.setItem("corvane:norv:first-visit-seen", "1");
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      window.__longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
}

/** The resident memory of Chromium's renderer processes, in bytes. */
async function rendererMemory(cdp) {
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  let total = 0;
  for (const process of processInfo.filter((entry) => entry.type === "renderer")) {
    try {
      const status = readFileSync(`/proc/${process.id}/status`, "utf8");
      total += Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) * 1024;
    } catch {
      // A renderer that ended in between adds nothing.
    }
  }
  return total;
}

async function heapUsed(page) {
  const session = await page.context().newCDPSession(page);
  await session.send("HeapProfiler.collectGarbage");
  await session.send("Performance.enable");
  const { metrics } = await session.send("Performance.getMetrics");
  await session.detach();
  return metrics.find((metric) => metric.name === "JSHeapUsedSize")?.value ?? 0;
}

const longestSince = (page, since) =>
  page.evaluate(
    (from) => Math.max(0, ...window.__longTasks.filter((task) => task.start >= from).map((task) => task.duration)),
    since,
  );

async function measure(browser, origin, bridge, message) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(installShellStandIn, { apiBase: bridge.base, session: benchSession() });
  await page.addInitScript(watchTasks);
  let release;
  let requested;
  const released = new Promise((resolve) => (release = resolve));
  const isRequested = new Promise((resolve) => (requested = resolve));
  if (message.standard !== undefined) {
    // The case and its occurrences name the document's standard, so it is not read as HL7.
    await page.route(/\/api\/norv\/alerts\/[^/]+(\/occurrences)?$/, async (route) => {
      const answer = await route.fetch();
      const text = (await answer.text()).replace(/"standard":"[^"]*"/g, `"standard":"${message.standard}"`);
      await route.fulfill({ response: answer, body: text });
    });
  }
  // The workspace waits for its evidence; it is held until the page has settled.
  await page.route(/\/evidence$/, async (route) => {
    requested();
    const answer = await route.fetch();
    const body = await answer.json();
    await released;
    body.data.content = message.content;
    body.data.isMasked = false;
    if (message.highlights) body.data.highlights = message.highlights;
    await route.fulfill({ response: answer, json: body });
  });
  await page.goto(`${origin}/alert?alertId=case-seed-00001`);
  await isRequested;
  await page.waitForTimeout(1500);
  const cdp = await browser.newBrowserCDPSession();
  const before = { rss: await rendererMemory(cdp), heap: await heapUsed(page) };
  await page.evaluate((tail) => (window.__benchLastCharacters = tail), lastDrawn(message));
  const start = await page.evaluate(() => performance.now());
  release();
  const wallStart = Date.now();
  // Asked without reading the text, which may be many megabytes.
  await page.waitForFunction(
    () => document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]')?.hasChildNodes(),
    null,
    { timeout: 300_000, polling: 100 },
  );
  const shownMs = Date.now() - wallStart;
  await page.waitForTimeout(1000);
  const rawTask = await longestSince(page, start);
  const afterRaw = { rss: await rendererMemory(cdp), heap: await heapUsed(page) };
  const added = (after) => ({
    rss: (after.rss - before.rss) / MIB,
    heap: (after.heap - before.heap) / MIB,
  });
  const wrapped = message.wrap ? await wrapAndScroll(page) : null;
  if (wrapped?.failure) {
    await answered(context.close(), "while closing it").catch(() => {});
    await cdp.detach().catch(() => {});
    return { shownMs, rawTask, raw: added(afterRaw), wrapped };
  }
  const decodedStart = await page.evaluate(() => performance.now());
  // Pressed as a user would: a role query of the test driver would walk the whole text.
  await page.evaluate(() =>
    [...document.querySelectorAll("button")].find((button) => button.textContent === "Decoded").click(),
  );
  await page.waitForTimeout(1500);
  const decodedTask = await longestSince(page, decodedStart);
  const afterDecoded = { rss: await rendererMemory(cdp), heap: await heapUsed(page) };
  const elements = await page.evaluate(() => document.querySelectorAll("*").length);
  await cdp.detach();
  await context.close();
  return { shownMs, rawTask, decodedTask, raw: added(afterRaw), decoded: added(afterDecoded), elements, wrapped };
}

/**
 * Presses Wrap, then scrolls the raw view to its end, then narrows the view, then turns
 * Wrap off again at the line's start: the longest task after each, and whether a second
 * after the scroll the view is still at its end with the text's last characters drawn. A
 * page that does not answer within the limit, or whose renderer ends, is reported as that,
 * with the steps it got through.
 */
async function wrapAndScroll(page) {
  const figures = {};
  const inPage = (what, run, arg) => answered(page.evaluate(run, arg), what);
  const now = () => performance.now();
  try {
    const wrapStart = await inPage("before pressing Wrap", now);
    await inPage("after pressing Wrap", () =>
      [...document.querySelectorAll("button")].find((button) => button.textContent === "Wrap").click(),
    );
    await page.waitForTimeout(1500);
    figures.wrapTask = await answered(longestSince(page, wrapStart), "after pressing Wrap");
    const endStart = await inPage("after pressing Wrap", now);
    await inPage("after scrolling to the end", () => {
      const box = document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]');
      box.scrollTo({ top: box.scrollHeight });
    });
    await page.waitForTimeout(1500);
    figures.endTask = await answered(longestSince(page, endStart), "after scrolling to the end");
    Object.assign(figures, await inPage("after scrolling to the end", endState));
    const resizeStart = await inPage("after scrolling to the end", now);
    await inPage("after narrowing the view", narrowView);
    await page.waitForTimeout(1500);
    figures.resizeTask = await answered(longestSince(page, resizeStart), "after narrowing the view");
    await inPage("after narrowing the view", () =>
      document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]').scrollTo({ top: 0 }),
    );
    await page.waitForTimeout(1500);
    const unwrapStart = await inPage("after scrolling back to the start", now);
    await inPage("after turning Wrap off", () =>
      [...document.querySelectorAll("button")].find((button) => button.textContent === "Wrap").click(),
    );
    await page.waitForTimeout(1500);
    figures.unwrapTask = await answered(longestSince(page, unwrapStart), "after turning Wrap off");
  } catch (error) {
    figures.failure = /crash/i.test(String(error)) ? "the page crashed (Target crashed)" : String(error.message);
  }
  return figures;
}

async function main() {
  requireExport("alert.html");
  const bridge = await startStandInBridge({
    env: { NORV_STANDIN_ALERT_CASES: "3", NORV_STANDIN_ALERTS_PER_HOUR: "0" },
  });
  const site = serveExport();
  const origin = `http://127.0.0.1:${await listen(site)}`;
  const browser = await launchChromium();
  try {
    console.log(
      `Evidence on /alert, Chromium (targets: no task over ${TASK_TARGET_MS} ms, under ${MEMORY_TARGET_MB} MB added; ` +
        `${LARGE_TARGETS.task} ms and ${LARGE_TARGETS.memory} MB where a case says so)`,
    );
    const only = process.argv[2];
    for (const message of MESSAGES.filter((entry) => !only || entry.name.includes(only))) {
      const figures = await measure(browser, origin, bridge, message);
      const mb = (value) => `${value.toFixed(1)} MB`;
      const targets = message.targets ?? { task: TASK_TARGET_MS, memory: MEMORY_TARGET_MB };
      const met = (task, memory) => (task <= targets.task && memory < targets.memory ? "met" : "not met");
      const extra = message.targets ? ` (targets ${targets.task} ms, ${targets.memory} MB)` : "";
      console.log(`  ${message.name} (${(message.content.length / 1024).toFixed(0)} KiB)${extra}:`);
      console.log(
        `    raw view:     shown in ${figures.shownMs} ms; longest task ${figures.rawTask.toFixed(0)} ms; ` +
          `added ${mb(figures.raw.rss)} resident, ${mb(figures.raw.heap)} heap (${met(figures.rawTask, figures.raw.rss)})`,
      );
      if (figures.wrapped) console.log(`    ${wrapLine(figures.wrapped, targets.task)}`);
      if (figures.decodedTask === undefined) continue;
      console.log(
        `    decoded view: longest task ${figures.decodedTask.toFixed(0)} ms; ` +
          `added ${mb(figures.decoded.rss)} resident, ${mb(figures.decoded.heap)} heap ` +
          `(${met(figures.decodedTask, figures.decoded.rss)}); ${figures.elements} elements in the page`,
      );
    }
    console.log(
      `Machine load average during the run: ${loadavg()
        .map((value) => value.toFixed(1))
        .join(" ")}`,
    );
  } finally {
    await browser.close();
    site.close();
    bridge.child.kill();
  }
}

await main();
if (process.env.NORV_BIN) {
  const { shellFigures } = await import("./hl7-evidence-shell.mjs");
  const only = process.argv[2];
  await shellFigures(
    MESSAGES.filter((entry) => entry.inWindow && (!only || entry.name.includes(only))),
    { taskTargetMs: 500 },
  );
  console.log(
    `Machine load average: ${loadavg()
      .map((value) => value.toFixed(1))
      .join(" ")}`,
  );
}
