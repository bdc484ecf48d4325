// Clicks on the evidence viewer's raw message in the real window, made by the pointer at
// the coordinates of what is clicked, so that whatever the window draws over a row (a
// scrollbar of a box that scrolls sideways) takes the click as it would a user's.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { makeProfile, pointerClick, saveScreenshot, startSignedInShell, waitFor } from "./lib/norv-driver.mjs";

const CASE_ID = "case-seed-00000";

// A result whose note runs far past the box's width, so that the box scrolls sideways,
// followed by a short last row.
const MESSAGE = [
  "MSH|^~\\&|LAB|UH|EHR|UH|20240105083000||ORU^R01^ORU_R01|CTL0001|P|2.5.1",
  "PID|1||100234^^^UH^MR||Rivera^Ana||19800101|F",
  "OBR|1|ORD1|FIL1|NOTE^Clinical note",
  `OBX|1|TX|NOTE||${"Specimen received and processed without delay; ".repeat(7).slice(0, 300)}`,
  "NTE|1|L|Short note|RE",
].join("\r");

const LAST_ROW_FIELDS = [
  { path: "NTE.1", text: "1" },
  { path: "NTE.2", text: "L" },
  { path: "NTE.3", text: "Short note" },
  { path: "NTE.4", text: "RE" },
];

describe("the raw evidence view in the real window", () => {
  const profile = makeProfile();
  let shell;
  let session;


  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    shell = await startSignedInShell(profile, {
      standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: "0", NORV_STANDIN_ALERT_CASES: "1" },
    });
    session = shell.session;
    const seeded = await fetch(`${shell.apiBase}/__control/alert-cases/${CASE_ID}/evidence`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ message: MESSAGE }),
    });
    assert.equal(seeded.status, 200, await seeded.text());
    await session.execute("location.assign(arguments[0]); return null;", [`/alert?alertId=${CASE_ID}`]);
    await waitFor(
      () => session.execute("return document.querySelector('[data-testid=\"hl7-raw\"]')?.textContent.includes('Short note') ?? false"),
      { what: "the raw message", timeoutMs: 30000, describe: () => session.execute("return document.body.innerText") },
    );
  });

  after(() => shell?.close());

  test("every box that scrolls sideways gives its scrollbar room of its own below the last row", async () => {
    const boxes = await session.execute(`
      const found = [];
      for (const element of document.querySelectorAll('*')) {
        const style = getComputedStyle(element);
        if (!['auto', 'scroll'].includes(style.overflowX) || element.scrollWidth <= element.clientWidth) continue;
        const borders = parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
        found.push({
          box: element.dataset.testid || element.id || element.tagName + '.' + String(element.className).slice(0, 60),
          scrollbarRoom: Math.round(element.offsetHeight - borders - element.clientHeight),
        });
      }
      return found;`);
    assert.ok(
      boxes.some((entry) => entry.box === "hl7-raw"),
      `the raw view scrolls sideways: ${JSON.stringify(boxes)}`,
    );
    assert.deepEqual(
      boxes.filter((entry) => entry.scrollbarRoom <= 0),
      [],
      "boxes whose sideways scrollbar lies over their content",
    );
  });

  test("the page's main scroller keeps a scrollbar that lies over its content", async () => {
    // A scrollbar taking room on the main scroller makes every change inside it repaint
    // far more of the window, which the overview's flowing edges pay three times a second.
    const room = await session.execute(`
      const main = document.getElementById('main-content');
      main.style.setProperty('min-height', '0');
      const filler = document.createElement('div');
      filler.style.height = (main.clientHeight * 3) + 'px';
      main.append(filler);
      const style = getComputedStyle(main);
      const borders = parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
      const found = { overflows: main.scrollHeight > main.clientHeight, room: Math.round(main.offsetWidth - borders - main.clientWidth) };
      filler.remove();
      return found;`);
    assert.deepEqual(room, { overflows: true, room: 0 });
  });

  test("with Wrap off, a pointer click on each field of the last row selects that field", async () => {
    assert.equal(
      await session.execute(
        "return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Wrap')?.getAttribute('aria-pressed')",
      ),
      "false",
    );
    const outcomes = [];
    for (const field of LAST_ROW_FIELDS) {
      // The field's centre in the viewport, with the last row brought into view; and
      // what the page finds under that point, for the message of a failure.
      const where = await session.execute(
        `const [path] = arguments;
         const button = document.querySelector('[data-testid="hl7-raw"] button[title^="' + path + ' "]');
         if (!button) return null;
         button.closest('[data-row-index]').scrollIntoView({ block: 'center' });
         const rect = button.getBoundingClientRect();
         const x = Math.round(rect.left + rect.width / 2);
         const y = Math.round(rect.top + rect.height / 2);
         const hit = document.elementFromPoint(x, y);
         return { x, y, hit: hit ? hit.tagName + ' ' + (hit.getAttribute('title') ?? hit.dataset.testid ?? '') : 'nothing' };`,
        [field.path],
      );
      assert.ok(where, `a button for ${field.path}`);
      await pointerClick(session, { x: where.x, y: where.y });
      let selected = null;
      try {
        selected = await waitFor(
          async () => {
            const strip = await session.text('[data-testid="field-strip"]');
            return strip?.startsWith(`${field.path} · `) ? strip : null;
          },
          { what: `${field.path} to be selected`, timeoutMs: 3000 },
        );
      } catch {
        selected = null;
      }
      outcomes.push({
        field: field.path,
        selected: selected !== null && selected.includes(field.text),
        at: [where.x, where.y],
        hit: where.hit,
        strip: await session.text('[data-testid="field-strip"]'),
      });
    }
    await saveScreenshot("evidence-last-row-clicks");
    assert.deepEqual(
      outcomes.filter((outcome) => !outcome.selected),
      [],
      "fields of the last row that a pointer click did not select",
    );
  });
});
