#!/usr/bin/env node
// Prints the alert queue's keyboard movement in the real window: starts the built
// executable signed in with the stand-in Bridge seeded with 10,000 open alert cases (and
// their feed alerts), opens the queue, opens the first case's peek and moves it with the
// arrow keys every 100 ms for 35 s, which spans three of the feed's 10-second refreshes.
// WebKit reports no long tasks, so what it prints is the longest gap between frames (and
// between timers asked for every few milliseconds) while moving, and the next longest.
//
// usage: scripts/with-desktop.sh env NORV_BIN=build/norv node bench/alert-queue-shell.mjs [cases] [runs]
import {
  makeProfile,
  startSignedInShell,
  waitFor,
} from "../native/tests/e2e/lib/norv-driver.mjs";
import { median } from "./lib/figures.mjs";

const CASES = Number(process.argv[2] ?? 10_000);
const RUNS = Number(process.argv[3] ?? 1);
const MOVING_MS = 35_000;
const TARGET_MS = 200;

// Installed in the page: the gaps between animation frames and between short timers, each
// kept with the time it ended, from `start()` on.
function installWatch() {
  const watch = { frames: [], beats: [], running: false };
  window.__benchWatch = watch;
  let lastFrame = 0;
  let lastBeat = 0;
  const frame = (now) => {
    if (!watch.running) return;
    if (lastFrame) watch.frames.push([now - lastFrame, now]);
    lastFrame = now;
    requestAnimationFrame(frame);
  };
  const beat = () => {
    if (!watch.running) return;
    const now = performance.now();
    if (lastBeat) watch.beats.push([now - lastBeat, now]);
    lastBeat = now;
    setTimeout(beat, 4);
  };
  watch.start = () => {
    watch.running = true;
    lastFrame = 0;
    lastBeat = 0;
    requestAnimationFrame(frame);
    beat();
  };
  watch.stop = () => {
    watch.running = false;
  };
}

// Moves the focused case, with its peek, ten rows down and ten up, again and again.
function move(durationMs) {
  return new Promise((resolve) => {
    const begin = performance.now();
    let step = 0;
    const timer = setInterval(() => {
      const key = Math.floor(step / 10) % 2 === 0 ? "ArrowDown" : "ArrowUp";
      step += 1;
      document.activeElement?.dispatchEvent(
        new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }),
      );
      if (performance.now() - begin > durationMs) {
        clearInterval(timer);
        resolve(step);
      }
    }, 100);
  });
}

async function run() {
  const shell = await startSignedInShell(makeProfile(), {
    standinEnv: {
      NORV_STANDIN_ALERTS_PER_HOUR: "0",
      NORV_STANDIN_ALERT_CASES: String(CASES),
      NORV_STANDIN_ALERT_CASE_OCCURRENCES: "1",
    },
  });
  try {
    const { session } = shell;
    await session.execute("location.assign('/alerts'); return null;");
    await waitFor(async () => (await session.count("[data-cv-row-id]")) > 0, {
      what: "the alert queue",
      timeoutMs: 120_000,
    });
    // The first refreshes read the whole feed; the figure is of the ones that follow.
    await new Promise((resolve) => setTimeout(resolve, 12_000));
    await session.execute(
      `(${installWatch})();
       const row = document.querySelector('[data-cv-row-id]');
       row.focus();
       row.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', bubbles: true, cancelable: true }));
       return null;`,
    );
    await waitFor(
      async () => (await session.count('[data-slot="inline-peek"]')) === 1,
      { what: "the peek" },
    );
    // Longer than the driver lets one script run: started here, and read once it is done.
    await session.execute(
      `window.__benchWatch.start();
       window.__benchMoved = null;
       (${move})(${MOVING_MS}).then((steps) => {
         window.__benchWatch.stop();
         window.__benchMoved = steps;
       });
       return null;`,
    );
    await waitFor(
      async () =>
        (await session.execute("return window.__benchMoved;")) !== null,
      {
        what: "the end of the movement",
        timeoutMs: MOVING_MS + 60_000,
        intervalMs: 1000,
      },
    );
    const result = await session.evaluate(
      `const { frames, beats } = window.__benchWatch;
       const focused = document.activeElement?.getAttribute('data-cv-row-id');
       return { steps: window.__benchMoved, focused, frames, beats };`,
    );
    return result.value;
  } finally {
    await shell.close();
  }
}

function longest(gaps, count) {
  return gaps
    .map(([gap]) => gap)
    .sort((a, b) => b - a)
    .slice(0, count);
}

if (!process.env.DISPLAY || !process.env.NORV_BIN) {
  throw new Error(
    "run it under scripts/with-desktop.sh with NORV_BIN naming the built executable",
  );
}
console.log(
  `Alert queue in the Norv window: ${CASES} cases, ${MOVING_MS / 1000} s of keyboard movement with the peek open`,
);
const figures = [];
for (let index = 0; index < RUNS; index += 1) {
  const { steps, focused, frames, beats } = await run();
  const frameGaps = longest(frames, 3);
  const beatGaps = longest(beats, 3);
  figures.push(frameGaps[0] ?? 0);
  console.log(
    `  run ${index + 1}: ${steps} steps (ending on ${focused ?? "no row"}); longest gaps between frames ${frameGaps
      .map((gap) => gap.toFixed(0))
      .join(
        ", ",
      )} ms; between timers ${beatGaps.map((gap) => gap.toFixed(0)).join(", ")} ms; ${
      frames.filter(([gap]) => gap > 50).length
    } frame gaps over 50 ms`,
  );
}
console.log(
  `longest gap between frames while moving: ${median(figures).toFixed(0)} ms median of ${RUNS} (target ≤ ${TARGET_MS} ms)`,
);
