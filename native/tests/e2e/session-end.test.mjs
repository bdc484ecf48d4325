// What a session leaves behind in the real shell when it ends: after "Sign out" nothing the
// Bridge sent for it stays on screen (dock, palette, badge, status bar, the assistant's
// pane), a sign-in link the account service does not know says why on the sign-in screen,
// and another account that signs in, after a sign-out or straight over the first one, sees
// none of the first one's alerts.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  makeProfile,
  pageSteps,
  pressKeys,
  raiseAlertInTail,
  runNorv,
  saveScreenshot,
  signInThroughRelay,
  startSignedInShell,
  waitFor,
} from "./lib/norv-driver.mjs";

const KEY = { escape: "\uE00C", control: "\uE009" };
const FIRST = { id: "user-ada", email: "ada@example.test" };
const SECOND = { id: "user-grace", email: "grace@example.test" };
const PALETTE = '[placeholder="Type a Norv command…"]';
const ALERT_OPTIONS = '[role="option"][data-command-id^="alert-"]';

describe("the end of a session", () => {
  const profile = makeProfile();
  let shell;
  let session;

  const count = (selector) => session.count(selector);
  const bodyText = () =>
    session.execute(
      "return document.body.innerText || document.body.textContent;",
    );
  // Everything the page holds in its document, attributes and hidden text included.
  const pageHolds = (text) =>
    session.execute(
      "return document.documentElement.outerHTML.includes(arguments[0]);",
      [text],
    );
  const { press } = pageSteps(() => session);

  // Raises one alert with a title no other alert has, and waits for the hub to bring it to the dock.
  const raiseAlert = (summary) => raiseAlertInTail(session, shell.apiBase, summary);

  // The palette's symbols ("@"): the alert entries it lists, by label.
  async function paletteAlerts() {
    await pressKeys(session, [KEY.control, "k"]);
    await waitFor(async () => (await count(PALETTE)) === 1, {
      what: "the command palette",
    });
    const typed = () =>
      session.execute(
        `return document.querySelector('${PALETTE}')?.value ?? null;`,
      );
    await waitFor(
      () =>
        session.execute(
          `return document.activeElement === document.querySelector('${PALETTE}');`,
        ),
      { what: "the palette's field to take the keys" },
    );
    await pressKeys(session, "@");
    await waitFor(async () => (await typed()) === "@", {
      what: "the symbols prefix",
      describe: typed,
    });
    const labels = await session.execute(
      `return [...document.querySelectorAll('${ALERT_OPTIONS}')].map((option) => option.textContent);`,
    );
    // The first Escape leaves the prefix, the second closes the palette.
    await pressKeys(session, KEY.escape, KEY.escape);
    await waitFor(async () => (await count(PALETTE)) === 0, {
      what: "the palette to close",
    });
    return labels;
  }

  const waitForSignIn = () =>
    waitFor(async () => (await count('[data-testid="sign-in-screen"]')) === 1, {
      what: "the sign-in screen",
      timeoutMs: 30000,
      describe: bodyText,
    });
  const waitForOverview = () =>
    waitFor(async () => (await count('[data-testid="fleet-overview"]')) === 1, {
      what: "the signed-in fleet overview",
      timeoutMs: 40000,
      describe: bodyText,
    });

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    // Only the alerts a test raises reach the page.
    shell = await startSignedInShell(profile, {
      user: FIRST,
      standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" },
    });
    session = shell.session;
    await waitFor(
      async () =>
        (await session.execute(
          "return document.querySelector('[data-testid=\"bridge-link-status\"]')?.dataset.status ?? null;",
        )) === "online",
      { what: "the hub connection", timeoutMs: 60000 },
    );
  });

  after(async () => {
    await shell?.close();
  });

  test("signing out leaves no alert, fleet or badge of the session on screen", async () => {
    const summary = `Patient Ada Quill ADT^A08 rejected ${Date.now()}`;
    await raiseAlert(summary);
    assert.ok(
      (await paletteAlerts()).some((label) => label.includes(summary)),
      "the palette lists the alert",
    );
    assert.ok(
      (await count('nav[aria-label="Interface topology mini-map"]')) === 1,
      "the status bar shows the fleet",
    );

    // The assistant's pane is open when the session ends.
    await press('button[aria-label="Show right panel"]');
    await waitFor(async () => (await count('[data-testid="assistant-pane"]')) === 1, {
      what: "the assistant pane",
    });

    await press('button[aria-label="Profile menu"]');
    await press('[role="menuitem"]', /^Sign out$/);
    await waitForSignIn();
    await waitFor(async () => !(await pageHolds(summary)), {
      what: "the alert's title to leave the page",
      timeoutMs: 10000,
      describe: bodyText,
    });
    await saveScreenshot("signed-out", { settleMs: 300 });
    assert.equal(await count('[data-testid="live-alert-row"]'), 0);
    assert.equal(await count('[data-testid="dock-badge-live-alert-tail"]'), 0);
    assert.equal(
      await count('nav[aria-label="Interface topology mini-map"]'),
      0,
    );
    assert.equal(
      await count('[data-testid="assistant-pane"]'),
      0,
      "no assistant pane beside the sign-in screen",
    );
    assert.equal(await count('button[aria-label$=" right panel"]'), 0);
    assert.deepEqual(await paletteAlerts(), []);
    assert.equal(await pageHolds(summary), false);
  });

  test("a sign-in link the account service does not know says why on the sign-in screen", async () => {
    await waitForSignIn();
    const launch = await runNorv(profile, [
      "corvane-norv://auth/callback?token=not-a-token-of-this-service",
    ]);
    assert.equal(launch.code, 0);
    await waitFor(
      () =>
        session.execute(
          'return document.querySelector(\'[data-testid="sign-in-screen"] [role="alert"]\')?.textContent ?? null;',
        ),
      {
        what: "the reason on the sign-in screen",
        timeoutMs: 20000,
        describe: bodyText,
      },
    ).then((reason) =>
      assert.equal(reason, "Authentication failed: Relay token is invalid"),
    );
    await saveScreenshot("sign-in-failed", { settleMs: 300 });
  });

  test("another account that signs in sees none of the first one's alerts", async () => {
    shell.account.setUser(SECOND);
    await signInThroughRelay(profile, shell.account);
    await waitForOverview();
    // A successful sign-in replaces the earlier failure.
    assert.equal(await count('[data-testid="sign-in-screen"]'), 0);
    assert.equal((await bodyText()).includes("Relay token is invalid"), false);
    assert.deepEqual(await paletteAlerts(), []);

    // The second account's own alert, then the first account signs in straight over it.
    const summary = `Patient Grace Hopper ORU^R01 held ${Date.now()}`;
    await raiseAlert(summary);
    shell.account.setUser(FIRST);
    await signInThroughRelay(profile, shell.account);
    await waitFor(async () => !(await pageHolds(summary)), {
      what: "the other account's alert to leave the page",
      timeoutMs: 20000,
      describe: bodyText,
    });
    await waitForOverview();
    assert.deepEqual(await paletteAlerts(), []);
    assert.equal(await pageHolds(summary), false);
  });
});
