#!/usr/bin/env node
// Prints, in the real Norv window, how the screens that draw the Bridge's words bear one word
// of 1 MiB without a space (and 1 MiB of one CJK ideograph) appended by the stand-in Bridge to
// the members each screen draws, beside the same screens with an ordinary word: the case
// page's evidence cells, /drift, /network, /silences, /evidence, /review and /sources.
// WebKit reports no long tasks, so for each it prints the longest the page's main thread kept
// a timer asked for every 4 ms waiting, from the page being ready until the word is drawn and
// the page has settled for a second, and the time until it was drawn.
// Target: no stall over 500 ms.
//
// usage: scripts/with-desktop.sh env NORV_BIN=build/norv node bench/bridge-words-shell.mjs
import {
  makeProfile,
  startSignedInShell,
  waitFor,
} from "../native/tests/e2e/lib/norv-driver.mjs";
import {
  control,
  LONG_WORDS,
  ORDINARY_WORD,
  WORDED_SCREENS,
} from "./lib/bridge-words.mjs";
import { openInWindow } from "./lib/window-page.mjs";

const TARGET_MS = 500;
const SETTLE_MS = 1000;
const DRAWN_TIMEOUT_MS = 300_000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openScreen(session, path, marker) {
  await openInWindow(session, path);
  const from = await session.execute("return performance.now();");
  await waitFor(
    async () =>
      (await session.execute(
        "return document.body.textContent.includes(arguments[0]);",
        [marker],
      )) === true,
    { what: `${path} drawn`, timeoutMs: DRAWN_TIMEOUT_MS, intervalMs: 50 },
  );
  const drawn = (await session.execute("return performance.now();")) - from;
  await sleep(SETTLE_MS);
  const longest = await session.execute("return window.__benchBeat.longest;");
  return { longest, drawn };
}

async function measureWorded(session, bridge, word) {
  const figures = [];
  for (const screen of WORDED_SCREENS) {
    for (const [path, members] of screen.words)
      await control(bridge, "/__control/words", { path, members, word });
    const path =
      typeof screen.page === "string" ? screen.page : await screen.page(bridge);
    try {
      figures.push({
        name: screen.name,
        ...(await openScreen(session, path, word.slice(0, 12))),
      });
    } catch (error) {
      figures.push({ name: screen.name, error: error.message });
    }
    await fetch(`${bridge.base}/__control/words`, { method: "DELETE" });
    // Away to a page that reads none of these answers, so the next screen opens afresh.
    await session.execute("location.assign('/settings?tab=about'); return null;");
    await sleep(1500);
  }
  return figures;
}

async function main() {
  if (!process.env.DISPLAY)
    throw new Error("run this under scripts/with-desktop.sh");
  const shell = await startSignedInShell(makeProfile(), {
    standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" },
  });
  try {
    const { session, apiBase } = shell;
    await session.command("POST", "/timeouts", { script: 600_000 });
    const bridge = { base: apiBase };
    const ordinary = await measureWorded(session, bridge, ORDINARY_WORD);
    let worst = 0;
    for (const [wordName, word] of LONG_WORDS) {
      const worded = await measureWorded(session, bridge, word);
      worded.forEach((figure, index) => {
        const plain = ordinary[index];
        if (figure.error) {
          console.log(`${figure.name}, ${wordName}: ${figure.error}`);
          return;
        }
        worst = Math.max(worst, figure.longest);
        console.log(
          `${figure.name}, ${wordName} in its members: stood still ${figure.longest.toFixed(0)} ms at most, drawn after ${figure.drawn.toFixed(0)} ms (ordinary words: ${plain.longest?.toFixed(0)} ms, ${plain.drawn?.toFixed(0)} ms)`,
        );
      });
    }
    console.log(
      `longest stall in the real window over all cases: ${worst.toFixed(0)} ms (target: none over ${TARGET_MS} ms, ${worst <= TARGET_MS ? "met" : "not met"})`,
    );
  } finally {
    await shell.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
