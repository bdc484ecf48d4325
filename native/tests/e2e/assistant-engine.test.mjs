// The assistant's engine in the real shell: a background run left paused and stored
// by an earlier page is picked up when the assistant pane mounts, and its answer lands
// in its thread while the pane stays closed. The JSON files the assistant saves through
// downloadJsonArtifact (its history and the support bundle) are read back from the download
// folder by settings.test.mjs. A screenshot goes to build/test-output/screens/.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { NorvSession, makeProfile, saveScreenshot, waitFor } from "./lib/norv-driver.mjs";

const REPO = fileURLToPath(new URL("../../../", import.meta.url));
const BRIDGE_BIN = join(REPO, "standins/bridge/bridge.mjs");
const NAMESPACE = "corvane-norv-ai";


describe("the assistant engine in the shell", () => {
  const profile = makeProfile();
  let session;
  let apiBase;
  let bridgePid;

  const storageItem = async (key) =>
    JSON.parse(
      (await session.execute(
        "return window.localStorage.getItem(arguments[0]);",
        [key],
      )) ?? "null",
    );

  before(async () => {
    assert.ok(process.env.NORV_BIN, "NORV_BIN names the executable");
    assert.ok(process.env.DISPLAY, "run under scripts/with-desktop.sh");
    session = await NorvSession.start(profile, {
      extraEnv: {
        CORVANE_BRIDGE_BIN: BRIDGE_BIN,
        NORV_STANDIN_ALERTS_PER_HOUR: "0",
        // A background step then takes 200 ms, long enough to pause a run after its first.
        NORV_STANDIN_STREAM_STEP_MS: "25",
      },
    });
    const connection = await session.invoke("get_bridge_connection");
    assert.equal(connection.ok, true);
    apiBase = connection.value.apiBase;
    await waitFor(async () => (await fetch(`${apiBase}/api/health`)).ok, {
      what: "the sidecar Bridge",
    });
    bridgePid = (await (await fetch(`${apiBase}/__control/state`)).json()).data
      .pid;
  });

  after(async () => {
    await session?.close();
    // The shell leaves its sidecar running unless quit from the tray; end the one it started.
    if (bridgePid) {
      try {
        process.kill(bridgePid, "SIGTERM");
      } catch {
        /* already gone */
      }
    }
  });

  test("a stored paused run resumes when the pane mounts and lands with the pane closed", async () => {
    const started = await (
      await fetch(`${apiBase}/api/ai/agent-runs`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({
          product: "Norv",
          prompt: "Investigate the lab feed",
          context: { ambient: { product: "norv", route: "/" }, pins: [] },
          approvedPlan: [
            "Read the fleet status",
            "List the alerts of the last 24 hours",
            "Cluster the alerts",
          ],
        }),
      })
    ).json();
    const runId = started.data.runId;
    const runRecord = async () =>
      (await (await fetch(`${apiBase}/api/ai/agent-runs/${runId}`)).json())
        .data;
    await waitFor(async () => (await runRecord()).steps.length >= 1, {
      what: "the run's first step",
    });
    await fetch(`${apiBase}/__control/agent-runs/${runId}/pause`, {
      method: "POST",
    });
    assert.equal((await runRecord()).state, "Paused");

    // The page stores its threads once more when it applies the Bridge's history policy;
    // what is written here must come after that, or the page writes over it.
    await waitFor(
      async () => (await storageItem(`${NAMESPACE}-history-policy`)) !== null,
      { what: "the page to apply the history policy" },
    );
    // What an earlier page left behind: the thread, the run's placeholder and its record.
    const at = new Date().toISOString();
    const thread = {
      id: "t-1-engine",
      title: "Investigate the lab feed",
      mode: "run",
      createdAt: at,
      updatedAt: at,
      archived: false,
      messages: [
        {
          id: "m-1-user",
          role: "user",
          content: "Investigate the lab feed",
          timestamp: at,
        },
        {
          id: "m-2-run",
          role: "assistant",
          content: "",
          timestamp: at,
          steps: [],
          background: true,
        },
      ],
    };
    await session.execute(
      `localStorage.setItem(arguments[0] + "-threads", JSON.stringify({ [arguments[1].id]: arguments[1] }));
       localStorage.setItem(arguments[0] + "-active-thread", JSON.stringify(arguments[1].id));
       localStorage.setItem(arguments[0] + "-background-run",
         JSON.stringify({ runId: arguments[2], threadId: arguments[1].id, messageId: "m-2-run" }));
       location.reload();
       return null;`,
      [NAMESPACE, thread, runId],
    );
    await session.waitForPage();

    await waitFor(
      async () => (await storageItem(`${NAMESPACE}-background-run`)) === null,
      {
        what: "the stored run to be picked up and finished",
        timeoutMs: 30000,
      },
    );
    const finished = await runRecord();
    assert.match(finished.state, /^(Success|MaxIterations)$/);
    const stored = await storageItem(`${NAMESPACE}-threads`);
    const answer = stored[thread.id].messages.find((m) => m.id === "m-2-run");
    assert.equal(answer.runStatus, finished.state);
    assert.equal(
      answer.steps.length,
      finished.steps.length,
      "each step once, though the Bridge replays them",
    );
    assert.equal(answer.background, undefined);
    assert.equal(answer.content, finished.finalAnswer);
    // The pane was never opened.
    assert.equal(
      await session.count('button[aria-label="Show right panel"]'),
      1,
    );
    await saveScreenshot("assistant-engine-resumed");
  });
});
