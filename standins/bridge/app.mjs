// @ts-check
import { NorvHub, registerHubRoutes } from "./hub/signalr-hub.mjs";
import { Router } from "./router.mjs";
import { assistant, registerAssistantControl, registerAssistantRoutes } from "./routes/ai.mjs";
import { alertCaseStore, registerAlertCaseControl, registerAlertCaseRoutes } from "./routes/alert-cases.mjs";
import { registerControlRoutes } from "./routes/control.mjs";
import { registerHealthRoutes } from "./routes/health.mjs";
import { registerMonitoringRoutes } from "./routes/norv-monitoring.mjs";
import { registerNetworkRoutes } from "./routes/norv-network.mjs";
import { registerOperationsRoutes, silenceWindows } from "./routes/norv-operations.mjs";
import { registerRemediationControl, registerRemediationRoutes } from "./routes/norv-remediation.mjs";

/**
 * Assembles every area of the stand-in into the two routers the server serves.
 * @param {import("./services.mjs").BridgeServices} services
 * @param {() => { port: number, apiBase: string, discoveryFile: string | null }} where
 * @returns {import("./server.mjs").ServerParts & { close: () => void }}
 */
export function assembleApp(services, where) {
  const hub = new NorvHub(services);
  // Silence windows gate the simulated alerting from the start, not from their first read.
  silenceWindows(services);

  const api = new Router();
  registerHealthRoutes(api);
  registerMonitoringRoutes(api);
  registerAlertCaseRoutes(api);
  registerRemediationRoutes(api);
  registerOperationsRoutes(api);
  registerNetworkRoutes(api);
  registerAssistantRoutes(api);
  registerHubRoutes(api, hub);

  const control = new Router();
  registerControlRoutes(control, () => ({ ...where(), hubConnections: hub.connectionCount }));
  registerAssistantControl(control);
  registerRemediationControl(control);
  registerAlertCaseControl(control);

  return {
    api,
    control,
    upgrade: (req, socket, head) => hub.upgrade(req, socket, head),
    concurrentEdit: (pathname) => concurrentEdit(services, pathname),
    close: () => {
      assistant(services).runs.close();
      hub.close();
      services.fleet.stop();
      services.scenario.dispose();
    },
  };
}

/**
 * Changes the object a write is about, as another editor working at the same
 * time would, so that the write's version or revision is stale when it lands.
 * @param {import("./services.mjs").BridgeServices} services
 * @param {string} pathname
 */
function concurrentEdit(services, pathname) {
  if (pathname.startsWith("/api/ai/")) {
    assistant(services).settings.bump();
    return;
  }
  const cases = alertCaseStore(services);
  if (pathname === "/api/norv/alerts/bulk") {
    cases.bulkConflictArmed = true;
    return;
  }
  const caseWrite = /^\/api\/norv\/alerts\/([^/]+)\/[a-z]+$/.exec(pathname);
  const reveal = /^\/api\/norv\/alert-occurrences\/([^/]+)\/evidence\/reveal$/.exec(pathname);
  try {
    const alertCase = caseWrite
      ? cases.get(decodeURIComponent(caseWrite[1]))
      : reveal
        ? cases.findOccurrence(decodeURIComponent(reveal[1])).alertCase
        : null;
    if (alertCase)
      cases.record(alertCase, "note-added", { body: "Checked the sender's outbound queue; still backing up." });
  } catch {
    // An unknown case or occurrence: the write itself answers that.
  }
}
