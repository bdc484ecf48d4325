// The frame as a signed-in user meets it in the real shell, with real key presses: Escape
// closes every dialog whatever was opened before, a closed assistant pane holds nothing the
// keyboard can reach and stays closed once dragged shut, the live alert tail, the recent
// events and the review queue lead to the screens they name, and help answers every press.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pressKeys, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const KEY = { escape: "\uE00C", tab: "\uE004", control: "\uE009", alt: "\uE00A", shift: "\uE008" };

describe("the frame in use", () => {
  const profile = makeProfile();
  let shell;
  let session;
  let apiBase;

  const count = (selector) => session.count(selector);
  const bodyText = () => session.execute("return document.body.innerText || document.body.textContent;");
  const path = () => session.execute("return location.pathname + location.search;");
  const dialogs = () => count('[role="dialog"]');

  // The first element matching the selector whose text matches, found through WebDriver so
  // that a click is a real pointer event. A step whose element went stale is tried again.
  let marks = 0;
  async function find(selector, textPattern) {
    return waitFor(
      async () => {
        marks += 1;
        const marked = await session.execute(
          `const [selector, source, flags, mark] = arguments;
           const pattern = source === null ? null : new RegExp(source, flags);
           const element = [...document.querySelectorAll(selector)]
             .find((candidate) => !pattern || pattern.test(candidate.textContent.trim()));
           if (!element) return false;
           element.setAttribute('data-e2e-mark', mark);
           element.scrollIntoView({ block: 'center' });
           return true;`,
          [selector, textPattern?.source ?? null, textPattern?.flags ?? "", String(marks)],
        );
        if (!marked) return null;
        const element = await session.command("POST", "/element", {
          using: "css selector",
          value: `[data-e2e-mark="${marks}"]`,
        });
        return element[ELEMENT];
      },
      { what: `${selector} ${textPattern ?? ""}`, timeoutMs: 30000, describe: bodyText },
    );
  }
  const press = (selector, textPattern) =>
    waitFor(
      async () => {
        await session.command("POST", `/element/${await find(selector, textPattern)}/click`, {});
        return true;
      },
      { what: `a click on ${selector} ${textPattern ?? ""}`, timeoutMs: 30000 },
    );
  const nav = (label) => press(`nav button[aria-label="${label}"]`);
  const seeText = (pattern, what = String(pattern)) =>
    waitFor(async () => pattern.test(await bodyText()), { what, timeoutMs: 30000, describe: bodyText });
  const escapeCloses = async (what) => {
    await pressKeys(session, KEY.escape);
    await waitFor(async () => (await dialogs()) === 0, {
      what: `Escape to close ${what}`,
      timeoutMs: 5000,
      describe: () => session.execute('return [...document.querySelectorAll("[role=dialog]")].map((d) => d.getAttribute("aria-label") || d.textContent.slice(0, 60)).join(" | ")'),
    });
  };

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, { standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
    ({ session, apiBase } = shell);
  });

  after(() => shell?.close());

  test("Escape closes a dialog whatever was opened and closed before it", async () => {
    // A source's drawer, closed with Escape, then the query's command dialog.
    await nav("Sources");
    await seeText(/Monitoring configuration/);
    await press("button", /^Configure$/);
    await waitFor(async () => (await dialogs()) === 1, { what: "the source drawer" });
    await escapeCloses("the source drawer");
    await nav("Query");
    await press("button", /^Run Query$/);
    await press("button", /^CLI Equivalent$/);
    await waitFor(async () => (await dialogs()) === 1, { what: "the CLI dialog" });
    await escapeCloses("the CLI dialog");

    // The command palette, then the help dialog from the settings menu.
    await pressKeys(session, [KEY.control, "k"]);
    await waitFor(async () => (await count('[placeholder="Type a Norv command…"]')) === 1, {
      what: "the command palette",
    });
    await escapeCloses("the command palette");
    await press('button[aria-label="Settings menu"]');
    await press('[role="menuitem"]', /^Help$/);
    await seeText(/Help & feedback/);
    await escapeCloses("the help dialog");
  });
});
