// The alert pages in the real shell, worked by keyboard where a user would: the queue
// from search to peek to case and back, a workspace reveal and a refused write, silence
// windows, and an alert's detail opened by its address with a triage. One Norv session;
// a screenshot of each screen goes to build/test-output/screens/.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pressKeys, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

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

const typeText = (session, text) => pressKeys(session, ...[...text]);

describe("the alert pages", () => {
  const profile = makeProfile();
  let shell;
  let session;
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
  // A mark on the document being left tells the new document from it, however long the
  // navigation takes to begin.
  const go = async (path) => {
    await session.execute("window.__leaving = true; location.assign(arguments[0]); return null;", [
      path,
    ]);
    await waitFor(async () => (await session.execute("return window.__leaving !== true")) === true, {
      what: `${path} to open`,
    });
    await session.waitForPage();
  };

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, {
      standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0", NORV_STANDIN_ALERT_CASES: "18" },
    });
    ({ session, apiBase } = shell);
  });

  after(() => shell?.close());

  test("the queue is worked by keyboard: search, rows, peek, case and back to the same row", async () => {
    await go("/alerts");
    await waitFor(async () => (await count("[data-cv-row-id]")) === 18, {
      what: "the queue rows",
      timeoutMs: 40000,
      describe: () => text("body"),
    });
    await saveScreenshot("alert-queue");

    await pressKeys(session, [KEY.control, "f"]);
    assert.equal(
      await session.execute("return document.activeElement?.id"),
      "alert-queue-search",
    );
    await typeText(session, "potassium");
    await pressKeys(session, KEY.enter);
    await waitFor(async () => (await count("[data-cv-row-id]")) === 2, {
      what: "the search to apply",
    });

    await pressKeys(session, KEY.down);
    const rows = await session.execute(
      "return [...document.querySelectorAll('[data-cv-row-id]')].map((r) => r.dataset.cvRowId)",
    );
    assert.equal(await activeRow(), rows[0]);
    await pressKeys(session, " ");
    await waitFor(
      async () => (await count('[data-slot="inline-peek"]')) === 1,
      { what: "the peek" },
    );
    await waitFor(async () => (await count("[data-excerpt-line]")) > 1, {
      what: "the raw excerpt",
    });
    await saveScreenshot("alert-queue-peek");
    await pressKeys(session, [KEY.shift, KEY.down]);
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
    await pressKeys(session, KEY.escape);
    await waitFor(
      async () => (await count('[data-slot="inline-peek"]')) === 0,
      { what: "the peek to close" },
    );

    await pressKeys(session, KEY.enter);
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
    await saveScreenshot("alert-workspace");

    await pressKeys(session, KEY.backspace);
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

  // Everything the queue offers that lies outside the visible part of its table, or a
  // class label that something else is drawn over.
  const queueLayoutProblems = () =>
    session.execute(`
      const problems = [];
      const frame = document.querySelector('[data-slot="data-table-frame"]');
      if (!frame) return ['no table'];
      const box = frame.getBoundingClientRect();
      const right = Math.min(box.left + frame.clientLeft + frame.clientWidth, window.innerWidth);
      if (frame.scrollWidth > frame.clientWidth + 1) {
        problems.push('sideways scrolling: ' + frame.scrollWidth + ' px in ' + frame.clientWidth);
      }
      const inside = (element, what) => {
        const rect = element.getBoundingClientRect();
        if (rect.left < box.left - 0.5 || rect.right > right + 0.5) {
          problems.push(what + ' at x ' + Math.round(rect.left) + '-' + Math.round(rect.right) +
            ' outside ' + Math.round(box.left) + '-' + Math.round(right));
        }
      };
      frame.querySelectorAll('th').forEach((th, index) => inside(th, 'header ' + (th.textContent.trim() || index)));
      frame.querySelectorAll('[data-cv-row-id] [role="checkbox"]').forEach((box) => inside(box, 'row checkbox'));
      frame.querySelectorAll('[data-slot="inline-peek"] button').forEach((button) =>
        inside(button, 'peek action ' + button.textContent.trim()));
      for (const chip of document.querySelectorAll('[data-kind]')) {
        const label = chip.parentElement.nextElementSibling;
        if (!label) continue;
        const rect = label.getBoundingClientRect();
        // Only labels in view: inside the table's frame and the page's scrolled area.
        const page = (document.getElementById('main-content') ?? document.documentElement).getBoundingClientRect();
        const top = Math.max(box.top, page.top);
        const bottom = Math.min(box.bottom, page.bottom, window.innerHeight);
        if (rect.width === 0 || rect.top < top || rect.bottom > bottom) continue;
        const hit = document.elementFromPoint(rect.left + Math.min(3, rect.width / 2), rect.top + rect.height / 2);
        if (!label.contains(hit)) problems.push('class label "' + label.textContent + '" is covered by ' + (hit ? hit.textContent : 'nothing'));
      }
      return problems;`);

  for (const size of [
    { width: 1280, height: 800, name: "the default" },
    { width: 1024, height: 700, name: "the minimum" },
  ]) {
    test(`at ${size.name} window size the queue, its rows and the peek lie inside the table`, async () => {
      await session.command("POST", "/window/rect", { width: size.width, height: size.height });
      await go("/alerts");
      await waitFor(async () => (await count("[data-cv-row-id]")) === 18, {
        what: "the queue rows",
        timeoutMs: 40000,
      });
      assert.deepEqual(await queueLayoutProblems(), []);

      await clickButton("Identity check suspended");
      await waitFor(async () => (await count("[data-cv-row-id]")) === 2, { what: "the coverage-gap cases" });
      await session.click("[data-cv-row-id]");
      await waitFor(async () => (await count('[data-slot="inline-peek"] button')) >= 2, { what: "the peek" });
      await waitFor(async () => (await hasText("Patient identity")) === true, { what: "the class label" });
      assert.deepEqual(await queueLayoutProblems(), []);
      await saveScreenshot(`alert-queue-${size.width}x${size.height}`);
      await session.command("POST", "/window/rect", { width: 1280, height: 800 });
    });
  }

  test("every queue control is reached by Tab with a visible focus ring", async () => {
    await session.execute(
      "document.getElementById('alert-queue-search').focus(); return null;",
    );
    const seen = [];
    for (let step = 0; step < 12; step += 1) {
      await pressKeys(session, KEY.tab);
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
    await saveScreenshot("alert-workspace-revealed");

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
    await saveScreenshot("alert-workspace-conflict");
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
    await saveScreenshot("silences");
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
    await saveScreenshot("alert-detail");
  });
});
