#!/usr/bin/env node
// Prints, in Chromium against web/out with the stand-in Bridge, the time from the
// assistant chord to the last message of a 200-message thread painted (half of them
// agent answers with step timelines and result cards), then the time from sending a
// question to the last of a 500-delta streamed answer painted, and the longest
// main-thread task seen across both. Targets: under 300 ms each, no task over 50 ms.
//
// usage: node bench/assistant-panel-bench.mjs [runs]        (after a web build)
import { launchChromium } from "./lib/chromium.mjs";
import { median } from "./lib/figures.mjs";
import { benchSession, installShellStandIn } from "./lib/shell-stand-in.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import {
  listen,
  requireExport,
  serveExport,
  typesWithout,
} from "./lib/web-export.mjs";

const RUNS = Number(process.argv[2] ?? 5);
// The export served as this benchmark has always served it, its .txt files untyped, so
// that its figures compare with earlier runs.
const TYPES = typesWithout(".txt");
const DELTAS = 500;
const MESSAGES = 200;

const ARTIFACT_ID = `sha256:${"ab".repeat(32)}`;
const STRUCTURED = JSON.stringify({
  status: "succeeded",
  safeSummary: "Clustered 14 alerts into 3 likely causes",
  artifacts: [
    {
      artifactFormatVersion: 1,
      artifactId: ARTIFACT_ID,
      artifactType: "alert-clusters",
      codecId: "validation",
      codecVersion: 1,
      mediaType: "application/json",
      dataClass: "D1",
      byteLength: 2048,
      createdAtUtc: "2026-03-01T10:00:00Z",
      expiresAtUtc: "2026-04-01T10:00:00Z",
      provenance: {
        capabilityId: "norv.cluster",
        operationRef: "cluster",
        inputArtifactIds: [],
      },
    },
  ],
  evidence: [{ artifactId: ARTIFACT_ID, relationship: "derived-from" }],
  citations: [],
  verification: {
    status: "passed",
    summary: "Figures re-read",
    evidenceArtifactIds: [ARTIFACT_ID],
  },
});

/** A thread of 200 messages: questions, and agent answers with two steps each. */
function seedThread() {
  const messages = [];
  for (let index = 0; index < MESSAGES; index += 1) {
    const at = new Date(Date.UTC(2026, 2, 1, 8, 0, index)).toISOString();
    if (index % 2 === 0) {
      messages.push({
        id: `m-${index}`,
        role: "user",
        content: `Question ${index} about the ADT feed`,
        timestamp: at,
      });
    } else {
      messages.push({
        id: `m-${index}`,
        role: "assistant",
        content: `Answer ${index}: the Epic ADT feed saw 3 PV1 errors in the last hour.`,
        timestamp: at,
        runStatus: "Success",
        steps: [
          {
            toolCalls: [
              {
                tool: "norv.metrics",
                arguments: '{"interfaceId":"epic-adt"}',
                result: "12 messages, 3 errors",
              },
            ],
          },
          {
            toolCalls: [
              {
                tool: "norv.cluster",
                arguments: "{}",
                result: STRUCTURED,
                executionStatus: "Succeeded",
              },
            ],
          },
        ],
      });
    }
  }
  const thread = {
    id: "t-bench",
    title: "Bench thread",
    mode: "ask",
    messages,
    createdAt: messages[0].timestamp,
    updatedAt: new Date().toISOString(),
    archived: false,
  };
  return { threads: { [thread.id]: thread }, active: thread.id };
}

// Seeds the stored threads, marks the first visit done and records the longest task.
function installPage({ seed }) {
  localStorage.setItem("corvane-norv-ai-threads", JSON.stringify(seed.threads));
  localStorage.setItem(
    "corvane-norv-ai-active-thread",
    JSON.stringify(seed.active),
  );
  localStorage.setItem("corvane:norv:first-visit-seen", "1");
  window.__longest = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      window.__longest = Math.max(window.__longest, entry.duration);
  }).observe({ type: "longtask", buffered: true });
}

const streamBody = () =>
  Array.from({ length: DELTAS }, (_, index) =>
    JSON.stringify({ delta: `w${index} ` }),
  )
    .concat(JSON.stringify({ done: true, tokensUsed: DELTAS }))
    .join("\n") + "\n";

