// The assistant panel and the settings page in the real shell: the pane opened by its
// chord and an Ask answer, a plan edited and run, a background run stopped from the
// settings with its notice, the threads view, every settings tab by its address, a key
// that never reaches the page's storage, the store file, the logs or the support bundle,
// the history, support-bundle and value-history exports read back from the download
// folder, history cleared once the runs are stopped, and a suggestion muted on the fleet
// overview, listed in the settings and re-enabled there.
// Screenshots of the screen go to build/test-output/screens/. Run under scripts/with-desktop.sh.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { makeProfile, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const KEY = "sk-e2e-4f9c1d2b7a6e8f0c3b5d";
const QUESTION = "Which interface had the most errors in the last hour?";
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const HISTORY_FILE = "corvane-norv-brisa-history.json";
const BUNDLE_FILE = "corvane-brisa-support.json";
const VALUE_HISTORY_FILE = "norv-value-history.json";

/** Every file under a folder, for searching a profile for a secret. */
function filesUnder(folder) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    const stat = statSync(path);
    if (stat.isDirectory()) return filesUnder(path);
    return stat.isFile() ? [path] : [];
  });
}

describe("the assistant panel and the settings page", () => {
  const profile = makeProfile();
  const downloads = join(profile.env.HOME, "Downloads");
  let shell;
  let session;
  let apiBase;
  let origin;

  const count = (selector) => session.count(selector);
  const text = (selector) => session.text(selector);
  const bodyText = () => session.execute("return document.body.innerText");
  const find = async (selector) =>
    (
      await session.command("POST", "/element", {
        using: "css selector",
        value: selector,
      })
    )[ELEMENT];
  // Types into a field once it takes input: the composer stays disabled until a run has
  // wound down, a moment after its result shows.
  const type = (selector, value) =>
    waitFor(
      async () => {
        await session.command("POST", `/element/${await find(selector)}/value`, { text: value });
        return true;
      },
      { what: `typing into ${selector}` },
    );
  const clickButton = (label) =>
    session.execute(
      `const button = [...document.querySelectorAll('button, a')].find((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === arguments[0] && !b.disabled);
       if (!button) throw new Error('no button ' + arguments[0]);
       button.click(); return null;`,
      [label],
    );
  const control = (path, body) =>
    fetch(`${apiBase}${path}`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(body),
    });
  const open = async (path) => {
    await session.command("POST", "/url", { url: `${origin}${path}` });
    await waitFor(
      async () =>
        (await session.execute(
          'return document.body.dataset.ready === "true"',
        )) === true,
      {
        what: `${path} to load`,
      },
    );
    // A first start greets the user; skipping the welcome once keeps it out of the way.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await session.execute(
      `const skip = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Skip for now");
       skip?.click(); return null;`,
    );
  };
  const waitForText = (needle, what = needle, timeoutMs = 30000) =>
    waitFor(async () => (await bodyText()).includes(needle), {
      what,
      timeoutMs,
      describe: bodyText,
    });
  // A file the shell saved into the download folder, once it is there whole.
  const savedFile = (name) =>
    waitFor(
      () => {
        const path = join(downloads, name);
        if (!existsSync(path)) return null;
        const text = readFileSync(path, "utf8");
        try {
          JSON.parse(text);
          return text;
        } catch {
          return null;
        }
      },
      {
        what: `${name} in the download folder`,
        describe: () => (existsSync(downloads) ? readdirSync(downloads).join(", ") : "no download folder"),
      },
    );

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    // Signed in, so the fleet overview, where suggestions show, is there too.
    shell = await startSignedInShell(profile, {
      standinEnv: {
        NORV_STANDIN_ALERTS_PER_HOUR: "0",
        // A day of open cases, with their feed alerts, so there is an alert to triage.
        NORV_STANDIN_ALERT_CASES: "6",
        NORV_STANDIN_STREAM_STEP_MS: "400",
      },
    });
    ({ session, apiBase } = shell);
    origin = await session.execute("return location.origin");
  });

  after(() => shell?.close());

  test("each settings tab opens from its address", async () => {
    for (const [tab, heading] of [
      ["monitoring", "Monitored Interfaces"],
      ["appearance", "Alert Peek message layout"],
      ["ai", "AI deployment"],
      ["value", "Your value history"],
      ["suggestions", "Suggestion noise"],
      ["about", "Open-source licenses"],
    ]) {
      await open(`/settings?tab=${tab}`);
      await waitForText(heading, `the ${tab} tab`);
      await saveScreenshot(`settings-${tab}`);
    }
  });

  test("the pane opens on Ctrl+Alt+B with the composer focused and streams an Ask answer", async () => {
    await open("/settings?tab=about");
    await session.command("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "keyboard",
          actions: [
            { type: "keyDown", value: "\uE009" },
            { type: "keyDown", value: "\uE00A" },
            { type: "keyDown", value: "b" },
            { type: "keyUp", value: "b" },
            { type: "keyUp", value: "\uE00A" },
            { type: "keyUp", value: "\uE009" },
          ],
        },
      ],
    });
    await waitFor(
      async () =>
        (await session.execute(
          "return document.activeElement?.getAttribute('aria-label')",
        )) === "Message Brisa",
      {
        what: "the composer to take focus",
        describe: bodyText,
      },
    );
    await waitForText(
      "No PHI leaves this device",
      "the provider badge after the configuration read",
    );
    await type('textarea[aria-label="Message Brisa"]', `${QUESTION}\uE007`);
    await waitFor(async () => (await bodyText()).match(/\d+ tokens/), {
      what: "the answer",
      timeoutMs: 40000,
      describe: bodyText,
    });
    await saveScreenshot("assistant-ask");
  });

  test("a plan is edited and run, then a background run is followed", async () => {
    await clickButton("Brisa posture: Ask");
    await session.execute(
      `[...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.startsWith('Run')).click(); return null;`,
    );
    await type(
      'textarea[aria-label="Message Brisa"]',
      "Cluster these alerts into likely root causes\uE007",
    );
    await waitFor(
      async () => (await count('textarea[aria-label^="Plan step"]')) > 0,
      { what: "the plan", timeoutMs: 40000, describe: bodyText },
    );
    await type('textarea[aria-label="Plan step 1"]', " (edited)");
    await saveScreenshot("assistant-plan");
    await clickButton("Run plan");
    await waitForText("Run complete", "the attached run", 60000);
    await saveScreenshot("assistant-run");

    await type(
      'textarea[aria-label="Message Brisa"]',
      "Explain the baseline drift on this interface\uE007",
    );
    await waitFor(
      async () => (await count('textarea[aria-label^="Plan step"]')) > 1,
      { what: "a longer plan", timeoutMs: 40000 },
    );
    await clickButton("Run in background");
    await waitFor(
      async () => (await count('[data-testid="running-in-background"]')) === 1,
      { what: "the background run" },
    );
    await saveScreenshot("assistant-background");
  });

  test("stopping all runs ends the followed run with its notice, then history clears", async () => {
    // The panel's settings link keeps the page, so the run is still followed.
    await clickButton("Open AI settings");
    await waitForText("Operations & local history");
    await clickButton("Stop all runs");
    await waitForText("1 background run stopped.", "the stop");
    await waitForText(
      "Background analysis failed — details are in this thread.",
      "the run notice",
    );
    assert.equal(await count('[data-testid="running-in-background"]'), 0);
    await saveScreenshot("assistant-notice");
    await clickButton("Show threads");
    await waitFor(
      async () => (await count('[data-testid="threads-view"]')) === 1,
      { what: "the threads view" },
    );
    await saveScreenshot("assistant-threads");
    await clickButton("Back");

    await clickButton("Export Norv history");
    await clickButton("Export with PHI");
    const historyText = await savedFile(HISTORY_FILE);
    // The result line names the file the shell wrote, once it has written it.
    await waitForText(`Norv conversation history exported to ${join(downloads, HISTORY_FILE)}.`);
    const history = JSON.parse(historyText);
    assert.equal(history.product, "Norv");
    assert.ok(historyText.includes(QUESTION), "the history export holds the conversation");

    await clickButton("Export redacted support bundle");
    await waitForText(`Redacted support bundle saved to ${join(downloads, BUNDLE_FILE)}.`);
    const bundleText = await savedFile(BUNDLE_FILE);
    const bundle = JSON.parse(bundleText);
    assert.equal(bundle.bundleFormat, "corvane-brisa-support/1");
    assert.ok(!bundleText.includes(QUESTION), "the bundle holds no question");
    assert.ok(!bundleText.includes("llm.clinic.internal:8443/v1"), "the bundle holds no private endpoint");
    const sent = await (await fetch(`${apiBase}/api/ai/settings/support-bundle`, { method: "POST" })).json();
    assert.deepEqual(Object.keys(bundle).sort(), Object.keys(sent.data).sort(), "the bundle is saved as the Bridge sent it");

    await clickButton("Clear Norv history");
    await clickButton("Clear local history");
    await waitForText("Norv conversation history cleared on this device.");
  });

  test("a typed key reaches the Bridge only: not the page, its storage, the store file or the logs", async () => {
    await open("/settings?tab=ai");
    await waitForText("AI deployment");
    await clickButton("APIBring a provider key for direct model access");
    await type('input[type="password"]', KEY);
    await clickButton("Configure & use");
    await waitForText("Provider updated.");
    await waitFor(
      async () =>
        (await session.execute(
          "return document.querySelector('input[type=\"password\"]')?.value",
        )) === "",
      {
        what: "the key field to clear",
      },
    );
    await saveScreenshot("settings-ai-configured");
    const page = await session.execute(
      "return [document.documentElement.outerHTML, JSON.stringify({...localStorage}), JSON.stringify({...sessionStorage}), location.href, JSON.stringify(history.state)].join('\\n')",
    );
    assert.ok(!page.includes(KEY), "the key is in the page or its storage");
    // Let the shell write its store file, then search everything this profile holds.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const files = filesUnder(profile.root);
    assert.ok(
      files.some((file) => file.endsWith("corvane-layout.json")),
      "the store file exists",
    );
    for (const file of files) {
      assert.ok(!readFileSync(file).includes(KEY), `the key is in ${file}`);
    }
    // Nor does a support bundle exported with the key configured.
    await clickButton("Export redacted support bundle");
    const bundleText = await savedFile("corvane-brisa-support (1).json");
    assert.equal(JSON.parse(bundleText).bundleFormat, "corvane-brisa-support/1");
    assert.ok(!bundleText.includes(KEY), "the key is in the support bundle");
  });

  test("an alert triaged on its detail screen shows in the value history, which is exported", async () => {
    const feed = await (await fetch(`${apiBase}/api/norv/alerts`)).json();
    const alert = feed.data.find((entry) => entry.structuredDetails);
    assert.ok(alert, "the stand-in's feed holds an alert with its message and findings");
    await open(`/alerts/${encodeURIComponent(alert.id)}`);
    await waitFor(async () => (await count('[data-testid="alert-detail"]')) === 1, {
      what: "the alert detail",
      describe: bodyText,
    });
    await clickButton("Triage this alert");
    await waitForText("Root cause", "the triage result");
    await clickButton("15–59 min");
    await waitForText("Time saved recorded in your local value history.");

    await open("/settings?tab=value");
    await waitForText("Your value history");
    await saveScreenshot("settings-value-recorded");
    await clickButton("Export JSON");
    const exported = JSON.parse(await savedFile(VALUE_HISTORY_FILE));
    assert.equal(exported.schemaVersion, 1);
    assert.equal(exported.source, "norv");
    assert.deepEqual(exported.receipts.map((receipt) => receipt.event).sort(), [
      "norv/paid_actionable_catch_recorded",
      "norv/paid_investigation_time_reduction_recorded",
    ]);
  });

  test("a suggestion muted on the fleet overview is listed in the settings and re-enabled there", async () => {
    const card = '[data-testid="workflow-debt-card"]';
    await open("/");
    await waitFor(async () => (await count('[data-testid="interface-card"]')) > 0, {
      what: "the fleet overview",
      timeoutMs: 40000,
      describe: bodyText,
    });
    // Coming back to the window is a moment the assistant may speak up.
    await session.execute("window.dispatchEvent(new Event('focus')); return null;");
    await waitFor(async () => (await count(card)) === 1, { what: "the workflow debt card", describe: bodyText });
    const suggestion = await text(card);
    assert.match(suggestion, /proposed rule has waited over a day for review/);
    await saveScreenshot("suggestion-on-overview");
    await clickButton("Don't suggest this");
    await waitFor(async () => (await count(card)) === 0, { what: "the card to go" });

    await open("/settings?tab=suggestions");
    await waitForText("Muted suggestions");
    const reEnable = await session.execute(
      `return [...document.querySelectorAll('[aria-label="Muted suggestions"] button')].map((b) => b.getAttribute('aria-label'));`,
    );
    assert.equal(reEnable.length, 1, `one muted rule, not ${JSON.stringify(reEnable)}`);
    assert.match(await bodyText(), /you muted this/);
    await saveScreenshot("suggestions-muted");
    await clickButton(reEnable[0]);
    await waitForText("No suggestions muted.");

    // The rule speaks again at the next moment it may.
    await open("/");
    await waitFor(async () => (await count('[data-testid="interface-card"]')) > 0, { what: "the fleet overview" });
    await session.execute("window.dispatchEvent(new Event('focus')); return null;");
    await waitFor(async () => (await count(card)) === 1, { what: "the card again", describe: bodyText });
  });
});
