// @ts-check
import { NorvHub, registerHubRoutes } from "./hub/signalr-hub.mjs";
import { Router } from "./router.mjs";
import { registerAlertCaseRoutes } from "./routes/alert-cases.mjs";
import { registerControlRoutes } from "./routes/control.mjs";
import { registerHealthRoutes } from "./routes/health.mjs";
import { registerMonitoringRoutes } from "./routes/norv-monitoring.mjs";
import { registerNetworkRoutes } from "./routes/norv-network.mjs";
import { registerOperationsRoutes, silenceWindows } from "./routes/norv-operations.mjs";
import { registerRemediationRoutes } from "./routes/norv-remediation.mjs";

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
  registerHubRoutes(api, hub);

  const control = new Router();
  registerControlRoutes(control, () => ({ ...where(), hubConnections: hub.connectionCount }));

  return {
    api,
    control,
    upgrade: (req, socket, head) => hub.upgrade(req, socket, head),
    close: () => {
      hub.close();
      services.fleet.stop();
      services.scenario.dispose();
    },
  };
}
