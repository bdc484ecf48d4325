// The monitoring and analytics screens in the real shell, one signed-in session: a source's
// monitoring configuration refused and then applied, the scoped alert-queue link, the
// metrics range across navigation, the fleet dashboard, a query with its command and its
// CSV on disk, a report schedule, the network page down to drift and code distribution, a
// partner's scorecard, and commissioned drift. Screenshots go to build/test-output/screens/.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { makeProfile, saveScreenshot, startSignedInShell, waitFor, pageSteps } from "./lib/norv-driver.mjs";



describe("the monitoring screens", () => {
  const profile = makeProfile();
  let shell;
  let session;
  let apiBase;

  const count = (selector) => session.count(selector);
  const text = (selector) => session.text(selector);
  const bodyText = () => session.execute("return document.body.innerText || document.body.textContent;");
  const bridge = async (path, init) => (await fetch(`${apiBase}${path}`, init)).json();

  // The first element matching the selector whose text matches, marked in the page and
  // then found through WebDriver, so clicks and typing are real pointer and key events
  // (Radix menus open on pointer down). The frame re-renders as live data arrives, so a
  // step whose element went stale is tried again.
  const { find, press, clickInPage } = pageSteps(() => session);
  const type = async (selector, value) => {
    const id = await find(selector);
    await session.command("POST", `/element/${id}/clear`, {});
    if (value !== "") await session.command("POST", `/element/${id}/value`, { text: value });
  };
  const seeText = (pattern, what = String(pattern), timeoutMs = 30000) =>
    waitFor(async () => pattern.test(await bodyText()), { what, timeoutMs, describe: bodyText });
  const nav = (label) => press(`nav button[aria-label="${label}"]`);
  const path = () => session.execute("return location.pathname + location.search;");

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, { standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
    ({ session, apiBase } = shell);
  });

  after(() => shell?.close());

  test("a refused source save changes nothing, an applied one is stored, and a row opens the scoped queue", async () => {
    await nav("Sources");
    await seeText(/Monitoring configuration/);
    const before = (await bridge("/api/norv/sources/config")).data[0];
    await clickInPage("button", /^Configure$/);
    await seeText(new RegExp(`Monitoring — ${before.name}`));
    await type('input[placeholder="127.0.0.1:2100"]', "");
    // The third switch is identity verification; turn it on with no endpoint.
    await press('[role="dialog"] [role="switch"][id$="-verifyIdentity"]');
    await press('[role="dialog"] button', /^Save and apply$/);
    await waitFor(async () => /MPI endpoint/.test((await text('[role="dialog"] [role="alert"]')) ?? ""), {
      what: "the refusal",
    });
    assert.deepEqual((await bridge("/api/norv/sources/config")).data[0], before);
    await saveScreenshot("sources-refused");

    await type('input[placeholder="127.0.0.1:2100"]', "127.0.0.1:2100");
    await press('[role="dialog"] button', /^Save and apply$/);
    await waitFor(async () => (await text('[role="dialog"] [role="status"]')) === "Saved and applied.", {
      what: "the applied save",
    });
    const stored = (await bridge("/api/norv/sources/config")).data[0];
    assert.equal(stored.verifyIdentity, true);
    assert.equal(stored.mpiEndpoint, "127.0.0.1:2100");
    await saveScreenshot("sources-applied");
    await press('[role="dialog"] button', /^Cancel$/);
    await waitFor(async () => (await count('[role="dialog"]')) === 0, { what: "the drawer to close" });

    const source = (await bridge("/api/norv/sources")).data.find((s) => s.interfaceId && !s.interfaceIdIsPrefix);
    await clickInPage("tbody tr", new RegExp(source.interfaceId));
    await waitFor(async () => (await path()) === `/alerts?interfaceId=${encodeURIComponent(source.interfaceId)}`, {
      what: "the scoped alert queue",
    });
  });

  test("the metrics range lasts across navigation", async () => {
    await nav("Metrics");
    await press("header button", /^7d$/);
    await waitFor(async () => (await count('[data-slot="dual-axis-chart"] .recharts-line-curve')) === 2, {
      what: "the metrics chart",
      timeoutMs: 30000,
    });
    await saveScreenshot("metrics");
    await nav("Sources");
    await seeText(/Monitoring configuration/);
    await nav("Metrics");
    await waitFor(
      async () =>
        (await session.execute(
          `return [...document.querySelectorAll('header button')].find((b) => b.textContent === '7d')?.getAttribute('aria-pressed');`,
        )) === "true",
      { what: "7d still chosen" },
    );
  });

  test("the fleet dashboard shows its tiles, charts and ranking", async () => {
    await nav("Analytics");
    await press("a", /Fleet Overview/);
    await seeText(/Top Failing Interfaces/);
    await waitFor(async () => (await count('[data-slot="metrics-chart"] .recharts-line-curve')) === 2, {
      what: "the two charts",
    });
    await saveScreenshot("fleet-dashboard");
  });

  test("a query draws, names its command, and its CSV lands on disk as the Bridge sent it", async () => {
    await nav("Query");
    await press("button", /^Run Query$/);
    await seeText(/\d+ data points/);
    await waitFor(async () => (await count('[data-slot="metrics-chart"] .recharts-line-curve')) === 1, {
      what: "the query chart",
    });
    await press("button", /^CLI Equivalent$/);
    await waitFor(
      async () =>
        (await text('[role="dialog"] code')) === "corvane norv query --metric messages_total --range 24h --granularity 1h",
      { what: "the command" },
    );
    await saveScreenshot("query-cli");
    await press('[role="dialog"] button[aria-label="Close"]');
    await waitFor(async () => (await count('[role="dialog"]')) === 0, { what: "the dialog to close" });

    // Keep what the page received, to compare with what was saved.
    await session.execute(`
      const original = window.fetch;
      window.fetch = async (...args) => {
        const response = await original(...args);
        if (String(args[0]).includes('/analytics/export/csv')) window.__exportText = await response.clone().text();
        return response;
      };
      return null;`);
    await press("button", /^Export CSV$/);
    await waitFor(async () => (await session.execute("return typeof window.__exportText;")) === "string", {
      what: "the export answer",
    });
    const received = await session.execute("return window.__exportText;");
    assert.match(received, /^bucket,interfaceId,metric,value\r\n/);
    const saved = join(profile.env.HOME, "Downloads", "norv-analytics-messages_total-24h.csv");
    // The download claims its name with an empty file before WebKit writes into it, so wait
    // for the whole answer to be there.
    const onDisk = () => (existsSync(saved) ? readFileSync(saved, "utf8") : null);
    await waitFor(() => onDisk() === received, {
      what: `${saved} on disk as the Bridge sent it`,
      timeoutMs: 15000,
      describe: () => JSON.stringify(onDisk()?.slice(0, 120) ?? "no file"),
    });
    assert.equal(onDisk(), received);
  });

  test("a report schedule is created", async () => {
    await nav("Reports");
    await press("button", /^New Schedule$/);
    await type('input[placeholder="Weekly Overview Report"]', "Night shift summary");
    await type('input[placeholder^="interfaces-oncall"]', "oncall@example.org, lab-team@example.org");
    await press("button", /^Create Schedule$/);
    await seeText(/Schedule “Night shift summary” was created\./);
    await saveScreenshot("report-schedule");
  });

  test("the network page narrows to one interface and message type, down to drift and codes", async () => {
    await nav("Network intelligence");
    await seeText(/Throughput per interface|Messages processed/);
    await press('button[role="combobox"][aria-label="Interface"]');
    await press('[role="option"]', /^epic-adt$/);
    await seeText(/epic-adt/);
    await clickInPage('[aria-labelledby="network-message-mix"] tbody tr', /ADT/);
    await seeText(/Message type ADT/);
    await seeText(/new pattern|No new patterns in this window/);
    await seeText(/distinct code|No values learned on this leaf/);
    await saveScreenshot("network");
  });

  test("a partner's scorecard opens from the list and survives a reload", async () => {
    await nav("Partners");
    const partner = (await bridge("/api/norv/partners")).data[0];
    await press("table a", new RegExp(partner.name));
    await waitFor(async () => (await path()) === `/partners/${encodeURIComponent(partner.id)}`, {
      what: "the scorecard address",
    });
    await seeText(/Total messages/);
    await session.execute("location.reload(); return null;");
    await session.waitForPage();
    await seeText(/Total messages/);
    await saveScreenshot("partner-scorecard");
  });

  test("commissioned drift shows each endpoint's last sweep", async () => {
    await nav("Commissioned drift");
    await seeText(/Commissioned drift/);
    await waitFor(async () => (await count('[data-slot="card"] h2')) > 0, { what: "the endpoint cards" });
    await saveScreenshot("drift");
  });
});
