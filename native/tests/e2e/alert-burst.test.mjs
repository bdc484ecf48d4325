// A burst of hub alerts in the real shell, watched from the live alert tail: the badge
// reaches the whole burst within seconds, the tail draws only a screenful of rows, and a
// Bridge killed right after still brings the offline screen within one probe cycle or so.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pressKeys, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const BURST = 5000;
const BADGE_WITHIN_MS = 5000;
const OFFLINE_WITHIN_MS = 15000;
const CONTROL = "\uE009";

describe("an alert burst", () => {
  const profile = makeProfile();
  let shell;
  let session;

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, { standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
    ({ session } = shell);
  });

  after(() => shell?.close());

  const badge = async () =>
    Number((await session.text('[data-testid="dock-badge-live-alert-tail"]')) ?? 0);
  const linkStatus = () =>
    session.execute(
      "return document.querySelector('[data-testid=\"bridge-link-status\"]')?.dataset.status ?? null",
    );

  test("fills the badge at once and never hides a dead Bridge", async () => {
    // The hub is connected once the link reads online; only then do alerts reach the page.
    await waitFor(async () => (await linkStatus()) === "online", {
      what: "the link to read online",
      timeoutMs: 30000,
    });
    if ((await session.count('button[aria-label="Show bottom dock"]')) === 1)
      await pressKeys(session, [CONTROL, "j"]);
    await session.click('[data-testid="dock-tab-live-alert-tail"]');
    await waitFor(async () => (await session.count('[role="tabpanel"]')) === 1, { what: "the open dock" });
    const before = await badge();

    const raised = await fetch(`${shell.apiBase}/__control/alerts`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ count: BURST, summary: "Burst alert" }),
    });
    assert.equal(raised.status, 201, "the stand-in raised the burst");
    const raisedAt = Date.now();
    // Both halves are watched whatever the first shows, so a failure names every fault.
    const faults = [];
    let seen = before;
    const badgeMs = await waitFor(
      async () => {
        seen = await badge();
        return seen === before + BURST;
      },
      { what: "the badge", timeoutMs: BADGE_WITHIN_MS },
    ).then(
      () => Date.now() - raisedAt,
      () => faults.push(`the badge read ${seen} of ${before + BURST} ${BADGE_WITHIN_MS} ms after the burst`),
    );

    // The tail shows the newest alerts and draws only about a screenful of its rows.
    const tail = await session.execute(
      `const box = document.querySelector('[data-testid="live-alert-tail-scroll"]');
       return {
         rows: document.querySelectorAll('[data-testid="live-alert-row"]').length,
         first: document.querySelector('[data-testid="live-alert-row"]')?.textContent ?? '',
         scrolls: box ? box.scrollHeight > box.clientHeight : false,
       };`,
    );
    if (!/Burst alert/.test(tail.first)) faults.push(`the tail's first row reads "${tail.first}"`);
    if (!(tail.rows > 0 && tail.rows < 200)) faults.push(`the tail draws ${tail.rows} rows`);
    if (!tail.scrolls) faults.push("the tail does not scroll in its own box");
    await saveScreenshot("alert-burst-tail");

    process.kill(shell.bridgePid, "SIGKILL");
    const killedAt = Date.now();
    const offlineMs = await waitFor(async () => (await session.count('[data-testid="bridge-offline"]')) === 1, {
      what: "the Bridge-offline screen",
      timeoutMs: OFFLINE_WITHIN_MS,
    }).then(
      () => Date.now() - killedAt,
      async () =>
        faults.push(
          `no Bridge-offline screen ${OFFLINE_WITHIN_MS} ms after the kill (link status ${await linkStatus().catch(() => "unread")})`,
        ),
    );
    await saveScreenshot("alert-burst-offline");
    assert.deepEqual(faults, []);
    assert.equal(await linkStatus(), "offline");
    console.log(`badge full after ${badgeMs} ms; offline screen ${offlineMs} ms after the kill`);
  });
});
