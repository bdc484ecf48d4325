// The screens an operator reads on a night when the Bridge's API fails while its health check
// still passes, in the real window: each says in view that its read failed, with the reason
// and Retry, and claims nothing about the data it could not read (an empty fleet, no
// silences, no playbooks, evidence not retained). Once the Bridge answers again, a pointer
// click on Retry reads again and the failed state goes.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pointerClick, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const CASE_ID = "case-seed-00000";

// The fleet overview reads its figures again every 30 seconds.
const OVERVIEW_REFRESH_MS = 30000;

const FAULTS = ["http-error", "malformed-json", "refuse"];

// How long a failed state's Retry stays in one place before it is clicked.
const SETTLE_MS = 1000;

// The reason each fault gives the page; a screen may also name the Bridge in words of its own.
const REASONS = {
  "http-error": /HTTP 502|body is not JSON|Bridge/i,
  "malformed-json": /not valid JSON|body is not JSON|unexpected response|malformed|Bridge/i,
  refuse: /reach the Bridge|network|failed to fetch|load failed|Bridge/i,
};

// `fails` is the API path whose reads fail; `title` the failed state's heading; `claims` the
// texts that would claim something about the unread data; `zeroes` whether the screen's
// figures must not read as zero while unread; `below` marks a failed state drawn
// below the fold because its content is; `tab` names the tab of the page that holds it.
const SCREENS = [
  {
    path: "/",
    fails: "/api/norv/",
    title: "Interfaces unavailable",
    claims: ["Total interfaces", "No interfaces configured", "No interfaces monitored yet"],
  },
  {
    path: "/silences",
    fails: "/api/norv/",
    title: "Silence windows unavailable",
    claims: ["No silence windows. Alerting is active for every interface."],
  },
  {
    path: "/healing",
    fails: "/api/norv/",
    title: "Remediation review unavailable",
    claims: ["No playbooks configured."],
  },
  {
    path: "/evidence",
    fails: "/api/norv/",
    title: /^(Impact reports unavailable|Evidence unavailable)$/,
    claims: ["No first-catch evidence yet"],
    zeroes: true,
  },
  {
    path: "/alerts",
    fails: "/api/norv/",
    title: "Alert queue unavailable",
    claims: ["No Alerts match this view", "0 active Alerts"],
    zeroes: true,
  },
  {
    // The evidence panel lies below the case's header and context, where the evidence is drawn.
    path: `/alert?alertId=${CASE_ID}`,
    fails: "/api/norv/alert-occurrences/",
    below: true,
    title: "Evidence unavailable",
    claims: ["Evidence was not retained for this historical occurrence."],
  },
  {
    // The case's header shows as read; only the tab whose read fails says so, once opened.
    path: `/alert?alertId=${CASE_ID}`,
    tab: "Occurrences",
    fails: `/api/norv/alerts/${CASE_ID}/occurrences`,
    title: "Occurrences unavailable",
    claims: ["Occurrences (0)", "No data"],
  },
  {
    path: `/alert?alertId=${CASE_ID}`,
    tab: "Activity",
    fails: `/api/norv/alerts/${CASE_ID}/activity`,
    title: "Activity unavailable",
    claims: ["No activity recorded for this Alert yet."],
  },
];

// Runs in the page: the failed states drawn with their heading, reason, and the middle of a
// Retry button when a pointer there would reach it (in the window, not clipped or covered);
// and which of the claims the page's text makes. With `reveal`, each Retry is first scrolled
// to the middle of its box, as a user scrolls down to a panel below the fold.
function shownState(claims, reveal) {
  const states = [...document.querySelectorAll('[data-slot="error-state"], [role="alert"]')].map((state) => {
    const retry = [...state.querySelectorAll("button")].find((button) => button.textContent.trim() === "Retry");
    if (retry && reveal) retry.scrollIntoView({ block: "center" });
    const rect = retry?.getBoundingClientRect();
    const hit = rect && document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
    const inView = !!hit && retry.contains(hit);
    return {
      title: state.querySelector("h2, h3, [data-slot='alert-title']")?.textContent.trim() ?? "",
      text: state.textContent.replace(/\s+/g, " ").trim(),
      retry: inView ? { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) } : null,
    };
  });
  const text = document.body.innerText;
  // Figures of nothing: a drawn element of the page whose whole text is a zero count or sum.
  const zeroes = [...document.querySelectorAll("#main-content *")].filter(
    (element) =>
      element.children.length === 0 &&
      /^\$?0$/.test(element.textContent.trim()) &&
      element.getClientRects().length > 0,
  ).length;
  return { states, claimed: claims.filter((claim) => text.includes(claim)), zeroes };
}

const titled = (state, title) => (typeof title === "string" ? state.title === title : title.test(state.title));

