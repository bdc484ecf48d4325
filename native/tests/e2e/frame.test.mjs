// The frame the page draws around every screen, in the real shell under a real window
// manager: the command palette opened by its chord, the title bar's window buttons and a
// drag of the title bar. Keys and pointer moves go through the X server (xdotool), as a
// person's would. A screenshot of the open palette goes to build/test-output/screens/.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { NorvSession, makeProfile, saveScreenshot, waitFor } from "./lib/norv-driver.mjs";

const run = promisify(execFile);
const REPO = fileURLToPath(new URL("../../../", import.meta.url));
const BRIDGE_BIN = join(REPO, "standins/bridge/bridge.mjs");
const TITLE = "Norv by Corvane Health";

const xdotool = async (...args) =>
  (await run("xdotool", args, { env: process.env })).stdout.trim();

/** The X window state atoms of a window, e.g. _NET_WM_STATE_MAXIMIZED_VERT. */
async function netWmState(windowId) {
  const { stdout } = await run("xprop", ["-id", windowId, "_NET_WM_STATE"]);
  return stdout;
}

async function isViewable(windowId) {
  const { stdout } = await run("xwininfo", ["-id", windowId]);
  return /Map State: IsViewable/.test(stdout);
}

async function geometry(windowId) {
  const out = await xdotool("getwindowgeometry", "--shell", windowId);
  const values = Object.fromEntries(
    out.split("\n").map((line) => line.split("=")),
  );
  return { x: Number(values.X), y: Number(values.Y) };
}

