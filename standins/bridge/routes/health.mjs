// @ts-check
import { ok } from "../http-io.mjs";

/**
 * "/api/health" is the identity probe of the supervisor and the page's link
 * probe; the identity headers are set for every answer by the server, so this
 * route only decides the status and a small body for people reading it.
 * @param {import("../router.mjs").Router} router
 */
export function registerHealthRoutes(router) {
  router.get("/api/health", ({ services }) => {
    const answer = services.scenario.health(services.pid);
    return {
      status: answer.status,
      body: {
        status: answer.ready ? "Healthy" : "Starting",
        processId: services.pid,
      },
    };
  });

  // The page falls back to this probe when "/api/health" answers a failure status.
  router.get("/api/ai/health", ({ services }) =>
    ok({
      status: "ok",
      processId: services.pid,
      uptimeSeconds: Math.max(0, Math.round((services.clock.now() - services.startedAt) / 1000)),
    }),
  );
}