describe("screens whose read from the Bridge fails, in the real window", () => {
  const profile = makeProfile();
  let shell;
  let session;

  const control = async (method, body) => {
    const answer = await fetch(`${shell.apiBase}/__control/faults`, {
      method,
      headers: { "content-type": "application/json" },
      ...(body ? { body: JSON.stringify(body) } : {}),
    });
    assert.ok(answer.ok, `${method} /__control/faults: HTTP ${answer.status}`);
  };

  // Loads `path` as a new document; the marker goes with the old one, so what is read
  // afterwards comes from the new.
  const open = async (path) => {
    await session.execute("window.__leaving = true; location.assign(arguments[0]); return null;", [path]);
    await waitFor(async () => (await session.execute("return window.__leaving !== true")) === true, {
      what: `${path} to load`,
    });
  };

  // Opens a tab of the page with a pointer click once the page draws it.
  const openTab = async (name) => {
    const at = await waitFor(
      () =>
        session.execute(
          `const tab = [...document.querySelectorAll('[role="tab"]')]
             .find((candidate) => candidate.textContent.trim().startsWith(arguments[0]));
           if (!tab) return null;
           const rect = tab.getBoundingClientRect();
           return { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) };`,
          [name],
        ),
      { what: `the ${name} tab`, timeoutMs: 30000, describe: () => session.execute("return document.body.innerText") },
    );
    await pointerClick(session, at);
  };

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, {
      standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0", NORV_STANDIN_ALERT_CASES: "1" },
    });
    session = shell.session;
  });

  after(async () => {
    if (shell) await control("DELETE").catch(() => {});
    await shell?.close();
  });

  for (const kind of FAULTS) {
    for (const screen of SCREENS) {
      const where = screen.tab ? `${screen.path} (${screen.tab} tab)` : screen.path;
      test(`${where} says its read failed (${kind}), and Retry reads again once the Bridge answers`, async () => {
        await control("DELETE");
        await control("POST", { kind, path: screen.fails, times: 0 });
        await open(screen.path);
        if (screen.tab) await openTab(screen.tab);

        // The screen's other reads fail too and say so as their answers come, which can move
        // the Retry while the page loads; it is clicked where it has stayed for a second, as
        // an operator reading the failure would.
        let settled = null;
        const failed = await waitFor(
          async () => {
            const shown = await session.execute(`return (${shownState})(arguments[0], arguments[1]);`, [
              screen.claims,
              screen.below === true,
            ]);
            const state = shown.states.find((candidate) => titled(candidate, screen.title) && candidate.retry);
            const at = state ? JSON.stringify(state.retry) : null;
            if (settled?.at !== at) settled = { at, since: Date.now() };
            if (!state || Date.now() - settled.since < SETTLE_MS) return null;
            return { state, claimed: shown.claimed, zeroes: shown.zeroes };
          },
          {
            what: `the failed state of ${screen.path} with Retry in view`,
            timeoutMs: 30000,
            describe: () => session.execute("return document.body.innerText"),
          },
        );
        assert.match(failed.state.text, REASONS[kind], "the failed state gives the reason");
        assert.deepEqual(failed.claimed, [], "texts that claim something about the unread data");
        if (screen.zeroes) assert.equal(failed.zeroes, 0, "figures that read zero for what was not read");
        await saveScreenshot(
          `failed-read-${kind}${`${screen.path}-${screen.tab ?? ""}`.toLowerCase().replace(/[^a-z]+/g, "-")}`,
        );

        await control("DELETE");
        await pointerClick(session, failed.state.retry);
        await waitFor(
          async () => {
            const shown = await session.execute(`return (${shownState})(arguments[0], false);`, [screen.claims]);
            return !shown.states.some((candidate) => titled(candidate, screen.title));
          },
          {
            what: `${screen.path} to read again after a click on Retry`,
            timeoutMs: 30000,
            describe: () => session.execute("return document.body.innerText"),
          },
        );
      });
    }
  }

  test("the fleet overview keeps its figures when a refresh fails, says since when, and Retry clears it", async () => {
    await control("DELETE");
    await open("/");
    const tiles = () =>
      session.execute(
        `const label = [...document.querySelectorAll('#main-content *')]
           .find((element) => element.children.length === 0 && element.textContent.trim() === 'Total interfaces');
         let tile = label;
         while (tile && !/\\d/.test(tile.textContent.replace('Total interfaces', ''))) tile = tile.parentElement;
         return tile ? tile.textContent.replace(/\\s+/g, ' ').trim() : null;`,
      );
    const good = await waitFor(tiles, { what: "the overview's total interfaces tile", timeoutMs: 30000 });
    assert.doesNotMatch(good, /Total interfaces\s*0\b/, "the stand-in's fleet is not empty");

    await control("POST", { kind: "http-error", path: "/api/norv/", times: 0 });
    const notice = await waitFor(
      () =>
        session.execute(
          `const notice = document.querySelector('[data-slot="stale-notice"]');
           if (!notice) return null;
           const retry = [...notice.querySelectorAll('button')].find((button) => button.textContent.trim() === 'Retry');
           const rect = retry.getBoundingClientRect();
           const x = rect.left + rect.width / 2;
           const y = rect.top + rect.height / 2;
           const hit = document.elementFromPoint(x, y);
           return { text: notice.textContent, retry: hit && retry.contains(hit) ? { x: Math.round(x), y: Math.round(y) } : null };`,
        ),
      { what: "the stale notice after a failed refresh", timeoutMs: OVERVIEW_REFRESH_MS + 15000 },
    );
    assert.match(notice.text, /^Refresh failed — showing figures from \d\d:\d\d:\d\d/);
    assert.match(notice.text, REASONS["http-error"]);
    assert.ok(notice.retry, "the notice's Retry is in view");
    assert.equal(await tiles(), good, "the last good figures stay on screen");
    await saveScreenshot("failed-read-overview-stale");

    await control("DELETE");
    await pointerClick(session, notice.retry);
    await waitFor(async () => (await session.count('[data-slot="stale-notice"]')) === 0, {
      what: "the stale notice to go after a good read",
      timeoutMs: 30000,
    });
  });
});