describe("the window frame", () => {
  const profile = makeProfile();
  let windowManager;
  let session;
  let windowId;

  const count = (selector) => session.count(selector);
  const clickButton = (label) => session.click(`button[aria-label="${label}"]`);

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    // Minimizing, maximizing and moving a window are the window manager's work.
    windowManager = spawn("openbox", ["--sm-disable"], {
      env: process.env,
      stdio: "ignore",
    });
    await waitFor(
      async () =>
        /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(
          (await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"])).stdout,
        ),
      { what: "the window manager" },
    );
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: BRIDGE_BIN,
        NORV_STANDIN_ALERTS_PER_HOUR: "0",
      },
    });
    windowId = await waitFor(
      async () =>
        (
          await xdotool("search", "--onlyvisible", "--name", `^${TITLE}$`)
        ).split("\n")[0],
      { what: "the Norv window" },
    );
    // A first start greets the user; these checks begin after it was dismissed.
    await waitFor(
      async () =>
        (await session.execute(
          `const skip = [...document.querySelectorAll('[role="dialog"] button')]
             .find((button) => button.textContent === "Skip for now");
           if (skip) skip.click();
           return Boolean(skip);`,
        )) === true,
      { what: "the welcome dialog" },
    );
    await waitFor(async () => (await count('[role="dialog"]')) === 0, {
      what: "the welcome dialog to close",
    });
    await xdotool("windowactivate", "--sync", windowId);
  });

  after(async () => {
    await session?.close();
    windowManager?.kill("SIGTERM");
  });

  test("Ctrl+K opens the command palette, and a picked command navigates", async () => {
    // The window opens on the home route, which the title bar names by the product.
    assert.equal(await session.execute("return location.pathname"), "/");
    // Keys go to the focused window, as they would from a keyboard.
    await xdotool("windowactivate", "--sync", windowId);
    await xdotool("windowfocus", "--sync", windowId);
    const palette = '[placeholder="Type a Norv command…"]';
    await xdotool("key", "--clearmodifiers", "ctrl+k");
    await waitFor(async () => (await count(palette)) === 1, {
      what: "the command palette",
    });
    await saveScreenshot("command-palette");

    await xdotool("key", "--clearmodifiers", "ctrl+k");
    await waitFor(async () => (await count(palette)) === 0, {
      what: "the palette to close on the same chord",
    });

    await xdotool("key", "--clearmodifiers", "ctrl+k");
    await waitFor(async () => (await count(palette)) === 1, {
      what: "the command palette again",
    });
    await xdotool("type", "Remediation history");
    await xdotool("key", "--clearmodifiers", "Return");
    await waitFor(
      async () =>
        (await session.execute("return location.pathname")) === "/remediation",
      { what: "the navigation" },
    );
    // No screen of the export answers that route yet: the not-found page shows inside the frame.
    await waitFor(
      async () =>
        (await count('[data-testid="status-bar"]')) === 1 &&
        /Page not found/.test(
          await session.execute("return document.body.textContent"),
        ),
      { what: "the not-found page inside the frame" },
    );
  });

  test("the title bar's buttons maximize, restore, minimize and hide the window", async () => {
    const isMaximized = async () =>
      (await session.invoke("plugin:window|is_maximized")).value === true;
    const maximizedAtom = async () =>
      /_NET_WM_STATE_MAXIMIZED_VERT/.test(await netWmState(windowId));

    await clickButton("Maximize");
    await waitFor(
      async () => (await isMaximized()) && (await maximizedAtom()),
      {
        what: "the window to maximize",
      },
    );
    await clickButton("Maximize");
    await waitFor(
      async () => !(await isMaximized()) && !(await maximizedAtom()),
      { what: "the window to restore" },
    );

    await clickButton("Minimize");
    await waitFor(
      async () => /_NET_WM_STATE_HIDDEN/.test(await netWmState(windowId)),
      {
        what: "the window to minimize",
      },
    );
    await xdotool("windowactivate", "--sync", windowId);
    await waitFor(async () => isViewable(windowId), {
      what: "the window to come back",
    });

    // Closing hides the window to the notification area; the process keeps running.
    await clickButton("Close");
    await waitFor(async () => !(await isViewable(windowId)), {
      what: "the window to hide",
    });
    assert.equal(await session.execute("return document.title"), TITLE);
    await session.invoke("plugin:window|set_focus");
    await waitFor(async () => isViewable(windowId), {
      what: "the window to show again",
    });
  });

  test("dragging the title bar moves the window", async () => {
    await waitFor(async () => isViewable(windowId), { what: "the window" });
    await xdotool("windowactivate", "--sync", windowId);
    const before = await geometry(windowId);
    // A point of the title bar that is no control, in the window's own coordinates.
    const point = await session.execute(`
      const bar = document.querySelector("[data-norv-drag-region]");
      const box = bar.getBoundingClientRect();
      const y = box.top + box.height / 2;
      for (let x = box.left + 4; x < box.right; x += 4) {
        const hit = document.elementFromPoint(x, y);
        if (hit && !hit.closest("button, a, input, form") && hit.closest("[data-norv-drag-region]"))
          return { x: Math.round(x), y: Math.round(y) };
      }
      return null;`);
    assert.ok(point, "the title bar has a free spot to grab");

    await xdotool("mousemove", "--window", windowId, point.x, point.y);
    await xdotool("mousedown", "1");
    // The press travels from the page to the shell before the window manager takes over
    // the pointer; a person's hand is slower than that, a script is not.
    await sleep(300);
    for (let step = 1; step <= 10; step += 1) {
      await xdotool("mousemove_relative", "--", "12", "8");
      await sleep(30);
    }
    await xdotool("mouseup", "1");
    const moved = await waitFor(
      async () => {
        const now = await geometry(windowId);
        return now.x - before.x >= 60 && now.y - before.y >= 40 ? now : false;
      },
      {
        what: "the window to move",
        describe: async () =>
          JSON.stringify({
            before,
            point,
            now: await geometry(windowId),
            state: await netWmState(windowId),
            size: await xdotool("getwindowgeometry", windowId),
            mouse: await xdotool("getmouselocation"),
          }),
      },
    );
    assert.ok(moved.x - before.x <= 140, `moved ${moved.x - before.x} across`);
  });
});
