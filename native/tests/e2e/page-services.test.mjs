// What the shell does for the page's screens, in the real window: files the page saves land
// in the download folder byte for byte, under a safe and free name, and the page hears the
// outcome (the evidence screen's CSV export says on screen what became of it); a detail
// address ("/alerts/<id>") opens its screen by address, on a reload and through the page's
// own router.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import {
  existsSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { startAccountService } from "../../../standins/account/server.mjs";
import { NorvSession, makeProfile, signInThroughRelay, waitFor } from "./lib/norv-driver.mjs";

const REPO = fileURLToPath(new URL("../../../", import.meta.url));
const BRIDGE_BIN = join(REPO, "standins/bridge/bridge.mjs");

// The one impact report the stand-in Bridge serves: non-ASCII text, a quoted comma and a
// line break inside a cell, so that any re-encoding or line-end translation on the way to
// the disk shows.
const REPORT = {
  id: "impact-nord",
  vendor: 'Nørd – Süd, "ADT"',
  version: "4.2",
  severity: "high",
  affectedInstallations: 3,
  affectedPercentage: 1.5,
  firstObserved: "2026-01-05T00:00:00Z",
  lastObserved: "2026-01-06T00:00:00Z",
  changes: [{}],
  recommendedAction: "Hold 4.2\r\nthen call the vendor",
};
// The report's line in the export, at the default 2,500 USD per affected install.
const REPORT_LINE =
  'impact-nord,"Nørd – Süd, ""ADT""",4.2,high,3,1.5,7500,2026-01-05T00:00:00Z,' +
  '2026-01-06T00:00:00Z,1,"Hold 4.2\r\nthen call the vendor"';
const CSV_NAME = String.raw`norv-evidence-\d{4}-\d\d-\d\d`;

