#!/usr/bin/env node
// Prints how the page bears titles and names from the Bridge that text engines lay out
// slowly, in Chromium serving web/out with the stand-in Bridge: a letter carrying 65,536
// combining acute accents (U+0301), and 1 MiB of zero-width spaces (U+200B). For each
// screen that draws them it prints the longest main-thread task from the action (a hub
// alert arriving, a page opened, a reply streamed) until the text is drawn and the page has
// settled for a second, and the time until it was drawn, beside the same figures for
// ordinary words of the same shape (what starting, reading and drawing cost anyway):
// - the live alert tail on /alerts, for a hub alert whose summary and interface name carry
//   the marks;
// - /partners, with a partner named so;
// - the case workspace of a case titled so;
// - the alert queue and the case workspace of a case titled with the zero-width spaces;
// - the assistant pane, for a streamed reply of the zero-width spaces.
// Then, for one word of 1 MiB without a space or a mark and for 1 MiB of one CJK ideograph,
// appended by the stand-in Bridge to the string members each screen draws, the same figures
// for: the case page's evidence cells, /drift, /network, /silences, /evidence, /review,
// /sources and an assistant reply of the word.
// Target: no task over 500 ms.
//
// usage: node bench/bridge-words-bench.mjs        (after a web build)
import { withExportInChromium } from "./lib/chromium.mjs";
import { benchSession, installShellStandIn } from "./lib/shell-stand-in.mjs";
import { preparePage } from "./lib/live-tail.mjs";
import { startStandInBridge } from "./lib/standin-bridge.mjs";
import {
  caseTitled,
  control,
  LONG_WORDS,
  ORDINARY_WORD,
  WORDED_SCREENS,
} from "./lib/bridge-words.mjs";

const ACUTE = "\u0301";
const marked = (base) => `${base}${ACUTE.repeat(65_536)}`;
const ZERO_WIDTH = "\u200b".repeat(1024 * 1024);
const TARGET_MS = 500;
const SETTLE_MS = 1000;
// A page held still by one of these texts has taken minutes before it drew.
const DRAWN_TIMEOUT_MS = 600_000;

async function newPage(browser, bridge) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
  });
  const page = await context.newPage();
  await page.addInitScript(installShellStandIn, {
    apiBase: bridge.base,
    session: benchSession(),
  });
  await page.addInitScript(preparePage);
  return page;
}

// Waits until `isDrawn` holds in the page and it has settled, and answers the time it was
// drawn and the longest task since `from`, both on the page's clock.
async function settle(page, from, isDrawn, arg) {
  await page.waitForFunction(isDrawn, arg, {
    timeout: DRAWN_TIMEOUT_MS,
    polling: 50,
  });
  const drawnAt = await page.evaluate(() => performance.now());
  await page.waitForTimeout(SETTLE_MS);
  const longest = await page.evaluate(
    (start) =>
      window.__longTasks
        .filter((task) => task.start >= start)
        .reduce((max, task) => Math.max(max, task.duration), 0),
    from,
  );
  return { drawnMs: drawnAt - from, longest };
}

const textStarts = ({ selector, start }) =>
  [...document.querySelectorAll(selector)].some((node) =>
    node.textContent.trimStart().startsWith(start),
  );

/** A page opened on `path`, measured from the start of its navigation. */
async function opened(browser, bridge, origin, path, selector, start) {
  const page = await newPage(browser, bridge);
  await page.goto(`${origin}${path}`);
  const figures = await settle(page, 0, textStarts, { selector, start });
  await page.context().close();
  return figures;
}

async function liveTail(browser, bridge, origin, words) {
  const page = await newPage(browser, bridge);
  await page.goto(`${origin}/alerts`);
  // The tail is drawn, and the hub has had a moment to connect, before the alert is raised.
  await page.waitForSelector('[data-testid="live-alert-tail-scroll"]', {
    timeout: 180_000,
  });
  await page.waitForTimeout(3 * SETTLE_MS);
  const from = await page.evaluate(() => performance.now());
  const summary = words.marked("t");
  await control(bridge, "/__control/alerts", {
    interfaceId: "epic-adt",
    severity: "critical",
    summary,
  });
  const figures = await settle(page, from, textStarts, {
    selector: '[data-testid="live-alert-row"]',
    start: `CRITICAL${summary.slice(0, 2)}`,
  });
  await page.context().close();
  return figures;
}

async function assistantReply(
  browser,
  bridge,
  origin,
  words,
  reply = words.zeroWidth,
) {
  const page = await newPage(browser, bridge);
  await page.route("**/api/ai/chat-stream", (route) =>
    route.fulfill({
      status: 200,
      headers: {
        "content-type": "application/x-ndjson",
        "access-control-allow-origin": "*",
      },
      body: `${JSON.stringify({ delta: `Reply ${reply} end` })}\n${JSON.stringify({ done: true, tokensUsed: 7 })}\n`,
    }),
  );
  await page.goto(`${origin}/settings?tab=about`);
  await page.waitForSelector('[data-testid="settings-page"]', {
    timeout: 180_000,
  });
  await page.keyboard.press("Control+Alt+b");
  const field = 'textarea[aria-label="Message Brisa"]';
  await page.waitForSelector(field);
  await page.fill(field, "How is the ADT feed?");
  await page.waitForTimeout(SETTLE_MS);
  const from = await page.evaluate(() => performance.now());
  await page.press(field, "Enter");
  const figures = await settle(
    page,
    from,
    () =>
      [...document.querySelectorAll('ol[aria-label="Conversation"] > li')].some(
        (li) => li.textContent.includes("7 tokens"),
      ),
    null,
  );
  await page.context().close();
  return figures;
}

