// The investigation and remediation screens in the real shell: a trace search and the
// recent list it keeps, a message inspector opened by its address, review decisions and a
// breaker reset recorded on the stand-in Bridge, both evidence exports read back from the
// download folder, the failure states the stand-in's faults produce, and the empty screens.
// A screenshot of each screen goes to build/test-output/screens/.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { after, before, describe, test } from "node:test";

import { makeProfile, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const EMAIL = "ana@clinic.example";
const ENTER = "\uE007";


// A report whose texts would break out of a CSV cell or an HTML document if written raw.
const HOSTILE_REPORT = {
  id: "impact-hostile",
  vendor: 'Acme, <img src=x onerror="alert(1)">',
  version: "9.1",
  severity: "critical",
  affectedInstallations: 3,
  affectedPercentage: 1.5,
  firstObserved: "2026-01-05T00:00:00Z",
  lastObserved: "2026-01-06T00:00:00Z",
  changes: [{}],
  recommendedAction: '=HYPERLINK("http://evil.example","open")',
};

describe("the investigation screens", () => {
  const profile = makeProfile();
  let shell;
  let session;
  let apiBase;

  const text = (selector) => session.text(selector);
  const count = (selector) => session.count(selector);
  const bodyText = () => text("body");

  // The text of the first element matching `selector` whose text matches `pattern`.
  const findText = (selector, pattern) =>
    session.execute(
      `return [...document.querySelectorAll(arguments[0])].map((el) => el.textContent)
         .find((t) => new RegExp(arguments[1]).test(t)) ?? null;`,
      [selector, pattern],
    );
  const clickByText = (selector, label) =>
    session.execute(
      `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]);
       if (!el) return false; el.click(); return true;`,
      [selector, label],
    );
  const waitForText = (pattern, what, timeoutMs = 30000) =>
    waitFor(async () => new RegExp(pattern).test((await bodyText()) ?? ""), {
      what,
      timeoutMs,
      describe: bodyText,
    });

  // Types into the first matching element with real key presses.
  async function type(selector, keys) {
    const element = await session.command("POST", "/element", { using: "css selector", value: selector });
    const id = Object.values(element)[0];
    await session.command("POST", `/element/${id}/value`, { text: keys });
  }

  async function open(path, readyPattern) {
    await session.execute("location.assign(arguments[0]); return null;", [path]);
    await waitFor(async () => (await session.execute("return location.pathname")) === path, { what: path });
    await waitForText(readyPattern, `${path} to show ${readyPattern}`);
  }

  const control = (path, body, method = "POST") =>
    fetch(`${apiBase}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  const fault = (path, kind, extra = {}) => control("/__control/faults", { kind, path, times: 0, ...extra });
  const clearFaults = () => control("/__control/faults", undefined, "DELETE");

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, { standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" }, user: { id: "u-ana", email: EMAIL } });
    ({ session, apiBase } = shell);
  });

  after(() => shell?.close());

  test("a trace search sends the trimmed MRN, shows the path and keeps it as a recent search", async () => {
    await open("/traces", "Search for a patient");
    await saveScreenshot("traces-empty", { settleMs: 800 });
    await type('input[placeholder="MRN, e.g. 123456"]', `  100234  ${ENTER}`);
    await waitForText("Patient: 100234", "the trace result");
    await waitFor(async () => (await count('svg[aria-label="Patient trace timeline"] circle')) > 0, {
      what: "the timeline",
    });
    const recent = await session.execute('return localStorage.getItem("norv:traces:recent")');
    assert.deepEqual(JSON.parse(recent), [{ field: "patientId", value: "100234" }]);
    assert.ok(await findText("button", "^MRN 100234$"), "the recent chip");
    assert.equal(await count("svg text:not(:empty)") > 0, true);
    await saveScreenshot("traces", { settleMs: 800 });
    await session.execute(
      'document.querySelector(\'svg[aria-label="Message flow diagram"]\').scrollIntoView({ block: "end" }); return null;',
    );
    await saveScreenshot("traces-timeline-flow", { settleMs: 800 });
  });

  test("a message opened by its address ends in the load failure, also after a reload", async () => {
    await open("/inspect/msg-20260220-001", "Load failure");
    assert.match(await text('[role="alert"]'), /has no Bridge endpoint yet/);
    await session.execute("location.reload(); return null;");
    await waitForText("Load failure", "the inspector after a reload");
    assert.equal(await session.execute("return location.pathname"), "/inspect/msg-20260220-001");
    await saveScreenshot("inspect", { settleMs: 800 });
  });

  test("approve and reject carry the signed-in e-mail and the trimmed reason", async () => {
    await open("/review", "Pending Review");
    await saveScreenshot("review", { settleMs: 800 });
    await session.click('[data-testid="approve-rule-201"]');
    await waitForText("Recently Resolved \\(1\\)", "the approved rule");
    await session.click('[data-testid="reject-rule-202"]');
    await waitFor(async () => (await count('[role="dialog"] textarea')) === 1, { what: "the reject dialog" });
    await type('[role="dialog"] textarea', "  vendor confirmed the format  ");
    await saveScreenshot("review-reject", { settleMs: 800 });
    assert.ok(await clickByText('[role="dialog"] button', "Reject"));
    await waitForText("Recently Resolved \\(2\\)", "the rejected rule");
    const audit = (await (await fetch(`${apiBase}/api/norv/healing/audit`)).json()).data;
    const byRule = Object.fromEntries(audit.map((record) => [record.ruleId, record]));
    assert.equal(byRule["rule-201"].actor, EMAIL);
    assert.equal(byRule["rule-202"].actor, EMAIL);
    assert.equal(byRule["rule-202"].details, "vendor confirmed the format");
    await saveScreenshot("review-decided", { settleMs: 800 });
  });

  test("a breaker reset re-arms the interface; a refused reset says so", async () => {
    await open("/circuit-breakers", "Failures");
    await saveScreenshot("circuit-breakers", { settleMs: 800 });
    await session.click('button[aria-label^="Reset"][aria-label*="Pharmacy"]');
    await waitFor(
      async () => {
        const breakers = (await (await fetch(`${apiBase}/api/norv/healing/circuit-breakers`)).json()).data;
        return breakers.find((b) => b.interfaceId === "epic-pharmacy")?.state === "closed";
      },
      { what: "the reset on the Bridge" },
    );
    // The page shows the reset once its answer is applied and the button is free again.
    await waitFor(async () => (await count('button[aria-label^="Reset"]:disabled')) === 0, {
      what: "the reset to finish on screen",
    });
    await fault("/api/norv/healing/circuit-breakers/", "http-error", { method: "POST" });
    const alertsBefore = await count('[role="alert"]');
    await session.click('button[aria-label^="Reset"]');
    await waitFor(async () => (await count('[role="alert"]')) > alertsBefore, { what: "the failed reset" });
    await saveScreenshot("circuit-breakers-failed-reset", { settleMs: 800 });
    await clearFaults();
    await fault("/api/norv/healing/circuit-breakers", "http-error");
    await open("/circuit-breakers", "Remediation engine unavailable");
    await clearFaults();
  });

  test("both evidence exports reach the download folder with hostile text made safe", async () => {
    assert.equal((await control("/__control/remediation", { impactReports: [HOSTILE_REPORT] })).status, 200);
    await open("/evidence", "Impact reports");
    await saveScreenshot("evidence", { settleMs: 800 });
    // The screen names the file the shell wrote and where.
    const savedPath = async (extension) => {
      const notice = await waitFor(
        async () => {
          const status = await text('[role="status"]');
          return status && new RegExp(`^Saved norv-evidence-[0-9-]+\\.${extension} to (.+)\\.$`).exec(status);
        },
        { what: `the saved ${extension} notice`, timeoutMs: 20000, describe: () => text('[role="status"]') },
      );
      return notice[1];
    };
    assert.ok(await clickByText("button", "CSV"));
    const csvPath = await savedPath("csv");
    assert.ok(csvPath.startsWith(profile.env.HOME), csvPath);
    assert.match(basename(csvPath), /^norv-evidence-\d{4}-\d\d-\d\d\.csv$/);
    const csv = readFileSync(csvPath, "utf8").split("\n");
    assert.equal(csv.length, 3);
    assert.ok(csv[1].includes('"Acme, <img src=x onerror=""alert(1)"">"'), csv[1]);
    assert.ok(csv[1].endsWith(`"'=HYPERLINK(""http://evil.example"",""open"")"`), csv[1]);
    assert.ok(await clickByText("button", "HTML"));
    const html = readFileSync(await savedPath("html"), "utf8");
    assert.ok(html.includes("Acme, &lt;img src=x onerror=&quot;alert(1)&quot;&gt;"));
    assert.ok(!/<img|<script|onerror="/.test(html));
  });

  test("an unreachable Bridge and an unavailable audit trail each get their own state", async () => {
    // The faults are cleared whatever happens, so the screens after this one read their data.
    try {
      await fault("/api/norv/healing/audit", "http-error");
      await open("/evidence", "Remediation audit trail unavailable");
      await clearFaults();
      await fault("/api/norv/intelligence/impact-reports", "refuse");
      // One refused read while the Bridge answers its probe is said as refused; before the
      // first probe has answered, as the Bridge out of reach.
      await open("/evidence", "Can't reach Norv\\. Start the local Bridge|The Bridge refused this request");
      await saveScreenshot("evidence-unreachable", { settleMs: 800 });
    } finally {
      await clearFaults();
    }
  });

  test("the screens without data show their empty states", async () => {
    await control("/__control/remediation", { impactReports: [], reviewQueue: [], circuitBreakers: [] });
    const screens = [
      ["/review", "No rules awaiting review"],
      ["/circuit-breakers", "No circuit breakers tracked"],
      ["/evidence", "No first-catch evidence yet"],
      ["/deviations", "No deviations detected"],
      ["/remediation", "No deviations recorded yet\\."],
      ["/playbooks", "No playbooks configured\\."],
      ["/healing", "Review Outcomes"],
      ["/vendor-comms", "No vendor communications"],
      ["/inspect", "Open a message from Alerts, Traces, or Review Queue"],
    ];
    for (const [path, pattern] of screens) {
      await open(path, pattern);
      await saveScreenshot(`empty${path.replaceAll("/", "-")}`, { settleMs: 800 });
    }
  });
});
