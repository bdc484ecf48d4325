// A long live tail in the real shell, scrolled as an operator scrolls it: with the mouse
// wheel and by its scroll position, down to its end and back, and with the keys from a row
// clicked, on both dock tabs. The page stays up throughout, the frame around it included,
// the rows drawn fill the view, and a clicked row keeps the focus wherever the keys go.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pointerClick, pressKeys, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const ALERTS = 300;
const CONTROL = "\uE009";
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";
// How far one wheel action scrolls, and how many at most it takes to reach an end.
const WHEEL_PX = 240;
const MAX_WHEEL_STEPS = 80;
const POSITION_STEP_PX = 97;
const KEY = { pageDown: "\uE00F", pageUp: "\uE00E", end: "\uE010", home: "\uE011", down: "\uE015" };
// How a key moves the box: "down" or "up" from where it was, or to its "bottom" or "top".
const KEY_STEPS = [
  ...Array.from({ length: 6 }, () => ["PageDown", KEY.pageDown, "down"]),
  ["End", KEY.end, "bottom"],
  ["Home", KEY.home, "top"],
  ["End", KEY.end, "bottom"],
  ["PageUp", KEY.pageUp, "up"],
  ["PageUp", KEY.pageUp, "up"],
  ["ArrowDown", KEY.down, "down"],
  ["Home", KEY.home, "top"],
];

const TABS = [
  { id: "live-alert-tail", box: '[data-testid="live-alert-tail-scroll"]' },
  { id: "recent-events", box: '[data-testid="recent-events-scroll"]' },
];

