// A walk through every screen of the console as a new user takes it, in the real shell at
// the default 1280×800 window: each screen is reached from its own entry (the activity bar,
// the command palette or a link on another screen), and on each the test checks that every
// control lies inside the window and inside the visible part of any box that clips it, that
// every chip and short label is drawn whole, that the page logged no error, and that Escape
// closes each dialog the screen opens. The walk is
// taken twice, the second time with the assistant pane open beside every screen, which leaves
// the screens far less room. A picture of each screen goes to
// build/test-output/screens/walk-<screen>.png (walk-pane-<screen>.png in the second walk).
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import {
  makeProfile,
  pressKeys,
  saveScreenshot,
  startSignedInShell,
  waitFor,
} from "./lib/norv-driver.mjs";

const KEY = {
  control: "\uE009",
  enter: "\uE007",
  escape: "\uE00C",
  arrowDown: "\uE015",
};

// Every screen with the way a user reaches it. `bar` is an activity-bar item's label,
// `palette` a palette entry's label, `link` a CSS selector on the screen named by `from`.
// `dialogs` lists the buttons (by their text) that open a dialog, drawer or popover there,
// each pressed after the buttons named in `before`.
const SCREENS = [
  { name: "dashboards", path: "/dashboards", bar: "Dashboards" },
  {
    name: "sources",
    path: "/sources",
    bar: "Sources",
    dialogs: [{ open: "Configure" }],
  },
  { name: "metrics", path: "/metrics", bar: "Metrics" },
  {
    name: "alerts",
    path: "/alerts",
    bar: "Alerts",
    dialogs: [{ open: "Display options" }, { open: "Save view" }],
  },
  {
    // The queue's keyboard road: Ctrl+F to the search, Arrow Down into the rows, Enter.
    name: "alert-workspace",
    path: "/alert",
    from: "alerts",
    link: '[data-testid="alert-workbench"] tbody tr[tabindex]',
    keys: [[KEY.control, "f"], KEY.arrowDown, KEY.enter],
  },
  { name: "silences", path: "/silences", bar: "Silences" },
  { name: "drift", path: "/drift", bar: "Commissioned drift" },
  { name: "traces", path: "/traces", bar: "Traces" },
  { name: "inspect", path: "/inspect", bar: "Message Inspector" },
  { name: "deviations", path: "/deviations", bar: "Deviations" },
  {
    name: "query",
    path: "/query",
    bar: "Query",
    dialogs: [{ before: ["Run Query"], open: "CLI Equivalent" }],
  },
  { name: "review", path: "/review", bar: "Review Queue" },
  { name: "healing", path: "/healing", palette: "Remediation review" },
  {
    name: "circuit-breakers",
    path: "/circuit-breakers",
    bar: "Circuit Breakers",
  },
  { name: "evidence", path: "/evidence", bar: "Evidence" },
  { name: "reports", path: "/reports", bar: "Reports" },
  { name: "analytics", path: "/analytics", bar: "Analytics" },
  {
    name: "analytics-adt",
    path: "/analytics/adt",
    from: "analytics",
    link: 'a[href="/analytics/adt"]',
  },
  { name: "network", path: "/network", bar: "Network intelligence" },
  { name: "partners", path: "/partners", bar: "Partners" },
  {
    name: "partner-detail",
    path: "/partners/",
    from: "partners",
    link: 'a[href^="/partners/"]',
  },
  { name: "vendor-comms", path: "/vendor-comms", bar: "Vendor Comms" },
  { name: "playbooks", path: "/playbooks", palette: "Playbooks" },
  { name: "remediation", path: "/remediation", palette: "Remediation history" },
  { name: "settings", path: "/settings", palette: "Settings" },
  {
    name: "alert-detail",
    path: "/alerts/",
    from: "overview",
    raiseAlert: true,
    link: '[data-testid="live-alert-row"] a[href^="/alerts/"], a[data-testid="live-alert-row"]',
  },
  { name: "overview", path: "/", palette: "Fleet overview" },
];

