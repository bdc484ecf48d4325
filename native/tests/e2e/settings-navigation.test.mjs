// Leaving the settings page in the real shell: unsaved monitoring edits ask before the
// activity bar, or the AI tab's Escape and back arrow, take the user away, "Stay" keeps them
// and "Leave without saving" goes; and the assistant's settings link picks the AI tab when
// the address already names it.
// Screenshots go to build/test-output/screens/. Run under scripts/with-desktop.sh.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pressKeys, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const KEY = { control: "\uE009", escape: "\uE00C" };

describe("leaving the settings page", () => {
  const profile = makeProfile();
  let shell;
  let session;
  let origin;

  const count = (selector) => session.count(selector);
  const bodyText = () => session.execute("return document.body.innerText");
  const waitForText = (needle, what = needle, timeoutMs = 30000) =>
    waitFor(async () => (await bodyText()).includes(needle), { what, timeoutMs, describe: bodyText });
  const find = async (selector) =>
    (await session.command("POST", "/element", { using: "css selector", value: selector }))[ELEMENT];
  const type = async (selector, value) =>
    session.command("POST", `/element/${await find(selector)}/value`, { text: value });
  const clickButton = (label) =>
    session.execute(
      `const button = [...document.querySelectorAll('button, a')].find((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === arguments[0] && !b.disabled);
       if (!button) throw new Error('no button ' + arguments[0]);
       button.click(); return null;`,
      [label],
    );
  const open = async (path) => {
    await session.command("POST", "/url", { url: `${origin}${path}` });
    await waitFor(async () => (await session.execute('return document.body.dataset.ready === "true"')) === true, {
      what: `${path} to be ready`,
    });
    // A first start greets the user; skipping the welcome once keeps it out of the way.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await session.execute(
      `const skip = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Skip for now");
       skip?.click(); return null;`,
    );
  };

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    shell = await startSignedInShell(profile, { standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
    ({ session } = shell);
    origin = await session.execute("return location.origin");
  });

  after(() => shell?.close());

  // A real pointer click on the first element the XPath names.
  const realClick = async (xpath) => {
    const element = (await session.command("POST", "/element", { using: "xpath", value: xpath }))[ELEMENT];
    await session.command("POST", `/element/${element}/click`, {});
  };
  const path = () => session.execute("return location.pathname");
  const editVolume = async () => {
    const volume = await session.execute(
      "return [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Volume Minimum (msgs/hr)')?.htmlFor",
    );
    await type(`[id="${volume}"]`, "5");
    await waitForText("Unsaved changes");
  };

  test("the AI tab's Escape and back arrow ask before unsaved monitoring edits are dropped", async () => {
    // The alert queue, then the settings by their chord: a step back returns to the queue.
    await open("/alerts");
    await pressKeys(session, [KEY.control, ","]);
    await waitFor(async () => (await path()) === "/settings", { what: "the settings page", describe: path });
    await waitForText("Monitored Interfaces");
    await editVolume();
    await realClick('//*[@role="tab" and normalize-space()="AI"]');
    await waitForText("Press Esc to return to Brisa.");

    // Escape, with the focus on the tab the user just picked.
    await pressKeys(session, KEY.escape);
    await waitForText("Leave without saving?", "the question after Escape");
    assert.equal(await path(), "/settings", "Escape leaves nothing while the question is open");
    await saveScreenshot("settings-leave-question-escape");
    // Escape again answers "Stay".
    await pressKeys(session, KEY.escape);
    await waitFor(async () => (await count('[role="dialog"]')) === 0, { what: "the question to close" });
    assert.equal(await path(), "/settings");
    assert.match(await bodyText(), /Unsaved changes/);

    await realClick('//button[@aria-label="Return to Brisa"]');
    await waitForText("Leave without saving?", "the question after the back arrow");
    assert.equal(await path(), "/settings", "the back arrow leaves nothing while the question is open");
    await realClick('//button[normalize-space()="Leave without saving"]');
    await waitFor(async () => (await path()) === "/alerts", { what: "the step back to the alerts", describe: path });
  });

  test("unsaved monitoring edits ask before the activity bar leaves, and the panel's settings link picks the AI tab", async () => {
    const activityItem = (label) =>
      session.execute(
        `document.querySelector('[aria-label="Activity bar"] button[aria-label="' + arguments[0] + '"]').click(); return null;`,
        [label],
      );
    await open("/settings?tab=monitoring");
    await waitForText("Monitored Interfaces");
    await editVolume();

    await activityItem("Alerts");
    await waitForText("Leave without saving?");
    assert.equal(await path(), "/settings", "the page stays while the question is open");
    await saveScreenshot("settings-leave-question");
    await clickButton("Stay");
    await waitFor(async () => (await count('[role="dialog"]')) === 0, { what: "the question to close" });
    assert.equal(await path(), "/settings");
    assert.match(await bodyText(), /Unsaved changes/);

    await activityItem("Alerts");
    await waitForText("Leave without saving?");
    await clickButton("Leave without saving");
    await waitFor(async () => (await path()) === "/alerts", { what: "the alert queue", describe: path });

    // The address already names the AI tab; the user moved to another tab since.
    await open("/settings?tab=ai");
    await waitForText("AI deployment");
    // A real click: the tab list answers the pointer, not a scripted click().
    const about = (
      await session.command("POST", "/element", {
        using: "xpath",
        value: '//*[@role="tab" and normalize-space()="About"]',
      })
    )[ELEMENT];
    await session.command("POST", `/element/${about}/click`, {});
    await waitForText("Open-source licenses");
    if ((await count('a[aria-label="Open AI settings"]')) === 0) await clickButton("Show right panel");
    await waitFor(async () => (await count('a[aria-label="Open AI settings"]')) === 1, { what: "the assistant pane" });
    await session.execute('document.querySelector(\'a[aria-label="Open AI settings"]\').click(); return null;');
    await waitForText("AI deployment", "the AI tab again");
  });
});
