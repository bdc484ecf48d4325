// @ts-check
import { Router } from "./router.mjs";
import { registerControlRoutes } from "./routes/control.mjs";
import { registerHealthRoutes } from "./routes/health.mjs";

/**
 * Assembles every area of the stand-in into the two routers the server serves.
 * @param {import("./services.mjs").BridgeServices} services
 * @param {() => { port: number, apiBase: string, discoveryFile: string | null }} where
 * @returns {import("./server.mjs").ServerParts & { close: () => void }}
 */
export function assembleApp(services, where) {
  const api = new Router();
  registerHealthRoutes(api);

  const control = new Router();
  registerControlRoutes(control, where);

  return {
    api,
    control,
    close: () => {
      services.fleet.stop();
      services.scenario.dispose();
    },
  };
}
