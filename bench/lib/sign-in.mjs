// Signs a running Norv in as a user would, for the benchmarks that need the signed-in window.
import {
  signInThroughRelay,
  waitFor,
} from "../../native/tests/e2e/lib/norv-driver.mjs";

// Signs in through the account service's relay link, handed to the running instance
// by a second launch of `binary` (the build under test unless told), and waits for the
// first overview. Presses "Start Bridge" if the
// page kept a stale sidecar address and shows the offline screen instead.
export async function signIn(session, profile, account, { binary } = {}) {
  // The page hears of a sign-in only once it listens for it, which it does before it
  // shows its first screen.
  await waitFor(
    async () =>
      (await session.execute(
        'return document.body.dataset.ready === "true"',
      )) === true,
    { what: "the first screen", timeoutMs: 60000 },
  );
  await signInThroughRelay(profile, account, binary ? { binary } : {});
  await waitFor(
    async () => {
      if ((await session.count('[data-testid="interface-card"]')) > 0)
        return true;
      if ((await session.count('[data-testid="bridge-offline"]')) === 1) {
        await session.evaluate(
          `[...document.querySelectorAll('[data-testid="bridge-offline"] button')]
             .find((b) => b.textContent.includes("Start Bridge"))?.click();`,
        );
      }
      return false;
    },
    { what: "the signed-in fleet overview", timeoutMs: 90000, intervalMs: 250 },
  );
}
