// The real-window half of the evidence benchmark: starts the built executable signed in
// with the stand-in Bridge, opens an alert case, and for each message has the page read
// an occurrence's evidence again with the message put in its place. WebKit reports no
// long tasks, so what it prints is the longest the page's main thread stood still (the
// longest gap between timers asked for every few milliseconds) from the evidence's
// arrival until a second after the raw view shows it, and likewise for the switch to
// the decoded view. Needs a desktop: run it through scripts/with-desktop.sh with NORV_BIN.
import { makeProfile, startSignedInShell, waitFor } from "../native/tests/e2e/lib/norv-driver.mjs";
import { answered, endState, narrowView, wrapLine } from "./lib/evidence-end.mjs";

const CASE = "case-seed-00001";
const SETTLE_MS = 1000;

// Installed in the page: evidence read while `__benchEvidence` is set waits for its
// release and then carries that content; a heartbeat keeps the longest gap since its start.
function installInPage() {
  const original = window.fetch;
  window.fetch = async (input, init) => {
    const response = await original(input, init);
    const bench = window.__benchEvidence;
    const url = typeof input === "string" ? input : input.url;
    if (!bench || !/\/evidence$/.test(new URL(url, location.href).pathname)) return response;
    const body = await response.json();
    await new Promise((resolve) => (bench.release = resolve));
    body.data.content = bench.content;
    body.data.isMasked = false;
    body.data.highlights = [];
    return new Response(JSON.stringify(body), {
      status: response.status,
      headers: response.headers,
    });
  };
  window.__benchBeat = {
    last: 0,
    longest: 0,
    start() {
      this.last = performance.now();
      this.longest = 0;
    },
  };
  const beat = () => {
    const now = performance.now();
    window.__benchBeat.longest = Math.max(window.__benchBeat.longest, now - window.__benchBeat.last);
    window.__benchBeat.last = now;
    setTimeout(beat, 4);
  };
  beat();
}

async function measure(session, message, occurrence) {
  await session.execute(
    `window.__benchEvidence = { content: arguments[0], release: null };
     [...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.startsWith('Occurrences')).click();
     return null;`,
    [message.content],
  );
  // Choosing an occurrence reads its evidence again, through the page's own fetch.
  await waitFor(async () => (await session.count("tbody tr")) > occurrence, {
    what: "the occurrences",
  });
  await session.execute(`document.querySelectorAll('tbody tr')[arguments[0]].click(); return null;`, [occurrence]);
  await waitFor(async () => session.execute("return Boolean(window.__benchEvidence.release)"), {
    what: "the evidence request",
  });
  await session.execute("window.__benchBeat.start(); window.__benchEvidence.release(); return null;");
  await waitFor(
    () =>
      session.execute(
        `return Boolean(document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]')?.hasChildNodes());`,
      ),
    { what: "the raw view", timeoutMs: 60000, intervalMs: 50 },
  );
  await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
  const raw = await session.execute("return window.__benchBeat.longest;");
  const wrapped = message.wrap ? await wrapAndScroll(session, message) : null;
  if (wrapped?.failure) return { raw, wrapped };
  await session.execute(
    `window.__benchEvidence = null;
     window.__benchBeat.start();
     [...document.querySelectorAll('button')].find((button) => button.textContent === 'Decoded').click();
     return null;`,
  );
  await new Promise((resolve) => setTimeout(resolve, SETTLE_MS + 500));
  const decoded = await session.execute("return window.__benchBeat.longest;");
  await session.execute(
    "[...document.querySelectorAll('button')].find((button) => button.textContent === 'Raw').click(); return null;",
  );
  return { raw, decoded, wrapped };
}

/**
 * As in Chromium: presses Wrap, scrolls to the end, reads where the view stands a second
 * later, then narrows the view, and turns Wrap off again at the line's start. A page that does not answer within the limit, or whose web
 * process ends, is reported as that, with the steps it got through.
 */
async function wrapAndScroll(session, message) {
  const figures = {};
  const inPage = (what, script, args) => answered(session.execute(script, args), what);
  const settle = () => new Promise((resolve) => setTimeout(resolve, SETTLE_MS + 500));
  try {
    await inPage(
      "after pressing Wrap",
      `window.__benchLastCharacters = arguments[0];
       window.__benchBeat.start();
       [...document.querySelectorAll('button')].find((button) => button.textContent === 'Wrap').click();
       return null;`,
      [message.drawnTail ?? message.content.slice(-8)],
    );
    await settle();
    figures.wrapTask = await inPage("after pressing Wrap", "return window.__benchBeat.longest;");
    await inPage(
      "after scrolling to the end",
      `window.__benchBeat.start();
       const box = document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]');
       box.scrollTo({ top: box.scrollHeight });
       return null;`,
    );
    await settle();
    figures.endTask = await inPage("after scrolling to the end", "return window.__benchBeat.longest;");
    Object.assign(figures, await inPage("after scrolling to the end", `return (${endState})();`));
    await inPage(
      "after narrowing the view",
      `window.__benchBeat.start(); (${narrowView})(); return null;`,
    );
    await settle();
    figures.resizeTask = await inPage("after narrowing the view", "return window.__benchBeat.longest;");
    await inPage(
      "after narrowing the view",
      `document.querySelector('[data-testid="hl7-raw"], [data-testid="evidence-raw"]').scrollTo({ top: 0 });
       return null;`,
    );
    await settle();
    await inPage(
      "after turning Wrap off",
      `window.__benchBeat.start();
       [...document.querySelectorAll('button')].find((button) => button.textContent === 'Wrap').click();
       return null;`,
    );
    await settle();
    figures.unwrapTask = await inPage("after turning Wrap off", "return window.__benchBeat.longest;");
  } catch (error) {
    figures.failure = String(error.message).slice(0, 300);
  }
  return figures;
}

export async function shellFigures(messages, { taskTargetMs }) {
  if (!process.env.DISPLAY) throw new Error("run the Norv window part under scripts/with-desktop.sh");
  const shell = await startSignedInShell(makeProfile(), {
    standinEnv: {
      NORV_STANDIN_ALERTS_PER_HOUR: "0",
      NORV_STANDIN_ALERT_CASES: "3",
    },
  });
  try {
    const { session } = shell;
    await session.execute(`location.assign('/alert?alertId=${CASE}'); return null;`);
    await waitFor(async () => (await session.count('[data-testid="alert-workspace"]')) === 1, {
      what: "the alert workspace",
      timeoutMs: 40000,
    });
    await session.execute(`(${installInPage})(); return null;`);
    console.log(`Evidence on /alert, Norv window (target: no stall over ${taskTargetMs} ms)`);
    let occurrence = 0;
    for (const message of messages) {
      // A different occurrence each time, so that choosing it reads its evidence again.
      occurrence = (occurrence + 1) % 2;
      const { raw, decoded, wrapped } = await measure(session, message, occurrence);
      const decodedPart = decoded === undefined ? "" : `, decoded view ${decoded.toFixed(0)} ms`;
      console.log(`  ${message.name}: raw view stood still ${raw.toFixed(0)} ms at most${decodedPart}`);
      if (wrapped) console.log(`    ${wrapLine(wrapped, taskTargetMs)} (the longest it stood still)`);
      // A web process that ended or stands still leaves nothing to measure the next case in.
      if (wrapped?.failure) break;
    }
  } finally {
    await shell.close();
  }
}
