#!/usr/bin/env node
// @ts-check
import { assembleApp } from "./app.mjs";
import { discoveryPath, removeDiscoveryFile, writeDiscoveryFile } from "./discovery.mjs";
import { OptionsError, readOptions } from "./options.mjs";
import { ScenarioError } from "./scenarios.mjs";
import { createBridgeServer } from "./server.mjs";
import { createServices } from "./services.mjs";

// A stand-in for the Corvane Bridge: the local monitoring service that Norv
// supervises. It serves the same HTTP interface and realtime hub on loopback,
// backed by a simulated fleet, and can play the faults a real Bridge shows.

/** @type {import("./options.mjs").BridgeOptions} */
let options;
try {
  options = readOptions(process.argv.slice(2), process.env);
} catch (error) {
  if (error instanceof OptionsError || error instanceof ScenarioError) {
    process.stderr.write(`${error.message}\n`);
    process.exit(2);
  }
  throw error;
}

let port = options.port;
let apiBase = "";
/** @type {string | null} */
let discoveryFile = null;
let stopping = false;

const services = createServices(options, {
  exit: (code) => shutdown(code, "exit scenario"),
});
const app = assembleApp(services, () => ({ port, apiBase, discoveryFile }));
const server = createBridgeServer(services, app);

/**
 * Stops serving and ends the process. The discovery file is removed by the
 * exit hook below, which also runs when something else calls process.exit.
 * @param {number} code
 * @param {string} reason
 */
function shutdown(code, reason) {
  if (stopping) return;
  stopping = true;
  services.log(`stopping (${reason}), exit code ${code}`);
  app.close();
  server.close();
  server.closeAllConnections();
  process.exit(code);
}

process.on("exit", () => {
  if (discoveryFile) removeDiscoveryFile(discoveryFile, services.pid);
});
for (const signal of /** @type {const} */ (["SIGTERM", "SIGINT", "SIGHUP"])) {
  process.on(signal, () => shutdown(0, signal));
}

server.on("error", (error) => {
  process.stderr.write(`Cannot listen on 127.0.0.1:${options.port}: ${error.message}\n`);
  process.exit(1);
});

server.listen(options.port, "127.0.0.1", () => {
  const address = server.address();
  if (address === null || typeof address === "string") throw new Error("server has no TCP address");
  port = address.port;
  apiBase = `http://127.0.0.1:${port}`;
  services.fleet.start(options.tickMs);
  if (options.service) {
    discoveryFile = discoveryPath(options.profileDir);
    writeDiscoveryFile(discoveryFile, { processId: services.pid, apiBase });
  }
  services.log(
    `Corvane.Bridge stand-in listening on ${apiBase} (pid ${services.pid}, scenario ${services.scenario.name}, ` +
      `${options.service ? `service, published ${discoveryFile}` : `registry mode '${options.registryMode}'`}, ` +
      `environment '${options.environmentName ?? ""}')`,
  );
});
