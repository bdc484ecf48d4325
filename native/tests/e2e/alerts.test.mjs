// The alert pages in the real shell, worked by keyboard where a user would: the queue
// from search to peek to case and back, a workspace reveal and a refused write, silence
// windows, and an alert's detail opened by its address with a triage. One Norv session;
// a screenshot of each screen goes to build/test-output/screens/.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { startAccountService } from "../../../standins/account/server.mjs";
import {
  NorvSession,
  makeProfile,
  runNorv,
  waitFor,
} from "./lib/norv-driver.mjs";

const run = promisify(execFile);
const REPO = fileURLToPath(new URL("../../../", import.meta.url));
const BRIDGE_BIN = join(REPO, "standins/bridge/bridge.mjs");
const SHOTS = join(REPO, "build/test-output/screens");

// WebDriver's codes for the keys the queue answers.
const KEY = {
  enter: "\uE007",
  escape: "\uE00C",
  backspace: "\uE003",
  down: "\uE015",
  up: "\uE013",
  shift: "\uE008",
  control: "\uE009",
  tab: "\uE004",
};

async function screenshot(session, name) {
  mkdirSync(SHOTS, { recursive: true });
  await run("import", ["-window", "root", join(SHOTS, `${name}.png`)], {
    env: process.env,
  });
  const page = await session.command("GET", "/screenshot");
  writeFileSync(join(SHOTS, `${name}.page.png`), Buffer.from(page, "base64"));
}

// Presses keys as the user would: each chord's modifiers held while its key goes down and up.
async function press(session, ...chords) {
  const actions = [];
  for (const chord of chords) {
    const keys = Array.isArray(chord) ? chord : [chord];
    for (const key of keys) actions.push({ type: "keyDown", value: key });
    for (const key of [...keys].reverse())
      actions.push({ type: "keyUp", value: key });
  }
  await session.command("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard", actions }],
  });
  await session.command("DELETE", "/actions");
}

const typeText = (session, text) => press(session, ...[...text]);

