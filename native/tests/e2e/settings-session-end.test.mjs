// An unsaved threshold on the settings page in the real shell when the session ends or the
// page reloads: the profile menu's "Sign out" and the palette's "Restart onboarding" ask first
// ("Stay" keeps the edit, "Leave without saving" goes), while a session that ends without the
// user's doing (another account's sign-in link, an expired session) keeps the settings page
// and its edit on screen, since the settings belong to the device and not to the session.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  pageSteps,
  pressKeys,
  raiseAlertInTail,
  makeProfile,
  saveScreenshot,
  signInThroughRelay,
  startSignedInShell,
  waitFor,
} from "./lib/norv-driver.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const KEY = { control: "\uE009", enter: "\uE007" };
const FIRST = { id: "user-ada", email: "ada@example.test" };
const SECOND = { id: "user-grace", email: "grace@example.test" };
const PALETTE = '[placeholder="Type a Norv command…"]';
const QUESTION = "Leave without saving?";

describe("unsaved settings when a session ends", () => {
  const profile = makeProfile();
  let shell;
  let session;

  const count = (selector) => session.count(selector);
  const bodyText = () => session.execute("return document.body.innerText || document.body.textContent;");
  const path = () => session.execute("return location.pathname");
  const pageHolds = (text) =>
    session.execute("return document.documentElement.outerHTML.includes(arguments[0]);", [text]);
  const { press } = pageSteps(() => session);
  const waitForText = (needle, what = needle, timeoutMs = 30000) =>
    waitFor(async () => (await bodyText()).includes(needle), { what, timeoutMs, describe: bodyText });
  const isSignedIn = async () => (await session.invoke("get_session")).value !== null;
  const hubStatus = () =>
    session.execute("return document.querySelector('[data-testid=\"bridge-link-status\"]')?.dataset.status ?? null;");
  const waitForHub = () =>
    waitFor(async () => (await hubStatus()) === "online", { what: "the hub connection", timeoutMs: 60000 });

  // The "Volume Minimum (msgs/hr)" field of the monitoring tab.
  const volumeField = () =>
    session.execute(
      `const label = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Volume Minimum (msgs/hr)');
       return label ? document.getElementById(label.htmlFor)?.value ?? null : null;`,
    );
  const waitForVolume = (value, what = `the volume minimum to read ${value}`) =>
    waitFor(async () => (await volumeField()) === value, { what, timeoutMs: 30000, describe: volumeField });

  // The monitoring tab through its chord, as from any page.
  async function openSettings() {
    if ((await path()) !== "/settings") await pressKeys(session, [KEY.control, ","]);
    await waitFor(async () => (await path()) === "/settings", { what: "the settings page", describe: path });
    await waitForText("Monitored Interfaces");
  }

  // Types a 7 after the saved 10, as the operator did.
  async function editVolume() {
    await waitFor(async () => (await volumeField()) !== null, { what: "the volume field" });
    if ((await volumeField()) === "10") {
      const id = await session.execute(
        "return [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Volume Minimum (msgs/hr)').htmlFor",
      );
      const field = (await session.command("POST", "/element", { using: "css selector", value: `[id="${id}"]` }))[
        ELEMENT
      ];
      await session.command("POST", `/element/${field}/value`, { text: "7" });
    }
    await waitForVolume("107");
    await waitForText("Unsaved changes");
  }

  async function assertEditKept(way) {
    assert.equal(await path(), "/settings", `${way}: the settings page stays`);
    assert.equal(await volumeField(), "107", `${way}: the unsaved threshold stays`);
    assert.match(await bodyText(), /Unsaved changes/, `${way}: the page still says so`);
  }

  // Runs a palette entry by its label.
  async function runPaletteEntry(label) {
    await pressKeys(session, [KEY.control, "k"]);
    await waitFor(() => session.execute(`return document.activeElement === document.querySelector('${PALETTE}');`), {
      what: "the palette's field to take the keys",
    });
    const field = (await session.command("POST", "/element", { using: "css selector", value: PALETTE }))[ELEMENT];
    await session.command("POST", `/element/${field}/value`, { text: label });
    await waitFor(
      () =>
        session.execute(
          `return document.querySelector('[role="option"][aria-selected="true"]')?.textContent.includes(arguments[0]) ?? false;`,
          [label],
        ),
      { what: `"${label}" highlighted in the palette` },
    );
    await pressKeys(session, KEY.enter);
  }

  // Raises an alert and waits for the hub to bring it to the live tail.
  const raiseAlert = (summary) => raiseAlertInTail(session, shell.apiBase, summary);

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    shell = await startSignedInShell(profile, {
      user: FIRST,
      standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" },
    });
    session = shell.session;
    await waitForHub();
  });

  after(() => shell?.close());

  test("the user's own ways out ask first, keep the edit on Stay and drop it on Leave without saving", async () => {
    const ways = [
      {
        way: "Restart onboarding",
        start: () => runPaletteEntry("Restart onboarding"),
        stayed: async () => assert.equal(await isSignedIn(), true),
        left: async () => {
          // A new page on the fleet overview, greeted by the welcome again.
          await waitFor(async () => (await path()) === "/", { what: "the overview", describe: path });
          await waitFor(
            () =>
              session.execute(
                `return [...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent === "Skip for now");`,
              ),
            { what: "the welcome", timeoutMs: 30000, describe: bodyText },
          );
          await saveScreenshot("settings-restart-onboarding-left", { settleMs: 300 });
          await press('[role="dialog"] button', /^Skip for now$/);
          await waitFor(async () => (await count('[role="dialog"]')) === 0, { what: "the welcome to close" });
          assert.equal(await isSignedIn(), true);
        },
      },
      {
        way: "Sign out",
        start: async () => {
          await press('button[aria-label="Profile menu"]');
          await press('[role="menuitem"]', /^Sign out$/);
        },
        stayed: async () => assert.equal(await isSignedIn(), true, "Stay signs nobody out"),
        left: async () => {
          await waitFor(async () => !(await isSignedIn()), { what: "the sign-out" });
          // The settings page stays open signed out, with the edit dropped as agreed.
          await waitForVolume("10", "the saved volume minimum again");
          assert.equal(await path(), "/settings");
          assert.doesNotMatch(await bodyText(), /Unsaved changes/);
          await signInThroughRelay(profile, shell.account);
          await waitForHub();
        },
      },
    ];
    for (const { way, start, stayed, left } of ways) {
      await openSettings();
      await editVolume();

      await start();
      await waitForText(QUESTION, `the question after ${way}`);
      await saveScreenshot(`settings-question-${way.replaceAll(" ", "-").toLowerCase()}`, { settleMs: 300 });
      await press('[role="dialog"] button', /^Stay$/);
      await waitFor(async () => (await count('[role="dialog"]')) === 0, {
        what: `the question after ${way} to close`,
      });
      await assertEditKept(`${way}, then Stay`);
      await stayed();

      await start();
      await waitForText(QUESTION, `the question after ${way}, again`);
      await press('[role="dialog"] button', /^Leave without saving$/);
      await left();
    }
  });

  test("a session that ends without the user's doing keeps the settings page and its unsaved edit", async () => {
    const ends = [
      {
        way: "another account's sign-in link",
        end: async () => {
          shell.account.setUser(SECOND);
          await signInThroughRelay(profile, shell.account);
        },
        timeoutMs: 30000,
      },
      {
        way: "an expired session",
        // The same account signs in again with a token that lives 15 seconds and is never
        // renewed; the shell's refresh loop reports it expired within a minute after that.
        end: async () => {
          shell.account.endSessionsAfter(15);
          await signInThroughRelay(profile, shell.account);
        },
        timeoutMs: 120000,
      },
    ];
    for (const { way, end, timeoutMs } of ends) {
      await openSettings();
      await waitForHub();
      const summary = `Patient Ada Quill ADT^A08 rejected before ${way} ${Date.now()}`;
      await raiseAlert(summary);
      await editVolume();

      await end();
      // The ended session's alert leaves the page: the page has seen the session end.
      await waitFor(async () => !(await pageHolds(summary)), {
        what: `the alert to leave the page after ${way}`,
        timeoutMs,
        describe: bodyText,
      });
      await saveScreenshot(`settings-kept-${way.replaceAll(" ", "-").replaceAll("'", "")}`, {
        settleMs: 300,
      });
      await assertEditKept(way);
      assert.equal(await count('[role="dialog"]'), 0, `${way}: nothing asks, nobody chose to leave`);
    }

    // The expiry was a real one: leaving the settings shows why on the sign-in screen.
    assert.equal(await isSignedIn(), false);
    await session.execute(
      `document.querySelector('[aria-label="Activity bar"] button[aria-label="Alerts"]').click(); return null;`,
    );
    await waitForText(QUESTION);
    await press('[role="dialog"] button', /^Leave without saving$/);
    await waitForText("Session expired — sign in again", "the reason on the sign-in screen");
  });
});
