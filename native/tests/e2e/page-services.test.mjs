// What the shell does for the page's screens, in the real window: files the page saves land
// in the download folder byte for byte, under a safe and free name, and the page hears the
// outcome; a detail address ("/alerts/<id>") opens its screen by address, on a reload and
// through the page's own router.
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

// The design kit's export (web/src/app/design-kit/kit-export.tsx).
const KIT_EXPORT_FILE_NAME = "norv-design-kit.csv";
const KIT_EXPORT_CSV = 'feed,facility,errors\r\n"Feed 01, ADT",Nørd – Süd,3\n';

describe("the shell's services to the page", () => {
  const profile = makeProfile();
  const downloads = join(profile.env.HOME, "Downloads");
  const diagnosticsLog = join(
    profile.env.HOME,
    ".corvane/logs/diagnostics.log",
  );
  let session;
  let account;

  const exportStatus = () => session.text('[data-testid="kit-export-status"]');
  async function exportFromKit(expected) {
    await session.execute(
      'document.querySelector(\'[data-testid="kit-export-status"]\').textContent = ""; return null;',
    );
    await session.click('[data-slot="export-button"]');
    await waitFor(async () => (await exportStatus()) === expected, {
      what: `the export to report "${expected}"`,
      describe: exportStatus,
    });
  }

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    account = await startAccountService();
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: BRIDGE_BIN,
        CORVANE_ACCOUNT_URL: account.url,
        NORV_STANDIN_TICK_MS: "0",
      },
    });
    await session.command("POST", "/url", { url: "norv://app/design-kit" });
    await waitFor(
      async () => (await session.count('[data-slot="export-button"]')) === 1,
      {
        what: "the design kit",
      },
    );
  });
  after(async () => {
    await session?.close();
    await account?.close();
  });

  test("a failure to save is told to the page and written to the diagnostics log", async () => {
    // A file where the download folder should be.
    writeFileSync(downloads, "in the way");
    try {
      await session.click('[data-slot="export-button"]');
      await waitFor(
        async () =>
          (await exportStatus())?.startsWith(
            "Failed: Cannot create the download folder",
          ),
        {
          what: "the failure",
          describe: exportStatus,
        },
      );
      const logged = readFileSync(diagnosticsLog, "utf8")
        .trim()
        .split("\n")
        .map((line) => JSON.parse(line));
      assert.equal(logged.at(-1).event, "download-failed");
      assert.equal(logged.at(-1).fileName, KIT_EXPORT_FILE_NAME);
    } finally {
      rmSync(downloads);
    }
  });

  test("an export lands in the download folder byte for byte, and a second one is numbered", async () => {
    await exportFromKit(`Saved ${KIT_EXPORT_FILE_NAME}`);
    assert.deepEqual(
      readFileSync(join(downloads, KIT_EXPORT_FILE_NAME)),
      Buffer.from(KIT_EXPORT_CSV, "utf8"),
    );

    await exportFromKit("Saved norv-design-kit (1).csv");
    assert.deepEqual(
      readFileSync(join(downloads, "norv-design-kit (1).csv")),
      Buffer.from(KIT_EXPORT_CSV, "utf8"),
    );
    assert.deepEqual(
      readdirSync(downloads).sort(),
      ["norv-design-kit (1).csv", KIT_EXPORT_FILE_NAME].sort(),
    );
    // The window is still the page's own.
    assert.match(
      await session.command("GET", "/url"),
      /^norv:\/\/app\/design-kit/,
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

  test("a detail address opens its screen by address, after a reload and through the router", async () => {
    // The detail screens sit behind the sign-in; the keyring is shared by the whole run.
    assert.deepEqual(await session.invoke("sign_out"), {
      ok: true,
      value: null,
    });
    await signInThroughRelay(profile, account);
    await waitFor(
      async () => (await session.invoke("get_session")).value !== null,
      { what: "the sign-in" },
    );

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