describe("the shell's services to the page", () => {
  const profile = makeProfile();
  const downloads = join(profile.env.HOME, "Downloads");
  const diagnosticsLog = join(
    profile.env.HOME,
    ".corvane/logs/diagnostics.log",
  );
  let session;
  let account;
  let bridgePid;

  const bodyText = () => session.text("body");
  const status = () => session.text('[role="status"]');
  const clickByText = (selector, label) =>
    session.execute(
      `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]);
       if (!el) return false; el.click(); return true;`,
      [selector, label],
    );

  // Clicks the evidence screen's CSV export and waits for its outcome to match `pattern`.
  async function exportCsv(pattern) {
    assert.ok(await clickByText("button", "CSV"), "the CSV export button");
    return waitFor(async () => pattern.exec((await status()) ?? ""), {
      what: `the export to report ${pattern}`,
      timeoutMs: 20000,
      describe: status,
    });
  }

  // The bytes of the last file the page built for saving, as the page holds them.
  async function lastBuiltFile() {
    const built = await session.evaluate(
      "const blob = window.__builtFiles.at(-1); return Array.from(new Uint8Array(await blob.arrayBuffer()));",
    );
    assert.equal(built.ok, true, built.error);
    return Buffer.from(built.value);
  }

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    account = await startAccountService();
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: BRIDGE_BIN,
        CORVANE_ACCOUNT_URL: account.url,
        NORV_STANDIN_TICK_MS: "0",
        NORV_STANDIN_ALERTS_PER_HOUR: "0",
      },
    });
    // The screens sit behind the sign-in; the keyring is shared by the whole run, so start
    // signed out, skip the first-start welcome and sign in through the relay link.
    await session.invoke("sign_out");
    await waitFor(
      async () =>
        (await session.execute('return document.body.dataset.ready === "true"')) === true,
      { what: "the first screen" },
    );
    await waitFor(async () => clickByText('[role="dialog"] button', "Skip for now"), {
      what: "the welcome",
    });
    await signInThroughRelay(profile, account);
    const connection = await session.invoke("get_bridge_connection");
    const apiBase = connection.value.apiBase;
    const state = await (await fetch(`${apiBase}/__control/state`)).json();
    bridgePid = (state.data ?? state).processId;
    const seeded = await fetch(`${apiBase}/__control/remediation`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ impactReports: [REPORT] }),
    });
    assert.equal(seeded.status, 200);

    await session.execute("location.assign('/evidence'); return null;");
    await waitFor(
      async () => ((await bodyText()) ?? "").includes(REPORT.vendor),
      { what: "the evidence screen with the report", timeoutMs: 40000, describe: bodyText },
    );
    // Keep every file the page builds for saving, to compare with what reaches the disk.
    await session.execute(
      `window.__builtFiles = [];
       const create = URL.createObjectURL.bind(URL);
       URL.createObjectURL = (blob) => { window.__builtFiles.push(blob); return create(blob); };
       return null;`,
    );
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

  test("a failure to save is told to the page and written to the diagnostics log", async () => {
    // A file where the download folder should be.
    writeFileSync(downloads, "in the way");
    try {
      const [, name] = await exportCsv(
        new RegExp(`^Could not save (${CSV_NAME}\\.csv): Cannot create the download folder`),
      );
      const logged = readFileSync(diagnosticsLog, "utf8")
        .trim()
        .split("\n")
        .map((line) => JSON.parse(line));
      assert.equal(logged.at(-1).event, "download-failed");
      assert.equal(logged.at(-1).fileName, name);
    } finally {
      rmSync(downloads);
    }
  });

  test("an export lands in the download folder byte for byte, and a second one is numbered", async () => {
    const [, name, path] = await exportCsv(
      new RegExp(`^Saved (${CSV_NAME}\\.csv) to (.+)\\.$`),
    );
    assert.equal(path, join(downloads, name));
    const built = await lastBuiltFile();
    assert.ok(built.includes(Buffer.from(REPORT_LINE, "utf8")), "the export holds the stand-in's report");
    assert.deepEqual(readFileSync(path), built);

    const numbered = name.replace(/\.csv$/, " (1).csv");
    const [, secondName, secondPath] = await exportCsv(
      new RegExp(`^Saved (${CSV_NAME} \\(1\\)\\.csv) to (.+)\\.$`),
    );
    assert.equal(secondName, numbered);
    assert.equal(secondPath, join(downloads, numbered));
    assert.deepEqual(readFileSync(secondPath), await lastBuiltFile());
    assert.deepEqual(readFileSync(secondPath), readFileSync(path));
    assert.deepEqual(readdirSync(downloads).sort(), [name, numbered].sort());
    // The window is still the page's own.
    assert.match(
      await session.command("GET", "/url"),
      /^norv:\/\/app\/evidence/,
    );
  });

  test("a data: link with a hostile name is saved under a safe name in the download folder", async () => {
    await session.execute(
      `const link = document.createElement('a');
       link.href = 'data:text/plain;charset=utf-8,hello%0Aworld';
       link.download = '../../.bashrc';
       document.body.appendChild(link);
       link.click();
       link.remove();
       return null;`,
    );
    // WebKit keeps the last component of the suggested name; the shell drops its leading dot.
    const saved = join(downloads, "bashrc");
    await waitFor(
      () => existsSync(saved) && readFileSync(saved, "utf8") === "hello\nworld",
      {
        what: "the data: download",
        describe: () => readdirSync(downloads).join(", "),
      },
    );
    assert.equal(existsSync(join(profile.env.HOME, ".bashrc")), false);
  });

  test("only what the page asks to download is saved: other navigations to its data: and blob: addresses are dropped", async () => {
    const earlier = existsSync(downloads) ? readdirSync(downloads).sort() : [];
    await session.execute(
      `const text = new Blob(['not asked for'], { type: 'text/plain' });
       const plain = document.createElement('a');
       plain.href = URL.createObjectURL(text);
       document.body.appendChild(plain);
       plain.click();
       plain.remove();
       const data = document.createElement('a');
       data.href = 'data:application/octet-stream,not%20asked%20for';
       document.body.appendChild(data);
       data.click();
       data.remove();
       window.location.href = 'data:text/csv,not,asked,for';
       return null;`,
    );
    // A download the page asks for afterwards marks the end of what the others could do.
    await session.execute(
      `const link = document.createElement('a');
       link.href = 'data:text/plain,marker';
       link.download = 'marker.txt';
       document.body.appendChild(link);
       link.click();
       link.remove();
       return null;`,
    );
    const marker = join(downloads, "marker.txt");
    await waitFor(() => existsSync(marker) && readFileSync(marker, "utf8") === "marker", {
      what: "the asked-for download",
      describe: () => readdirSync(downloads).join(", "),
    });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(readdirSync(downloads).sort(), [...earlier, "marker.txt"].sort());
    assert.match(await session.command("GET", "/url"), /^norv:\/\/app\/evidence/);
  });

  test("a detail address opens its screen by address, after a reload and through the router", async () => {
    assert.notEqual((await session.invoke("get_session")).value, null, "signed in");

    const detail = async (route, id) => {
      const what = `the ${route} screen of ${JSON.stringify(id)}`;
      await waitFor(
        async () =>
          (await session.execute(
            `const main = document.querySelector('[data-detail-route="${route}"]');
             return main && main.getAttribute('data-detail-id');`,
          )) === id,
        { what, timeoutMs: 30000, describe: () => session.text("body") },
      );
    };

    // Opened by address, with an id that needs escapes.
    await session.command("POST", "/url", {
      url: "norv://app/alerts/ORU%5ER01%2F2026%20%237",
    });
    await detail("alerts", "ORU^R01/2026 #7");
    await session.command("POST", "/refresh", {});
    await detail("alerts", "ORU^R01/2026 #7");

    // A client-side navigation: the router fetches the route's data files, and the page is
    // not reloaded (a failed fetch would make the router fall back to a full load).
    await session.execute("window.__norvSamePage = true; return null;");
    for (const [route, id, address] of [
      ["partners", "Acme Lab", "/partners/Acme%20Lab"],
      ["inspect", "msg-42", "/inspect/msg-42"],
      ["alerts", "a-7", "/alerts/a-7"],
    ]) {
      await session.execute(
        "window.next.router.push(arguments[0]); return null;",
        [address],
      );
      await detail(route, id);
    }
    assert.equal(
      await session.execute("return window.__norvSamePage === true;"),
      true,
    );

    // Anything deeper than one segment is still not found.
    await session.command("POST", "/url", {
      url: "norv://app/alerts/a-7/more",
    });
    await waitFor(
      async () => (await session.count('[data-testid="not-found"]')) === 1,
      {
        what: "the not-found page",
        describe: () => session.text("body"),
      },
    );
    assert.equal(await session.count("[data-detail-route]"), 0);
  });
});
