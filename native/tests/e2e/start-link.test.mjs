// A sign-in link that starts Norv: the shell redeems it while the page is still loading,
// before the page listens for the outcome, and the page must still learn what became of it.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { startAccountService } from "../../../standins/account/server.mjs";
import { NorvSession, makeProfile, saveScreenshot, waitFor } from "./lib/norv-driver.mjs";

const REFUSED_LINK = "corvane-norv://auth/callback?token=not-a-token-of-this-service";
const REASON = '[data-testid="sign-in-screen"] [role="alert"]';

describe("a sign-in link that starts Norv", () => {
  let account;
  let extraEnv;

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    account = await startAccountService();
    extraEnv = { CORVANE_ACCOUNT_URL: account.url, CORVANE_BRIDGE_BIN: "/nonexistent/bridge" };
    // The desktop's keyring is shared by every test of the run: a session an earlier one left
    // there would sign this start in. A start of its own (another profile, so it is not the
    // instance the link starts) signs out first.
    const earlier = await NorvSession.start(makeProfile(), { extraEnv });
    try {
      const signedOut = await earlier.invoke("sign_out");
      assert.equal(signedOut.ok, true, JSON.stringify(signedOut));
    } finally {
      await earlier.close();
    }
  });

  after(async () => {
    await account?.close();
  });

  test("and is refused says why on the sign-in screen", async () => {
    const session = await NorvSession.start(makeProfile(), { extraEnv, args: [REFUSED_LINK] });
    try {
      const reason = await waitFor(() => session.text(REASON), {
        what: "the reason on the sign-in screen",
        timeoutMs: 30000,
        describe: () => session.execute("return document.body.innerText || document.body.textContent;"),
      });
      assert.equal(reason, "Authentication failed: Relay token is invalid");
      const redeems = account.requests.filter((request) => request.path === "/api/auth/relay/redeem");
      assert.deepEqual(
        redeems.map((request) => JSON.parse(request.body).token),
        ["not-a-token-of-this-service"],
      );
      // A first start also greets the user; the reason waits behind the greeting.
      await session.execute(
        `const skip = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Skip for now");
         skip?.click(); return null;`,
      );
      await waitFor(async () => (await session.count('[role="dialog"]')) === 0, { what: "the greeting to close" });
      assert.equal(await session.text(REASON), "Authentication failed: Relay token is invalid");
      await saveScreenshot("start-link-refused", { settleMs: 300 });
    } finally {
      await session.close();
    }
  });
});