// The two walks: the screens alone, then each beside the open assistant pane.
const WALKS = [
  { name: "with the assistant pane closed", isPaneOpen: false, prefix: "" },
  { name: "with the assistant pane open", isPaneOpen: true, prefix: "pane-" },
];

// Runs in the page: the controls that a user cannot see or reach without scrolling sideways.
// A control counts when it is drawn (some size, visible, not inside an inert or hidden
// subtree). Its box must lie inside the window and, along each axis, inside every ancestor
// that clips that axis: any overflow other than visible clips sideways, while only hidden
// or clip overflow clips up and down (a box that scrolls up and down is how long lists are
// read). A box that can scroll sideways is reported as well.
function unreachableControls() {
  const CONTROLS =
    'button, a[href], input:not([type="hidden"]), select, textarea, [role="button"], [role="tab"], ' +
    '[role="menuitem"], [role="checkbox"], [role="switch"], [role="combobox"], [tabindex]:not([tabindex="-1"])';
  const SLACK = 1;
  const describe = (el) => {
    const label =
      el.getAttribute("aria-label") ||
      el.textContent?.trim().replace(/\s+/g, " ").slice(0, 40) ||
      el.getAttribute("name") ||
      el.getAttribute("placeholder") ||
      "";
    return `${el.tagName.toLowerCase()}${el.dataset.testid ? `[${el.dataset.testid}]` : ""} "${label}"`;
  };
  const found = [];
  const sideways = new Set();
  for (const el of document.querySelectorAll(CONTROLS)) {
    if (el.closest('[inert], [aria-hidden="true"]')) continue;
    const rect = el.getBoundingClientRect();
    if (rect.width < 2 || rect.height < 2) continue;
    if (getComputedStyle(el).visibility !== "visible") continue;
    const box = {
      left: 0,
      top: 0,
      right: window.innerWidth,
      bottom: window.innerHeight,
    };
    let scrollsVertically = false;
    for (
      let a = el.parentElement;
      a && a !== document.body;
      a = a.parentElement
    ) {
      const style = getComputedStyle(a);
      if (style.overflowX === "visible" && style.overflowY === "visible")
        continue;
      const r = a.getBoundingClientRect();
      if (style.overflowX !== "visible") {
        box.left = Math.max(box.left, r.left);
        box.right = Math.min(box.right, r.right);
        if (
          (style.overflowX === "auto" || style.overflowX === "scroll") &&
          a.scrollWidth > a.clientWidth + SLACK
        )
          sideways.add(a);
      }
      if (style.overflowY === "hidden" || style.overflowY === "clip") {
        box.top = Math.max(box.top, r.top);
        box.bottom = Math.min(box.bottom, r.bottom);
      } else if (style.overflowY !== "visible") {
        scrollsVertically = true;
      }
    }
    const outsideSideways =
      rect.left < box.left - SLACK || rect.right > box.right + SLACK;
    // A control below a box that scrolls up and down is reached by scrolling it.
    const outsideUpDown =
      !scrollsVertically &&
      (rect.top < box.top - SLACK || rect.bottom > box.bottom + SLACK);
    if (outsideSideways || outsideUpDown) {
      found.push(
        `${describe(el)} at x ${Math.round(rect.left)}–${Math.round(rect.right)}, y ${Math.round(rect.top)}–${Math.round(rect.bottom)} ` +
          `outside x ${Math.round(box.left)}–${Math.round(box.right)}, y ${Math.round(box.top)}–${Math.round(box.bottom)}`,
      );
    }
  }
  for (const box of sideways) {
    found.push(
      `${describe(box)} scrolls sideways (${box.scrollWidth} px of content in ${box.clientWidth} px)`,
    );
  }
  return found;
}