async function run(browser, origin, apiBase) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  const page = await context.newPage();
  await page.addInitScript(installShellStandIn, {
    apiBase,
    session: benchSession(),
  });
  await page.addInitScript(installPage, { seed: seedThread() });
  await page.route("**/api/ai/chat-stream", (route) =>
    route.fulfill({
      status: 200,
      headers: {
        "content-type": "application/x-ndjson",
        "access-control-allow-origin": "*",
      },
      body: streamBody(),
    }),
  );
  await page.goto(`${origin}/settings?tab=about`);
  await page.waitForSelector('[data-testid="settings-page"]');
  await page.waitForTimeout(1500);
  await page.evaluate(() => (window.__longest = 0));

  const open = await page.evaluate(async (count) => {
    const start = performance.now();
    /* one keydown, where a person's key press would land */
    document.activeElement?.dispatchEvent(
      new KeyboardEvent("keydown", {
        key: "b",
        code: "KeyB",
        ctrlKey: true,
        altKey: true,
        bubbles: true,
      }),
    );
    await new Promise((resolve) => {
      const check = () => {
        const list = document.querySelector(
          '[data-testid="copilot-panel"] ol[aria-label="Conversation"]',
        );
        const pane = document.querySelector('aside[aria-label="Right pane"]');
        if (
          list &&
          list.children.length >= count &&
          pane &&
          pane.getBoundingClientRect().width > 0
        )
          resolve();
        else requestAnimationFrame(check);
      };
      check();
    });
    await new Promise((resolve) =>
      requestAnimationFrame(() => setTimeout(resolve, 0)),
    );
    return performance.now() - start;
  }, MESSAGES);
  const openLongest = await page.evaluate(() => window.__longest);
  await page.evaluate(() => (window.__longest = 0));

  await page.fill(
    'textarea[aria-label="Message Brisa"]',
    "How is the ADT feed?",
  );
  const stream = await page.evaluate(
    async (last) => {
      const field = document.querySelector(
        'textarea[aria-label="Message Brisa"]',
      );
      const start = performance.now();
      field.dispatchEvent(
        new KeyboardEvent("keydown", {
          key: "Enter",
          code: "Enter",
          bubbles: true,
        }),
      );
      await new Promise((resolve) => {
        const check = () => {
          const items = document.querySelectorAll(
            'ol[aria-label="Conversation"] > li',
          );
          const text = items[items.length - 1]?.textContent ?? "";
          if (text.includes(last) && text.includes("tokens")) resolve();
          else requestAnimationFrame(check);
        };
        check();
      });
      await new Promise((resolve) =>
        requestAnimationFrame(() => setTimeout(resolve, 0)),
      );
      return performance.now() - start;
    },
    `w${DELTAS - 1}`,
  );
  const streamLongest = await page.evaluate(() => window.__longest);
  await context.close();
  return { open, stream, openLongest, streamLongest };
}

requireExport("index.html");
const bridge = await startStandInBridge();
const site = serveExport({ types: TYPES });
const origin = `http://127.0.0.1:${await listen(site)}`;
const browser = await launchChromium();
try {
  const results = [];
  for (let index = 0; index < RUNS + 1; index += 1) {
    const result = await run(browser, origin, bridge.base);
    if (index > 0) results.push(result); // the first run warms the caches
  }
  const figure = (key) =>
    median(results.map((result) => result[key])).toFixed(0);
  console.log(
    `assistant pane opened on a ${MESSAGES}-message thread, last message painted: ${figure("open")} ms (median of ${RUNS}; target < 300 ms)`,
  );
  console.log(
    `${DELTAS}-delta answer streamed, last message painted: ${figure("stream")} ms (median of ${RUNS}; target < 300 ms)`,
  );
  const worst = (key) =>
    Math.max(...results.map((result) => result[key])).toFixed(0);
  console.log(
    `longest main-thread task: ${worst("openLongest")} ms opening, ${worst("streamLongest")} ms streaming (worst of ${RUNS}; target ≤ 50 ms)`,
  );
} finally {
  await browser.close();
  site.close();
  bridge.child.kill("SIGTERM");
}
