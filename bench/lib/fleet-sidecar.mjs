#!/usr/bin/env node
// The stand-in Bridge, run as Norv's sidecar, with its interface list repeated to the
// size written in the file NORV_BENCH_FLEET_FILE names (read on every request, so the
// benchmark can change the fleet while the shell runs). It runs in this very process,
// so the identity the shell checks (the process id in the health answer) stays true.
import { readFileSync } from "node:fs";
import http from "node:http";

import { expandFleet } from "./fleet-overview.mjs";

const FLEET_FILE = process.env.NORV_BENCH_FLEET_FILE;

function fleetSize() {
  try {
    const size = Number(readFileSync(FLEET_FILE, "utf8").trim());
    return Number.isInteger(size) && size > 0 ? size : null;
  } catch {
    return null;
  }
}

// Rewrites the stand-in's answer to GET /api/norv/interfaces on its way out.
function enlargeInterfaceList(request, response) {
  const size = fleetSize();
  if (size === null) return;
  const writeHead = response.writeHead.bind(response);
  const end = response.end.bind(response);
  let head = null;
  response.writeHead = (status, headers) => {
    head = { status, headers: { ...headers } };
    return response;
  };
  response.end = (body, ...rest) => {
    if (typeof body !== "string" && !Buffer.isBuffer(body)) {
      if (head) writeHead(head.status, head.headers);
      return end(body, ...rest);
    }
    let text = body;
    try {
      const envelope = JSON.parse(String(body));
      if (envelope.success && Array.isArray(envelope.data)) {
        text = JSON.stringify({
          ...envelope,
          data: expandFleet(envelope.data, size),
        });
      }
    } catch {
      // Not the list (an error page or an injected fault): pass it on unchanged.
    }
    if (head) {
      for (const name of Object.keys(head.headers))
        if (name.toLowerCase() === "content-length") delete head.headers[name];
      head.headers["Content-Length"] = Buffer.byteLength(text);
      writeHead(head.status, head.headers);
    }
    return end(text, ...rest);
  };
}

const createServer = http.createServer;
http.createServer = (...args) => {
  const index = args.findIndex((arg) => typeof arg === "function");
  if (index >= 0) {
    const listener = args[index];
    args[index] = (request, response) => {
      const { pathname } = new URL(request.url ?? "/", "http://127.0.0.1");
      if (request.method === "GET" && pathname === "/api/norv/interfaces")
        enlargeInterfaceList(request, response);
      return listener(request, response);
    };
  }
  return createServer(...args);
};

await import("../../standins/bridge/bridge.mjs");