// Runs in the page: the chips and short labels that are not drawn whole. A badge, a
// detector chip or a class label names something in a few words, so unlike free text (a
// title, a name, a summary), which may end in an ellipsis over its tooltip, it is never cut
// short: its text fits its own box, and no ancestor that clips sideways cuts into that box.
function clippedLabels() {
  const LABELS =
    '[data-slot="badge"], [data-slot="kind-chip"], [data-slot="class-label"]';
  const SLACK = 1;
  const found = [];
  for (const el of document.querySelectorAll(LABELS)) {
    if (el.closest('[inert], [aria-hidden="true"]')) continue;
    // Squeezed to nothing still counts; only what is not laid out at all is skipped.
    if (el.getClientRects().length === 0) continue;
    const style = getComputedStyle(el);
    if (style.visibility !== "visible") continue;
    const rect = el.getBoundingClientRect();
    const text = el.textContent?.trim().replace(/\s+/g, " ").slice(0, 40) ?? "";
    const where = `${el.dataset.slot} "${text}" at x ${Math.round(rect.left)}–${Math.round(rect.right)}`;
    // An inline box has no scroll size of its own; its ancestors still clip it.
    if (style.display !== "inline" && el.scrollWidth > el.clientWidth + SLACK) {
      found.push(
        `${where} holds ${el.scrollWidth} px of text in ${el.clientWidth} px`,
      );
      continue;
    }
    for (
      let a = el.parentElement;
      a && a !== document.body;
      a = a.parentElement
    ) {
      if (getComputedStyle(a).overflowX === "visible") continue;
      const r = a.getBoundingClientRect();
      if (rect.left < r.left - SLACK || rect.right > r.right + SLACK) {
        found.push(
          `${where} is cut by a box at x ${Math.round(r.left)}–${Math.round(r.right)}`,
        );
        break;
      }
    }
  }
  return found;
}

// Runs in the page once: collects what the page reports as an error from here on.
function collectPageErrors() {
  if (window.__walkErrors) return null;
  window.__walkErrors = [];
  window.__walkResizeDeferrals = 0;
  window.addEventListener("error", (event) => {
    // A resize notice left for the next frame, when a layout settles over two frames, is
    // counted apart: only one that keeps coming back is a loop (see settledResizes).
    if (/^ResizeObserver loop/.test(event.message ?? "")) {
      window.__walkResizeDeferrals += 1;
      return;
    }
    window.__walkErrors.push(`error: ${event.message}`);
  });
  window.addEventListener("unhandledrejection", (event) =>
    window.__walkErrors.push(`unhandled rejection: ${String(event.reason)}`),
  );
  const original = console.error.bind(console);
  console.error = (...args) => {
    window.__walkErrors.push(
      `console.error: ${args.map(String).join(" ").slice(0, 300)}`,
    );
    original(...args);
  };
  return null;
}

