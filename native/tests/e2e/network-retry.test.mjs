// The network page's pair sections in the real window: with only one of their reads failing,
// the section says so, and once the Bridge answers again its Retry reads it again.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pointerClick, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

// The sentence each section says in place of what it could not read.
const SECTIONS = [
  { path: "/api/norv/network/drift", failed: "Drift timeline per interface could not be read." },
  { path: "/api/norv/network/code-distribution", failed: "Coded-value distribution could not be read." },
];

// Runs in the page: the middle of the named element when a pointer there reaches it.
function centreOf(selectorText) {
  const [kind, text] = selectorText;
  const candidates =
    kind === "option"
      ? [...document.querySelectorAll('[role="option"]')]
      : kind === "combobox"
        ? [...document.querySelectorAll('[role="combobox"]')].filter((box) => box.getAttribute("aria-label") === text)
        : kind === "mix-row"
          ? [...document.querySelectorAll('section[aria-labelledby="network-message-mix"] tbody tr')]
          : [];
  const element = kind === "option" ? candidates[Number(text)] : candidates[0];
  if (!element) return null;
  element.scrollIntoView({ block: "center" });
  const rect = element.getBoundingClientRect();
  const x = rect.left + rect.width / 2;
  const y = rect.top + rect.height / 2;
  const hit = document.elementFromPoint(x, y);
  return hit && element.contains(hit) ? { x: Math.round(x), y: Math.round(y) } : null;
}

// Runs in the page: the failed section's Retry, when the sentence is shown beside one.
function failedRetry(sentence) {
  const holder = [...document.querySelectorAll("section, [role='alert']")].find(
    (element) => element.textContent.includes(sentence) && element.querySelector("button"),
  );
  if (!holder) return null;
  const retry = [...holder.querySelectorAll("button")].find((button) => button.textContent.trim() === "Retry");
  if (!retry) return null;
  retry.scrollIntoView({ block: "center" });
  const rect = retry.getBoundingClientRect();
  const x = rect.left + rect.width / 2;
  const y = rect.top + rect.height / 2;
  const hit = document.elementFromPoint(x, y);
  return hit && retry.contains(hit) ? { x: Math.round(x), y: Math.round(y) } : null;
}

describe("the network page's pair sections, one read failing, in the real window", () => {
  const profile = makeProfile();
  let shell;
  let session;

  const faults = async (method, body) => {
    const answer = await fetch(`${shell.apiBase}/__control/faults`, {
      method,
      headers: { "content-type": "application/json" },
      ...(body ? { body: JSON.stringify(body) } : {}),
    });
    assert.ok(answer.ok, `${method} /__control/faults: HTTP ${answer.status}`);
  };

  const clickOn = async (target, what) => {
    const at = await waitFor(() => session.execute(`return (${centreOf})(arguments[0]);`, [target]), {
      what,
      timeoutMs: 30000,
    });
    await pointerClick(session, at);
  };

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, { standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0" } });
    session = shell.session;
  });

  after(async () => {
    if (shell) await faults("DELETE").catch(() => {});
    await shell?.close();
  });

  for (const section of SECTIONS) {
    test(`${section.failed} — Retry reads it again once the Bridge answers`, async () => {
      await faults("DELETE");
      await faults("POST", { kind: "http-error", path: section.path, exact: true, method: "GET", times: 0 });
      await session.execute("window.__leaving = true; location.assign('/network'); return null;");
      await waitFor(async () => (await session.execute("return window.__leaving !== true")) === true, {
        what: "/network to load",
      });
      await clickOn(["combobox", "Interface"], "the interface picker");
      await clickOn(["option", "1"], "an interface");
      await clickOn(["mix-row"], "a message type");

      const retry = await waitFor(() => session.execute(`return (${failedRetry})(arguments[0]);`, [section.failed]), {
        what: `"${section.failed}" with Retry`,
        timeoutMs: 30000,
        describe: () => session.execute("return document.body.innerText"),
      });
      await faults("DELETE");
      await pointerClick(session, retry);
      await waitFor(
        async () => !(await session.execute("return document.body.innerText.includes(arguments[0])", [section.failed])),
        {
          what: `"${section.failed}" to go after a click on Retry`,
          timeoutMs: 30000,
          describe: () => session.execute("return document.body.innerText"),
        },
      );
    });
  }
});
