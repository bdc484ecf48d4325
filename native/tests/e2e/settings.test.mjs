// The assistant panel and the settings page in the real shell: the pane opened by its
// chord and an Ask answer, a plan edited and run, a background run stopped from the
// settings with its notice, the threads view, every settings tab by its address, a key
// that never reaches the page's storage, the store file or the logs, the history and
// support-bundle exports, and history cleared once the runs are stopped.
// Screenshots go to build/test-output/screens/. Run under scripts/with-desktop.sh.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { NorvSession, makeProfile, waitFor } from "./lib/norv-driver.mjs";

const run = promisify(execFile);
const REPO = fileURLToPath(new URL("../../../", import.meta.url));
const BRIDGE_BIN = join(REPO, "standins/bridge/bridge.mjs");
const SHOTS = join(REPO, "build/test-output/screens");
const KEY = "sk-e2e-4f9c1d2b7a6e8f0c3b5d";
const QUESTION = "Which interface had the most errors in the last hour?";
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

async function screenshot(session, name) {
  mkdirSync(SHOTS, { recursive: true });
  await run("import", ["-window", "root", join(SHOTS, `${name}.png`)], {
    env: process.env,
  });
  const page = await session.command("GET", "/screenshot");
  writeFileSync(join(SHOTS, `${name}.page.png`), Buffer.from(page, "base64"));
}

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
  const type = async (selector, value) =>
    session.command("POST", `/element/${await find(selector)}/value`, {
      text: value,
    });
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
  // Downloads are captured as the page hands them to the browser, so their content can be read back.
  const captureDownloads = () =>
    session.execute(`window.__saved = [];
      const original = URL.createObjectURL.bind(URL);
      URL.createObjectURL = (blob) => { blob.text().then((t) => window.__saved.push(t)); return original(blob); };
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () { if (this.download) { window.__names = [...(window.__names ?? []), this.download]; return; } return click.call(this); };
      return null;`);

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: BRIDGE_BIN,
        NORV_STANDIN_ALERTS_PER_HOUR: "0",
        NORV_STANDIN_STREAM_STEP_MS: "400",
      },
    });
    const connection = await session.invoke("get_bridge_connection");
    apiBase = connection.value.apiBase;
    origin = await session.execute("return location.origin");
    await waitFor(async () => (await fetch(`${apiBase}/api/health`)).ok, {
      what: "the Bridge",
      timeoutMs: 40000,
    });
  });

  after(async () => {
    try {
      const state = await (await fetch(`${apiBase}/__control/state`)).json();
      process.kill((state.data ?? state).processId, "SIGTERM");
    } catch {
      /* already gone */
    }
    await session?.close();
  });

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
      await screenshot(session, `settings-${tab}`);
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
    await screenshot(session, "assistant-ask");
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
    await screenshot(session, "assistant-plan");
    await clickButton("Run plan");
    await waitForText("Run complete", "the attached run", 60000);
    await screenshot(session, "assistant-run");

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
    await screenshot(session, "assistant-background");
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
    await screenshot(session, "assistant-notice");
    await clickButton("Show threads");
    await waitFor(
      async () => (await count('[data-testid="threads-view"]')) === 1,
      { what: "the threads view" },
    );
    await screenshot(session, "assistant-threads");
    await clickButton("Back");

    await captureDownloads();
    await clickButton("Export Norv history");
    await clickButton("Export with PHI");
    await clickButton("Export redacted support bundle");
    await waitForText("Redacted support bundle prepared.");
    const saved = await waitFor(
      async () => {
        const value = await session.execute(
          "return window.__saved.length === 2 ? window.__saved : null",
        );
        return value;
      },
      { what: "both exports" },
    );
    const names = await session.execute("return window.__names");
    assert.deepEqual(names, [
      "corvane-norv-brisa-history.json",
      "corvane-brisa-support.json",
    ]);
    const history = JSON.parse(saved[0]);
    assert.equal(history.product, "Norv");
    assert.ok(
      saved[0].includes(QUESTION),
      "the history export holds the conversation",
    );
    const bundle = JSON.parse(saved[1]);
    assert.equal(bundle.bundleFormat, "corvane-brisa-support/1");
    assert.ok(!saved[1].includes(QUESTION), "the bundle holds no question");
    assert.ok(
      !saved[1].includes("llm.clinic.internal:8443/v1"),
      "the bundle holds no private endpoint",
    );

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
    await screenshot(session, "settings-ai-configured");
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
  });
});