describe("a walk through every screen at 1280×800", () => {
  const profile = makeProfile();
  let shell;
  let session;
  const visited = new Set();

  const pathname = () => session.execute("return location.pathname;");
  const openDialogs = () =>
    session.count(
      // A tooltip (shown when the focus returns to the button that opened a dialog) is not one.
      '[role="dialog"], [role="alertdialog"], [role="menu"], [data-state="open"][role="listbox"], ' +
        '[data-radix-popper-content-wrapper]:not(:has([role="tooltip"]))',
    );

  // Clicks the first drawn element that matches through WebDriver, as a pointer would,
  // once it is scrolled into the middle of its scrolling box.
  async function clickElement(selector) {
    const found = await session.execute(
      `const el = [...document.querySelectorAll(arguments[0])]
         .find((e) => e.getClientRects().length > 0 && e.offsetHeight > 0);
       if (!el) return false;
       document.querySelectorAll('[data-walk-click]').forEach((e) => e.removeAttribute('data-walk-click'));
       el.setAttribute('data-walk-click', '1');
       el.scrollIntoView({ block: 'center', inline: 'nearest' });
       return true;`,
      [selector],
    );
    assert.ok(
      found,
      `something drawn matches ${selector} on ${await pathname()}`,
    );
    const element = await session.command("POST", "/element", {
      using: "css selector",
      value: '[data-walk-click="1"]',
    });
    const id = Object.values(element)[0];
    await session.command("POST", `/element/${id}/click`, {});
  }

  async function clickButtonByText(text) {
    const marked = await session.execute(
      `const wanted = arguments[0];
       const button = [...document.querySelectorAll('button, [role="button"]')]
         .find((b) => b.textContent.trim() === wanted && b.getClientRects().length > 0 && !b.disabled);
       if (!button) return false;
       document.querySelectorAll('[data-walk-target]').forEach((b) => b.removeAttribute('data-walk-target'));
       button.setAttribute('data-walk-target', '1');
       return true;`,
      [text],
    );
    assert.ok(marked, `a "${text}" button on ${await pathname()}`);
    await clickElement('[data-walk-target="1"]');
  }

  // Raises a hub alert on the stand-in Bridge and opens the bottom dock on the live alert tail.
  async function raiseAlertIntoTail() {
    const raised = await fetch(`${shell.apiBase}/__control/alerts`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        severity: "critical",
        summary: "PV1-3 assigned location missing in ADT^A01",
      }),
    });
    assert.equal(raised.ok, true);
    if ((await session.count('button[aria-label="Show bottom dock"]')) > 0)
      await clickElement('button[aria-label="Show bottom dock"]');
    await clickElement('[data-testid="dock-tab-live-alert-tail"]');
  }

  // Presses Escape until nothing is open over the screen, so one check's leftovers never
  // stand in the next one's way.
  async function closeEverything() {
    for (let i = 0; i < 3 && (await openDialogs()) > 0; i += 1) {
      await pressKeys(session, KEY.escape);
      await sleep(200);
    }
  }

  async function typeText(text) {
    await pressKeys(session, ...text.split(""));
  }

  async function reach(screen) {
    if (screen.bar) {
      await clickElement(
        `nav[aria-label="Activity bar"] [aria-label="${screen.bar}"]`,
      );
    } else if (screen.palette) {
      await pressKeys(session, [KEY.control, "k"]);
      await waitFor(
        async () => (await session.count('[role="dialog"] input')) > 0,
        {
          what: "the command palette",
        },
      );
      await typeText(screen.palette);
      await sleep(200);
      await pressKeys(session, KEY.enter);
      await closeEverything();
    } else {
      assert.ok(
        visited.has(screen.from),
        `${screen.name} is reached from ${screen.from}`,
      );
      if (screen.raiseAlert) await raiseAlertIntoTail();
      await waitFor(async () => (await session.count(screen.link)) > 0, {
        what: `a link to ${screen.name}`,
        timeoutMs: 30000,
      });
      if (screen.keys) {
        await pressKeys(session, ...screen.keys);
      } else {
        await clickElement(screen.link);
      }
    }
    await waitFor(
      async () => {
        const now = await pathname();
        return screen.path.endsWith("/") && screen.path !== "/"
          ? now.startsWith(screen.path) && now.length > screen.path.length
          : now === screen.path;
      },
      { what: `the address ${screen.path}`, describe: pathname },
    );
  }

  // Waits until the screen stops changing: no skeletons and the same text twice in a row.
  async function settle() {
    let last = "";
    await waitFor(
      async () => {
        const now = await session.execute(
          `return document.querySelectorAll('[data-slot="skeleton"], [aria-busy="true"]').length + ':' +
            document.body.innerText.length;`,
        );
        const isSteady = now === last && now.startsWith("0:");
        last = now;
        return isSteady;
      },
      { what: "the screen to settle", intervalMs: 400, timeoutMs: 20000 },
    ).catch(() => undefined);
  }

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    // A day of open cases, one for each detector kind, so the queue shows every kind's chip,
    // the coverage gap's endpoint among them.
    shell = await startSignedInShell(profile, {
      standinEnv: { NORV_STANDIN_ALERT_CASES: "9" },
    });
    session = shell.session;
    visited.add("overview");
    const size = await session.execute(
      "return [window.innerWidth, window.innerHeight];",
    );
    assert.deepEqual(size, [1280, 800], "the window opens at its default size");
    await session.execute(`(${collectPageErrors})(); return null;`);
  });

  after(async () => {
    await shell?.close();
  });

  // A resize notice deferred to the next frame happens when a layout settles over two
  // frames, and the browser reports it as an error event; a screen whose layout never
  // settles keeps raising it, frame after frame. So after any such notice, the screen
  // must go a whole quiet second without another.
  async function settledResizes(path) {
    const deferrals = () =>
      session.execute("return window.__walkResizeDeferrals;");
    if ((await deferrals()) === 0) return;
    await session.execute("window.__walkResizeDeferrals = 0; return null;");
    await sleep(1000);
    assert.equal(
      await deferrals(),
      0,
      `resize notices keep coming on ${path}: its layout does not settle`,
    );
  }

  // Opens or closes the assistant pane with its title-bar button, as a user would.
  async function setAssistantPane(isOpen) {
    const toggle = isOpen ? "Show right panel" : "Hide right panel";
    if ((await session.count(`button[aria-label="${toggle}"]`)) > 0)
      await clickElement(`button[aria-label="${toggle}"]`);
    await waitFor(
      async () =>
        (await session.count(
          `button[aria-label="${isOpen ? "Hide right panel" : "Show right panel"}"]`,
        )) > 0,
      { what: `the assistant pane to ${isOpen ? "open" : "close"}` },
    );
  }

  for (const walk of WALKS) {
    describe(walk.name, () => {
      for (const screen of SCREENS) {
        test(`${screen.name}: reached, inside the window, no page error, Escape closes its dialogs`, async () => {
          await checkScreen(screen, walk);
        });
      }
    });
  }

  async function checkScreen(screen, walk) {
    await closeEverything();
    await reach(screen);
    visited.add(screen.name);
    // The pane stays as the walk wants it on every screen, whatever the last one did to it.
    await setAssistantPane(walk.isPaneOpen);
    await settle();
    await saveScreenshot(`walk-${walk.prefix}${screen.name}`, {
      settleMs: 300,
    });

    const outside = await session.execute(`return (${unreachableControls})();`);
    assert.deepEqual(outside, [], `controls out of reach on ${screen.path}`);
    const clipped = await session.execute(`return (${clippedLabels})();`);
    assert.deepEqual(
      clipped,
      [],
      `chips and labels cut short on ${screen.path}`,
    );

    for (const dialog of screen.dialogs ?? []) {
      for (const step of dialog.before ?? []) {
        await clickButtonByText(step);
        await settle();
      }
      await clickButtonByText(dialog.open);
      await waitFor(async () => (await openDialogs()) > 0, {
        what: `what "${dialog.open}" opens`,
      });
      await saveScreenshot(
        `walk-${walk.prefix}${screen.name}-${dialog.open.toLowerCase().replace(/\W+/g, "-")}`,
        {
          settleMs: 200,
        },
      );
      const inDialog = await session.execute(
        `return (${unreachableControls})();`,
      );
      assert.deepEqual(
        inDialog,
        [],
        `controls out of reach in "${dialog.open}"`,
      );
      const clippedInDialog = await session.execute(
        `return (${clippedLabels})();`,
      );
      assert.deepEqual(
        clippedInDialog,
        [],
        `chips and labels cut short in "${dialog.open}"`,
      );
      await pressKeys(session, KEY.escape);
      await waitFor(async () => (await openDialogs()) === 0, {
        what: `Escape to close "${dialog.open}"`,
      });
    }

    const errors = await session.execute(
      "const errors = window.__walkErrors.splice(0); return errors;",
    );
    assert.deepEqual(errors, [], `page errors on ${screen.path}`);
    await settledResizes(screen.path);
  }
});
