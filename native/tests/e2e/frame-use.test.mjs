// The frame as a signed-in user meets it in the real shell, with real key presses: Escape
// closes every dialog whatever was opened before, a closed assistant pane holds nothing the
// keyboard can reach and stays closed once dragged shut, the live alert tail, the recent
// events and the review queue lead to the screens they name, and help answers every press.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { makeProfile, pressKeys, saveScreenshot, startSignedInShell, waitFor, pageSteps } from "./lib/norv-driver.mjs";

const KEY = { escape: "\uE00C", tab: "\uE004", control: "\uE009", alt: "\uE00A", enter: "\uE007" };
// The default build sends help feedback to the stand-in auth provider on this loopback address.
const FEEDBACK_URL = new URL(process.env.NORV_FEEDBACK_URL || "http://127.0.0.1:54321");

// The desktop's default mail client and browser, for this profile only: a script that writes
// down every address it is handed, so what the shell opened can be read back.
function installRecordingHandler(profile) {
  const record = join(profile.root, "opened.txt");
  const script = join(profile.root, "record-opened.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(script, 0o755);
  const applications = join(profile.env.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  const schemes = ["mailto", "http", "https"].map((scheme) => `x-scheme-handler/${scheme}`);
  writeFileSync(
    join(applications, "norv-e2e-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=${schemes.join(";")};\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(profile.env.XDG_CONFIG_HOME, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((type) => `${type}=norv-e2e-recorder.desktop`).join("\n")}\n`,
  );
  return () => (existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean) : []);
}

describe("the frame in use", () => {
  const profile = makeProfile();
  let shell;
  let session;
  let apiBase;
  let opened;

  const count = (selector) => session.count(selector);
  const bodyText = () => session.execute("return document.body.innerText || document.body.textContent;");
  const path = () => session.execute("return location.pathname + location.search;");
  const dialogs = () => count('[role="dialog"]');

  // The first element matching the selector whose text matches, found through WebDriver so
  // that a click is a real pointer event. A step whose element went stale is tried again.
  const { find, press, clickInPage } = pageSteps(() => session);
  const nav = (label) => press(`nav button[aria-label="${label}"]`);
  const seeText = (pattern, what = String(pattern)) =>
    waitFor(async () => pattern.test(await bodyText()), { what, timeoutMs: 30000, describe: bodyText });
  const escapeCloses = async (what) => {
    await pressKeys(session, KEY.escape);
    await waitFor(async () => (await dialogs()) === 0, {
      what: `Escape to close ${what}`,
      timeoutMs: 5000,
      describe: () =>
        session.execute(
          `return JSON.stringify({
             dialogs: [...document.querySelectorAll("[role=dialog]")].map((d) => d.getAttribute("aria-label") || d.textContent.slice(0, 40)),
             tooltips: [...document.querySelectorAll("[data-slot=tooltip], [role=tooltip]")].map((t) => t.textContent),
             focus: document.activeElement?.outerHTML.slice(0, 120),
             bodyPointer: document.body.style.pointerEvents,
             layers: [...document.querySelectorAll("[data-dismissable-layer]")].length,
           });`,
        ),
    });
  };

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    opened = installRecordingHandler(profile);
    assert.ok(
      ["127.0.0.1", "localhost"].includes(FEEDBACK_URL.hostname),
      "the build sends feedback to loopback",
    );
    shell = await startSignedInShell(profile, {
      standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" },
      accountPort: Number(FEEDBACK_URL.port),
    });
    ({ session, apiBase } = shell);
  });

  after(() => shell?.close());

  test("Escape closes a dialog whatever was opened and closed before it", async () => {
    // A source's drawer, closed with Escape, then the query's command dialog.
    await nav("Sources");
    await seeText(/Monitoring configuration/);
    await clickInPage("button", /^Configure$/);
    await waitFor(async () => (await dialogs()) === 1, { what: "the source drawer" });
    await escapeCloses("the source drawer");
    await nav("Query");
    await press("button", /^Run Query$/);
    await press("button", /^CLI Equivalent$/);
    await waitFor(async () => (await dialogs()) === 1, { what: "the CLI dialog" });
    // The dialog's first control, which takes the focus, raises its tooltip above the dialog.
    await waitFor(async () => (await count('[role="tooltip"]')) > 0, { what: "the copy button's tooltip" });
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

  test("a closed assistant pane holds nothing the keyboard reaches, and dragged shut it stays closed", async () => {
    const pane = '[data-testid="assistant-pane"]';
    const isFocusInPane = () =>
      session.execute(`return Boolean(document.activeElement?.closest('${pane}'));`);
    // Every control of the closed pane refuses the focus, and Tab never walks into it.
    const focusable = () =>
      session.execute(`return [...document.querySelectorAll('${pane} button, ${pane} textarea, ${pane} input')]
        .filter((control) => { control.focus(); return document.activeElement === control; }).length;`);
    assert.equal(await count('button[aria-label="Show right panel"]'), 1, "the pane starts closed");
    // A pane that was opened and closed again keeps its panel mounted (its drafts survive):
    // open it once and close it, so the check covers a panel that was in use.
    await pressKeys(session, [KEY.control, KEY.alt, "b"]);
    await waitFor(async () => (await count(`${pane} textarea[aria-label="Message Brisa"]`)) === 1, {
      what: "the opened pane's panel",
    });
    await session.click(`${pane} button[aria-label="Close assistant"]`);
    await waitFor(async () => (await count('button[aria-label="Show right panel"]')) === 1, {
      what: "the pane to close",
    });
    assert.ok(
      (await count(`${pane} textarea[aria-label="Message Brisa"]`)) === 1,
      "the closed pane is still there",
    );
    assert.equal(await focusable(), 0);
    await session.execute("document.querySelector('#main-content').focus(); return null;");
    for (let step = 0; step < 80; step += 1) {
      await pressKeys(session, KEY.tab);
      assert.equal(await isFocusInPane(), false, `Tab ${step + 1} stays out of the closed pane`);
    }

    await pressKeys(session, [KEY.control, KEY.alt, "b"]);
    await waitFor(async () => (await count('button[aria-label="Hide right panel"]')) === 1, {
      what: "the pane to open",
    });
    await waitFor(async () => (await focusable()) > 0, {
      what: "the open pane's controls to take the focus",
    });

    // Drag the pane's edge to the window's right edge: the split snaps it away.
    const edge = await session.execute(`
      const box = document.querySelector('aside[aria-label="Right pane"]').getBoundingClientRect();
      return { x: Math.round(box.left), y: Math.round(box.top + box.height / 2), right: window.innerWidth };`);
    const moves = [];
    for (let x = edge.x + 40; x < edge.right - 4; x += 40)
      moves.push({ type: "pointerMove", duration: 20, x, y: edge.y });
    await session.command("POST", "/actions", {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", duration: 0, x: edge.x, y: edge.y },
            { type: "pointerDown", button: 0 },
            { type: "pause", duration: 100 },
            ...moves,
            { type: "pointerMove", duration: 20, x: edge.right - 2, y: edge.y },
            { type: "pointerUp", button: 0 },
          ],
        },
      ],
    });
    await session.command("DELETE", "/actions");
    await waitFor(async () => (await count('button[aria-label="Show right panel"]')) === 1, {
      what: "the dragged-shut pane to count as closed",
    });
    assert.equal(
      await session.execute("return localStorage.getItem('corvane:norv:copilot-open');"),
      '{"open":false}',
    );
    assert.equal(await focusable(), 0);

    // The next press opens it again, rather than closing a pane that is already out of sight.
    await pressKeys(session, [KEY.control, KEY.alt, "b"]);
    await waitFor(async () => (await count('button[aria-label="Hide right panel"]')) === 1, {
      what: "the pane to open on the next press",
    });
    await waitFor(
      async () =>
        (await session.execute(
          "return document.querySelector('aside[aria-label=\"Right pane\"]').getBoundingClientRect().width;",
        )) >= 288,
      { what: "the pane to take its width again" },
    );
    await press('button[aria-label="Hide right panel"]');
  });

  test("the alert tail, the recent events, the palette and the review queue lead to their screens", async () => {
    const raised = await (
      await fetch(`${apiBase}/__control/alerts`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ severity: "critical", summary: "PID-3 missing on e2e feed" }),
      })
    ).json();
    const alertId = raised.data?.id ?? raised.id;
    assert.ok(alertId, `the stand-in names the raised alert: ${JSON.stringify(raised)}`);
    const detail = `/alerts/${encodeURIComponent(alertId)}`;
    const openDetailFrom = async (tab) => {
      await nav("Sources");
      if ((await count('button[aria-label="Show bottom dock"]')) === 1) await pressKeys(session, [KEY.control, "j"]);
      await press(`[data-testid="dock-tab-${tab}"]`);
      await press(`a[href="${detail}"]`);
      await waitFor(async () => (await path()) === detail, { what: `the alert detail from the ${tab} tab` });
      await seeText(/Triage this alert|AI Remediation/);
      await seeText(/PID-3 missing on e2e feed/);
    };
    await openDetailFrom("live-alert-tail");
    await openDetailFrom("recent-events");

    await pressKeys(session, [KEY.control, "k"]);
    await waitFor(async () => (await count('[placeholder="Type a Norv command…"]')) === 1, {
      what: "the palette",
    });
    await pressKeys(session, ..."Remediation review");
    await pressKeys(session, KEY.enter);
    await waitFor(async () => (await path()) === "/healing", {
      what: "the remediation review from the palette",
    });
    await seeText(/Review Outcomes/);

    await nav("Review Queue");
    await seeText(/Pending Review|No rules awaiting review/);
    await press("main a", /^Remediation review$/);
    await waitFor(async () => (await path()) === "/healing", {
      what: "the remediation review from the queue",
    });
  });

  test("help answers every press: the mail client, feedback end to end, and a refused link", async () => {
    await press('button[aria-label="Settings menu"]');
    await press('[role="menuitem"]', /^Help$/);
    await seeText(/Help & feedback/);
    await find('textarea[placeholder="Describe what happened…"]');
    await press('textarea[placeholder="Describe what happened…"]');
    await pressKeys(session, ..."The tail froze at night");
    await press('[role="dialog"] button', /^Send feedback$/);
    await seeText(/Thanks — we got it/);
    const report = shell.account.feedback.issues.at(-1);
    assert.equal(report.message, "The tail froze at night");
    assert.equal(report.app, "Norv");
    await press("a", /^View your issue$/);
    const issuePage = `${FEEDBACK_URL.origin}/issues/${shell.account.feedback.issues.length}`;
    await waitFor(async () => opened().includes(issuePage), {
      what: "the issue page in the browser",
      describe: async () => opened().join(" "),
    });
    await press('[role="dialog"] button', /^Done$/);

    // An issue on a host the shell does not open: the dialog says so and offers the link.
    shell.account.feedback.issueBase = "https://issues.example.test";
    await press('button[aria-label="Settings menu"]');
    await press('[role="menuitem"]', /^Help$/);
    await press('textarea[placeholder="Describe what happened…"]');
    await pressKeys(session, ..."Another night, another freeze");
    await press('[role="dialog"] button', /^Send feedback$/);
    await press("a", /^View your issue$/);
    await seeText(/Norv doesn't open links to issues\.example\.test in your browser/);
    await find('[role="dialog"] button', /^Copy link$/);
    await saveScreenshot("feedback-refused-link");
    assert.ok(!opened().some((url) => url.includes("issues.example.test")));
    await escapeCloses("the feedback dialog");

    // Report a problem on the Bridge-offline screen drafts a message to support in the mail client.
    await fetch(`${apiBase}/__control/scenario`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ name: "never-ready" }),
    });
    try {
      await seeText(/can’t reach the Bridge/);
      await press("a", /^Report a problem$/);
      await waitFor(async () => opened().some((url) => url.startsWith("mailto:")), {
        what: "the mail client",
        describe: async () => opened().join(" "),
      });
      assert.equal(
        opened().find((url) => url.startsWith("mailto:")),
        "mailto:support@corvane.health?subject=Norv%3A%20can't%20reach%20the%20Bridge",
      );
      assert.equal(await count('[data-slot="copyable-address"]'), 0, "nothing more to show once it opened");
    } finally {
      await fetch(`${apiBase}/__control/scenario`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ name: "healthy" }),
      });
    }
  });
});