describe("a long live tail in the dock", () => {
  const profile = makeProfile();
  let shell;
  let session;

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, { standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
    ({ session } = shell);
    // The hub is connected once the link reads online; only then do alerts reach the page.
    await waitFor(
      async () =>
        (await session.execute(
          "return document.querySelector('[data-testid=\"bridge-link-status\"]')?.dataset.status ?? null",
        )) === "online",
      { what: "the link to read online", timeoutMs: 30000 },
    );
    if ((await session.count('button[aria-label="Show bottom dock"]')) === 1) await pressKeys(session, [CONTROL, "j"]);
    await waitFor(async () => (await session.count('[role="tabpanel"]')) === 1, { what: "the open dock" });
    const raised = await fetch(`${shell.apiBase}/__control/alerts`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ count: ALERTS, summary: "Scrolled alert" }),
    });
    assert.equal(raised.status, 201, "the stand-in raised the alerts");
  });

  after(() => shell?.close());

  // What the page shows after the last change has been drawn: whether the page and its
  // frame are still up, where the box is scrolled, and whether rows fill the view.
  const look = (box) =>
    session.evaluate(
      `await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
       const box = document.querySelector(args[0]);
       const rows = box ? [...box.querySelectorAll('[data-window-row]')] : [];
       let filled = false;
       if (box) {
         const view = box.getBoundingClientRect();
         // The points at the view's top, middle and foot lie on drawn rows, unless the list
         // ends above the foot.
         const spots = [view.top + 2, view.top + view.height / 2, view.bottom - 2];
         const listEnd = box.scrollHeight - box.scrollTop + view.top;
         filled = spots.every((y) => y >= listEnd || document.elementFromPoint(view.left + 40, y)?.closest('[data-window-row]') != null);
       }
       return {
         crashed: /couldn.t load/i.test(document.body.innerText),
         activityBar: document.querySelectorAll('[aria-label="Activity bar"]').length === 1,
         linkStatus: document.querySelector('[data-testid="bridge-link-status"]') !== null,
         box: box !== null,
         top: box?.scrollTop ?? 0,
         max: box ? box.scrollHeight - box.clientHeight : 0,
         lastDrawn: Number(rows.at(-1)?.dataset.windowRow ?? -1),
         setSize: Number(rows[0]?.getAttribute('aria-setsize') ?? 0),
         filled,
       };`,
      [box],
    ).then((outcome) => {
      if (!outcome.ok) throw new Error(outcome.error);
      return outcome.value;
    });

  // The faults a look shows; none while the page is up and fills the view.
  const faultsIn = (seen, where) => {
    const faults = [];
    if (seen.crashed) faults.push(`${where}: the page shows "This page couldn't load"`);
    if (!seen.activityBar) faults.push(`${where}: the activity bar is gone`);
    if (!seen.linkStatus) faults.push(`${where}: the link status is gone`);
    if (!seen.box) faults.push(`${where}: the list's box is gone`);
    else if (!seen.filled) faults.push(`${where}: rows do not fill the view at ${seen.top} of ${seen.max}`);
    return faults;
  };

  const wheel = async (box, deltaY) => {
    const element = (await session.command("POST", "/element", { using: "css selector", value: box }))[ELEMENT_KEY];
    await session.command("POST", "/actions", {
      actions: [
        {
          type: "wheel",
          id: "wheel",
          actions: [{ type: "scroll", x: 0, y: 0, deltaX: 0, deltaY, origin: { [ELEMENT_KEY]: element } }],
        },
      ],
    });
    await session.command("DELETE", "/actions");
  };

  for (const tab of TABS) {
    test(`stays up while ${tab.id} is scrolled through by wheel and by position`, async () => {
      await session.click(`[data-testid="dock-tab-${tab.id}"]`);
      await waitFor(async () => (await look(tab.box)).setSize >= ALERTS, {
        what: `${ALERTS} alerts in ${tab.id}`,
        timeoutMs: 15000,
      });
      const faults = [];

      // The wheel, down to the end and back to the top: the first turn used to take the page down.
      for (const [direction, deltaY] of [
        ["down", WHEEL_PX],
        ["up", -WHEEL_PX],
      ]) {
        let seen = await look(tab.box);
        for (let step = 0; step < MAX_WHEEL_STEPS; step += 1) {
          const atEnd = deltaY > 0 ? seen.top >= seen.max - 1 : seen.top <= 0;
          if (atEnd) break;
          await wheel(tab.box, deltaY);
          seen = await look(tab.box);
          const stepFaults = faultsIn(seen, `wheel ${direction}, turn ${step + 1}`);
          faults.push(...stepFaults);
          if (!seen.box) break;
        }
        if (seen.box && (deltaY > 0 ? seen.top < seen.max - 1 : seen.top > 0))
          faults.push(`the wheel ${direction} stopped at ${seen.top} of ${seen.max}`);
        if (seen.box && deltaY > 0 && seen.lastDrawn !== seen.setSize - 1)
          faults.push(`at the end the last row drawn is ${seen.lastDrawn} of ${seen.setSize}`);
        if (!seen.box) break;
      }
      await saveScreenshot(`dock-scroll-${tab.id}-wheel`);

      // By the scroll position: down in steps that fall between rows, to the end, and back.
      const start = await look(tab.box);
      if (start.box) {
        const down = [];
        for (let top = 0; top < start.max; top += POSITION_STEP_PX) down.push(top);
        down.push(start.max);
        for (const top of [...down, ...down.slice().reverse(), start.max, 0]) {
          await session.execute("document.querySelector(arguments[0]).scrollTop = arguments[1]; return null;", [
            tab.box,
            top,
          ]);
          const seen = await look(tab.box);
          faults.push(...faultsIn(seen, `scrolled to ${top}`));
          if (!seen.box) break;
        }
      }
      await saveScreenshot(`dock-scroll-${tab.id}-position`);
      assert.deepEqual(faults, []);
    });
  }
  // Where the box rests once a key's scroll has run its course, and where the focus is:
  // inside the list, and on the row that was clicked.
  const settled = (box) =>
    session
      .evaluate(
        `const box = document.querySelector(args[0]);
         let last = -1;
         for (let frame = 0; frame < 120; frame += 1) {
           await new Promise((done) => requestAnimationFrame(done));
           if (box.scrollTop === last && frame >= 3) break;
           last = box.scrollTop;
         }
         const active = document.activeElement;
         return {
           top: box.scrollTop,
           max: box.scrollHeight - box.clientHeight,
           inList: box.contains(active),
           onClickedRow: active !== null && active === window.__clickedRow,
           focused: active === document.body ? "the page" : active?.tagName ?? "nothing",
         };`,
        [box],
      )
      .then((outcome) => {
        if (!outcome.ok) throw new Error(outcome.error);
        return outcome.value;
      });

  // A real click: the pointer moves onto the element's middle, presses and lets go.
  const clickOn = async (selector) => {
    const element = (await session.command("POST", "/element", { using: "css selector", value: selector }))[
      ELEMENT_KEY
    ];
    await pointerClick(session, { [ELEMENT_KEY]: element });
  };

  for (const tab of TABS) {
    test(`keeps a clicked row of ${tab.id} focused while the keys scroll it to its ends`, async () => {
      await session.click(`[data-testid="dock-tab-${tab.id}"]`);
      await waitFor(async () => (await look(tab.box)).setSize >= ALERTS, {
        what: `${ALERTS} alerts in ${tab.id}`,
        timeoutMs: 15000,
      });
      await session.execute("document.querySelector(arguments[0]).scrollTop = 0; return null;", [tab.box]);
      const row = `${tab.box} [data-window-row="1"] a`;
      await clickOn(row);
      await session.execute("window.__clickedRow = document.querySelector(arguments[0]); return null;", [row]);
      let seen = await settled(tab.box);
      assert.deepEqual(
        { inList: seen.inList, onClickedRow: seen.onClickedRow },
        { inList: true, onClickedRow: true },
        `the click leaves the focus on ${seen.focused}`,
      );

      const faults = [];
      for (const [name, key, move] of KEY_STEPS) {
        const before = seen;
        await pressKeys(session, key);
        seen = await settled(tab.box);
        const where = `${name} from ${before.top} of ${before.max}`;
        if (!seen.inList || !seen.onClickedRow) faults.push(`${where}: the focus is on ${seen.focused}`);
        const moved = {
          down: seen.top > before.top || (before.top >= before.max - 1 && seen.top >= seen.max - 1),
          up: seen.top < before.top || (before.top <= 0 && seen.top <= 0),
          bottom: seen.top >= seen.max - 1,
          top: seen.top <= 0,
        }[move];
        if (!moved) faults.push(`${where}: the list did not move ${move}; it rests at ${seen.top} of ${seen.max}`);
      }
      await saveScreenshot(`dock-scroll-${tab.id}-keys`);
      assert.deepEqual(faults, []);
    });
  }
});
