// The console's main screens in the real shell: the sign-in screen, sign-in through the
// relay link, the fleet overview of the stand-in Bridge's interfaces, and a hub alert in
// the bottom dock. A screenshot of each screen goes to build/test-output/screens/.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { startAccountService } from "../../../standins/account/server.mjs";
import { NorvSession, makeProfile, runNorv, saveScreenshot, waitFor } from "./lib/norv-driver.mjs";

const REPO = fileURLToPath(new URL("../../../", import.meta.url));
const BRIDGE_BIN = join(REPO, "standins/bridge/bridge.mjs");

// The whole X screen as a person would see it, and the page as the web view painted it.

describe("the console screens", () => {
  const profile = makeProfile();
  let account;
  let session;
  let bridgePid;

  const text = (selector) => session.text(selector);
  const count = (selector) => session.count(selector);
  const click = (selector) => session.click(selector);

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    account = await startAccountService();
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: BRIDGE_BIN,
        CORVANE_ACCOUNT_URL: account.url,
        // Only the alerts a test raises reach the dock.
        NORV_STANDIN_ALERTS_PER_HOUR: "0",
      },
    });
    // The Secret Service is shared by every test of the run, so a sign-in kept by an earlier
    // test would skip the sign-in screen; start from a signed-out user.
    assert.deepEqual(await session.invoke("sign_out"), {
      ok: true,
      value: null,
    });
  });

  after(async () => {
    await session?.close();
    await account?.close();
    // The shell leaves its sidecar running unless quit from the tray; end the one it started.
    if (bridgePid) {
      try {
        process.kill(bridgePid, "SIGTERM");
      } catch {
        /* already gone */
      }
    }
  });

  test("a signed-out first start greets the user, then shows the sign-in screen", async () => {
    await waitFor(
      async () =>
        (await session.execute(
          'return document.body.dataset.ready === "true"',
        )) === true,
      {
        what: "the first screen",
      },
    );
    // A first start shows the welcome over the frame; skipping it leaves the sign-in screen.
    await waitFor(
      async () =>
        (await session.execute(
          `return [...document.querySelectorAll('[role="dialog"] button')]
               .some((button) => button.textContent === "Skip for now");`,
        )) === true,
      { what: "the welcome dialog" },
    );
    await saveScreenshot("welcome");
    await session.execute(
      `[...document.querySelectorAll('[role="dialog"] button')]
           .find((button) => button.textContent === "Skip for now").click();
         return null;`,
    );
    await waitFor(async () => (await count('[role="dialog"]')) === 0, {
      what: "the welcome dialog to close",
    });
    // A signed-out user sees the sign-in screen whatever the Bridge is doing.
    await waitFor(
      async () => (await count('[data-testid="sign-in-screen"]')) === 1,
      {
        what: "the sign-in screen",
        timeoutMs: 30000,
        describe: () => text("body"),
      },
    );
    const screen = await text('[data-testid="sign-in-screen"]');
    assert.match(screen, /Sign in with Corvane/);
    assert.match(
      screen,
      /Sign in with your Corvane account to monitor live healthcare interface traffic\./,
    );
    // The note names the account service this shell was started with, not the build's.
    const host = await text('[data-testid="sign-in-screen"] code');
    assert.equal(host, new URL(account.url).hostname);
    assert.doesNotMatch(screen, /account\.corvane\.health/);
    assert.equal(await text('[data-testid="fleet-overview"]'), null);
    await saveScreenshot("sign-in");
  });

  test("the relay link signs the user in and the fleet overview lists the Bridge interfaces", async () => {
    const start = await fetch(
      `${account.url}/auth/relay/start?scheme=corvane-norv&redirect=${encodeURIComponent("corvane-norv://auth/callback")}`,
      { redirect: "manual" },
    );
    const link = start.headers.get("location");
    assert.match(link, /^corvane-norv:\/\/auth\/callback\?/);
    // A second launch with the link hands it to the running instance and ends.
    assert.deepEqual(await runNorv(profile, [link]), { code: 0, signal: null });

    const connection = await session.invoke("get_bridge_connection");
    assert.equal(connection.ok, true);
    const state = await (
      await fetch(`${connection.value.apiBase}/__control/state`)
    ).json();
    bridgePid = (state.data ?? state).pid;
    const listed = await (
      await fetch(`${connection.value.apiBase}/api/norv/interfaces`)
    ).json();
    const names = listed.data.map((item) => item.name);
    assert.ok(names.length > 0);

    await waitFor(
      async () =>
        (await count('[data-testid="interface-card"]')) === names.length,
      {
        timeoutMs: 40000,
        what: "the interface cards",
      },
    );
    const cards = await session.execute(
      "return [...document.querySelectorAll('[data-testid=\"interface-card\"] h3')].map((h) => h.textContent);",
    );
    assert.deepEqual(cards, names);
    assert.equal(await count(".react-flow__node"), names.length * 4);
    // Let the graph fit itself into view before the picture.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await saveScreenshot("fleet-overview");
  });

  test("an alert raised on the Bridge arrives through the hub in the live alert tail", async () => {
    await waitFor(
      async () =>
        (await session.execute(
          "return document.querySelector('[data-testid=\"bridge-link-status\"]').dataset.status",
        )) === "online",
      {
        what: "the hub connection",
        timeoutMs: 60000,
      },
    );
    const { value } = await session.invoke("get_bridge_connection");
    const summary = "PV1-3 assigned location missing in ADT^A01";
    const raised = await fetch(`${value.apiBase}/__control/alerts`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ severity: "critical", summary }),
    });
    assert.equal(raised.ok, true);
    await waitFor(
      async () =>
        (await text('[data-testid="dock-badge-live-alert-tail"]')) === "1",
      {
        what: "the dock badge",
      },
    );
    await click('button[aria-label="Show bottom dock"]');
    await click('[data-testid="dock-tab-live-alert-tail"]');
    await waitFor(
      async () => (await count('[data-testid="live-alert-row"]')) === 1,
      { what: "the alert row" },
    );
    const row = await text('[data-testid="live-alert-row"]');
    assert.match(row, /^CRITICAL/);
    assert.ok(row.includes(summary), row);
    await saveScreenshot("live-alert-tail");
  });
});