// The hostile words, and ordinary ones of the same shape for the same screens, so that
// what the page costs anyway (starting, reading, drawing) shows beside them.
const HOSTILE = { name: "hostile", marked, zeroWidth: ZERO_WIDTH };
const ORDINARY = {
  name: "ordinary",
  marked: (base) => `${base} ordinary title`,
  zeroWidth: "z ordinary title",
};

/** Measures every case against a stand-in Bridge that sends `words`. */
async function measureAll(browser, origin, words) {
  const bridge = await startStandInBridge();
  try {
    await control(bridge, "/__control/names", {
      interfaces: { "epic-adt": words.marked("i") },
      partners: { "partner-epic": words.marked("p") },
    });
    const caseTitle = words.marked("c");
    await control(bridge, "/__control/alerts", {
      interfaceId: "epic-pharmacy",
      severity: "critical",
      summary: caseTitle,
    });
    await control(bridge, "/__control/alerts", {
      interfaceId: "cerner-lab",
      severity: "error",
      summary: words.zeroWidth,
    });
    const markedCase = await caseTitled(bridge, caseTitle);
    const zeroWidthCase = await caseTitled(bridge, words.zeroWidth);
    const heading = '[data-testid="alert-workspace"] h1';
    const open = (path, selector, start) =>
      opened(browser, bridge, origin, path, selector, start);
    return await [
      [
        "live tail on /alerts, hub alert with 65,536 marks in summary and interface name",
        () => liveTail(browser, bridge, origin, words),
      ],
      [
        "/partners opened, a partner named with 65,536 marks",
        () => open("/partners", "a", words.marked("p").slice(0, 2)),
      ],
      [
        "case workspace opened, a case titled with 65,536 marks",
        () =>
          open(
            `/alert?alertId=${encodeURIComponent(markedCase)}`,
            heading,
            caseTitle.slice(0, 2),
          ),
      ],
      [
        "alert queue opened, a case titled with 1 MiB of U+200B",
        () => open("/alerts", `[data-cv-row-id="${zeroWidthCase}"]`, ""),
      ],
      [
        "case workspace opened, a case titled with 1 MiB of U+200B",
        () =>
          open(
            `/alert?alertId=${encodeURIComponent(zeroWidthCase)}`,
            heading,
            words.zeroWidth.slice(0, 1),
          ),
      ],
      [
        "assistant reply streamed with 1 MiB of U+200B",
        () => assistantReply(browser, bridge, origin, words),
      ],
    ].reduce(
      async (done, [name, measure]) => [
        ...(await done),
        { name, ...(await measure()) },
      ],
      Promise.resolve([]),
    );
  } finally {
    bridge.child.kill("SIGTERM");
  }
}

const bodyHolds = (start) => document.body.textContent.includes(start);

/** Each worded screen and an assistant reply, with `word` appended by a fresh stand-in. */
async function measureWorded(browser, origin, word) {
  const bridge = await startStandInBridge();
  const marker = word.slice(0, 12);
  try {
    const figures = [];
    for (const screen of WORDED_SCREENS) {
      for (const [path, members] of screen.words)
        await control(bridge, "/__control/words", { path, members, word });
      const path =
        typeof screen.page === "string"
          ? screen.page
          : await screen.page(bridge);
      const page = await newPage(browser, bridge);
      await page.goto(`${origin}${path}`);
      figures.push({
        name: screen.name,
        ...(await settle(page, 0, bodyHolds, marker)),
      });
      await page.context().close();
      await fetch(`${bridge.base}/__control/words`, { method: "DELETE" });
    }
    figures.push({
      name: "assistant reply of the word",
      ...(await assistantReply(browser, bridge, origin, ORDINARY, word)),
    });
    return figures;
  } finally {
    bridge.child.kill("SIGTERM");
  }
}

async function main() {
  await withExportInChromium(async (browser, origin) => {
    let worst = 0;
    const ordinaryWorded = await measureWorded(browser, origin, ORDINARY_WORD);
    for (const [wordName, word] of LONG_WORDS) {
      const worded = await measureWorded(browser, origin, word);
      worded.forEach(({ name, longest, drawnMs }, index) => {
        const plain = ordinaryWorded[index];
        worst = Math.max(worst, longest);
        console.log(
          `${name}, ${wordName} in its members: longest main-thread task ${longest.toFixed(0)} ms, drawn after ${drawnMs.toFixed(0)} ms (ordinary words: ${plain.longest.toFixed(0)} ms, ${plain.drawnMs.toFixed(0)} ms)`,
        );
      });
    }
    const ordinary = await measureAll(browser, origin, ORDINARY);
    const hostile = await measureAll(browser, origin, HOSTILE);
    hostile.forEach(({ name, longest, drawnMs }, index) => {
      const plain = ordinary[index];
      worst = Math.max(worst, longest);
      console.log(
        `${name}: longest main-thread task ${longest.toFixed(0)} ms, drawn after ${drawnMs.toFixed(0)} ms (ordinary words: ${plain.longest.toFixed(0)} ms, ${plain.drawnMs.toFixed(0)} ms)`,
      );
    });
    console.log(
      `longest main-thread task over all cases: ${worst.toFixed(0)} ms (target: none over ${TARGET_MS} ms, ${worst <= TARGET_MS ? "met" : "not met"})`,
    );
  });
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