describe("the alert pages", () => {
  const profile = makeProfile();
  let account;
  let session;
  let bridgePid;
  let apiBase;

  const count = (selector) => session.count(selector);
  const text = (selector) => session.text(selector);
  const activeRow = () =>
    session.execute(
      "return document.activeElement?.getAttribute('data-cv-row-id') ?? null",
    );
  const hasText = (needle) =>
    session.execute("return document.body.innerText.includes(arguments[0])", [
      needle,
    ]);
  const clickButton = (name) =>
    session.execute(
      `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);
       if (!button) throw new Error('no button ' + arguments[0]);
       button.click(); return null;`,
      [name],
    );
  const go = async (path) => {
    await session.execute("location.assign(arguments[0]); return null;", [
      path,
    ]);
    await new Promise((resolve) => setTimeout(resolve, 300));
    await session.waitForPage();
  };

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    account = await startAccountService();
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: BRIDGE_BIN,
        CORVANE_ACCOUNT_URL: account.url,
        NORV_STANDIN_ALERTS_PER_HOUR: "0",
        NORV_STANDIN_ALERT_CASES: "18",
      },
    });
    await session.execute(
      "localStorage.setItem('corvane:norv:first-visit-seen', '1'); return null;",
    );
    const start = await fetch(
      `${account.url}/auth/relay/start?scheme=corvane-norv&redirect=${encodeURIComponent("corvane-norv://auth/callback")}`,
      { redirect: "manual" },
    );
    assert.deepEqual(await runNorv(profile, [start.headers.get("location")]), {
      code: 0,
      signal: null,
    });
    const connection = await session.invoke("get_bridge_connection");
    apiBase = connection.value.apiBase;
    const state = await (await fetch(`${apiBase}/__control/state`)).json();
    bridgePid = (state.data ?? state).pid;
  });

  after(async () => {
    await session?.close();
    await account?.close();
    if (bridgePid) {
      try {
        process.kill(bridgePid, "SIGTERM");
      } catch {
        /* already gone */
      }
    }
  });

  test("the queue is worked by keyboard: search, rows, peek, case and back to the same row", async () => {
    await go("/alerts");
    await waitFor(async () => (await count("[data-cv-row-id]")) === 18, {
      what: "the queue rows",
      timeoutMs: 40000,
      describe: () => text("body"),
    });
    await screenshot(session, "alert-queue");

    await press(session, [KEY.control, "f"]);
    assert.equal(
      await session.execute("return document.activeElement?.id"),
      "alert-queue-search",
    );
    await typeText(session, "potassium");
    await press(session, KEY.enter);
    await waitFor(async () => (await count("[data-cv-row-id]")) === 2, {
      what: "the search to apply",
    });

    await press(session, KEY.down);
    const rows = await session.execute(
      "return [...document.querySelectorAll('[data-cv-row-id]')].map((r) => r.dataset.cvRowId)",
    );
    assert.equal(await activeRow(), rows[0]);
    await press(session, " ");
    await waitFor(
      async () => (await count('[data-slot="inline-peek"]')) === 1,
      { what: "the peek" },
    );
    await waitFor(async () => (await count("[data-excerpt-line]")) > 1, {
      what: "the raw excerpt",
    });
    await screenshot(session, "alert-queue-peek");
    await press(session, [KEY.shift, KEY.down]);
    await waitFor(async () => (await activeRow()) === rows[1], {
      what: "the next row",
    });
    await waitFor(
      async () =>
        (await text('[data-slot="inline-peek"]'))?.includes("Potassium") ===
        true,
      {
        what: "the peek to follow",
      },
    );
    await press(session, KEY.escape);
    await waitFor(
      async () => (await count('[data-slot="inline-peek"]')) === 0,
      { what: "the peek to close" },
    );

    await press(session, KEY.enter);
    await waitFor(
      async () => (await count('[data-testid="alert-workspace"]')) === 1,
      {
        what: "the workspace",
        timeoutMs: 20000,
      },
    );
    await waitFor(async () => (await count("[data-evidence-line]")) === 1, {
      what: "the marked line",
    });
    await screenshot(session, "alert-workspace");

    await press(session, KEY.backspace);
    await waitFor(async () => (await count("[data-cv-row-id]")) === 2, {
      what: "the queue to come back",
      timeoutMs: 20000,
    });
    await waitFor(async () => (await activeRow()) === rows[1], {
      what: "focus on the same row",
    });
    assert.equal(
      await session.execute(
        "return document.getElementById('alert-queue-search').value",
      ),
      "potassium",
    );
    assert.equal(await count('[data-slot="inline-peek"]'), 0);
  });

  test("every queue control is reached by Tab with a visible focus ring", async () => {
    await session.execute(
      "document.getElementById('alert-queue-search').focus(); return null;",
    );
    const seen = [];
    for (let step = 0; step < 12; step += 1) {
      await press(session, KEY.tab);
      seen.push(
        await session.execute(`const el = document.activeElement;
          return { name: el.getAttribute('aria-label') || el.textContent.trim().slice(0, 30),
                   ring: getComputedStyle(el).boxShadow !== 'none' || getComputedStyle(el).outlineStyle !== 'none' };`),
      );
    }
    const names = seen.map((entry) => entry.name);
    for (const name of [
      "Severity",
      "Alert class",
      "Time range",
      "Saved view",
      "Save view",
      "Display options",
    ]) {
      assert.ok(names.includes(name), `${name} in ${names.join(", ")}`);
    }
    assert.ok(
      seen.every((entry) => entry.ring),
      JSON.stringify(seen),
    );
  });

  test("a workspace reveal is recorded, and a refused write says why and takes the next press", async () => {
    await go("/alert?alertId=case-seed-00007");
    await waitFor(async () => (await hasText("Reveal")) === true, {
      what: "the masked evidence",
      timeoutMs: 20000,
    });
    assert.ok((await text('[data-testid="hl7-raw"]')).includes("***"));
    await clickButton("Reveal");
    await waitFor(
      async () => !(await text('[data-testid="hl7-raw"]')).includes("***"),
      { what: "the revealed text" },
    );
    await screenshot(session, "alert-workspace-revealed");

    await fetch(`${apiBase}/__control/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({
        kind: "version-conflict",
        path: "/api/norv/alerts/case-seed-00007/acknowledge",
      }),
    });
    await clickButton("Acknowledge");
    await waitFor(
      async () => (await hasText("changed since it was read")) === true,
      { what: "the refusal" },
    );
    await screenshot(session, "alert-workspace-conflict");
    await clickButton("Acknowledge");
    await waitFor(
      async () => (await hasText("changed since it was read")) === false,
      { what: "the second press" },
    );
    assert.equal(
      await session.execute(
        "return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Acknowledge')",
      ),
      false,
    );
  });

  test("a silence window is created and removed", async () => {
    await go("/silences");
    await waitFor(
      async () => (await count('[data-testid="silences-screen"]')) === 1,
      { what: "the silences page" },
    );
    await session.execute(
      "document.querySelector('input[aria-label=\"Window name\"]').focus(); return null;",
    );
    await typeText(session, "Night upgrade");
    await session.execute(
      "document.querySelector('input[aria-label=\"Reason\"]').focus(); return null;",
    );
    await typeText(session, "LIS patch");
    await clickButton("Create window");
    await waitFor(async () => (await hasText("LIS patch")) === true, {
      what: "the new window",
    });
    await screenshot(session, "silences");
    await session.execute(
      "document.querySelector('button[aria-label=\"Remove Night upgrade\"]').click(); return null;",
    );
    await waitFor(async () => (await hasText("Night upgrade")) === false, {
      what: "the window to go",
    });
  });

  test("an alert's detail opens by its address and triages", async () => {
    const feed = await (await fetch(`${apiBase}/api/norv/alerts`)).json();
    const alert = feed.data.find(
      (entry) =>
        entry.alertKind === "content-validation" && entry.structuredDetails,
    );
    await go(`/alerts/${encodeURIComponent(alert.id)}`);
    await waitFor(
      async () => (await count('[data-testid="alert-detail"]')) === 1,
      {
        what: "the detail",
        timeoutMs: 20000,
        describe: () => session.execute("return document.body.innerText"),
      },
    );
    assert.equal(await hasText("Session-only"), true);
    await clickButton("Triage this alert");
    await waitFor(async () => (await hasText("Root cause")) === true, {
      what: "the triage result",
    });
    await screenshot(session, "alert-detail");
  });
});
