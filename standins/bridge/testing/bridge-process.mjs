// @ts-check
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

/** The stand-in's entry, started directly so that its shebang and mode are exercised too. */
export const BRIDGE_BIN = fileURLToPath(new URL("../bridge.mjs", import.meta.url));

/**
 * @typedef {object} RunningBridge
 * @property {import("node:child_process").ChildProcess} child
 * @property {number} pid
 * @property {number} port
 * @property {string} baseUrl
 * @property {string} home The temporary profile folder the child sees as HOME.
 * @property {() => string} output Everything the child wrote to stdout and stderr so far.
 * @property {Promise<{ code: number | null, signal: NodeJS.Signals | null }>} exited
 * @property {(signal?: NodeJS.Signals) => Promise<{ code: number | null, signal: NodeJS.Signals | null }>} stop
 */

/**
 * How long a start may take. Alone the stand-in starts in about a second; beside the
 * real-window tests with every core busy it has taken more than ten.
 */
const START_TIMEOUT_MS = 60_000;

/** Makes an empty profile folder for one test, so nothing touches a real profile. */
export function makeTempHome() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "norv-bridge-home-"));
}

/**
 * Starts the stand-in on a free loopback port and waits until it says where it listens.
 * @param {{ env?: Record<string, string>, args?: string[], home?: string, timeoutMs?: number }} [options]
 * @returns {Promise<RunningBridge>}
 */
export async function startBridge(options = {}) {
  const home = options.home ?? makeTempHome();
  const child = spawn(BRIDGE_BIN, options.args ?? [], {
    env: {
      PATH: process.env.PATH ?? "/usr/bin:/bin",
      HOME: home,
      CORVANE_BRIDGE_PORT: "0",
      NORV_STANDIN_SEED: "7",
      ...options.env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout?.on("data", (chunk) => (output += chunk));
  child.stderr?.on("data", (chunk) => (output += chunk));
  /** @type {Promise<{ code: number | null, signal: NodeJS.Signals | null }>} */
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));

  const baseUrl = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`bridge did not start in time:\n${output}`));
    }, options.timeoutMs ?? START_TIMEOUT_MS);
    const onData = () => {
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    child.stdout?.on("data", onData);
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      reject(new Error(`bridge exited early (${code ?? signal}):\n${output}`));
    });
  });

  return {
    child,
    pid: /** @type {number} */ (child.pid),
    port: Number(new URL(baseUrl).port),
    baseUrl,
    home,
    output: () => output,
    exited,
    stop: async (signal = "SIGTERM") => {
      if (child.exitCode === null && child.signalCode === null) child.kill(signal);
      return exited;
    },
  };
}

/**
 * Runs the stand-in expecting it to fail at start; resolves with its exit code and output.
 * @param {{ env?: Record<string, string>, args?: string[] }} options
 * @returns {Promise<{ code: number | null, output: string }>}
 */
export function runBridgeToExit(options) {
  const child = spawn(BRIDGE_BIN, options.args ?? [], {
    env: {
      PATH: process.env.PATH ?? "/usr/bin:/bin",
      HOME: makeTempHome(),
      ...options.env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout?.on("data", (chunk) => (output += chunk));
  child.stderr?.on("data", (chunk) => (output += chunk));
  const timer = setTimeout(() => child.kill("SIGKILL"), START_TIMEOUT_MS);
  return new Promise((resolve) =>
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve({ code, output });
    }),
  );
}

/**
 * Polls until `check` returns true or the time is up.
 * @param {() => boolean | Promise<boolean>} check
 * @param {number} timeoutMs
 */
export async function waitFor(check, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return true;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return false;
}

/**
 * Fetches and parses a JSON answer. Tests look into answers freely, so the
 * result is untyped on purpose.
 * @param {string} url
 * @param {RequestInit} [init]
 * @returns {Promise<any>}
 */
export async function fetchJson(url, init) {
  const response = await fetch(url, init);
  return response.json();
}

/**
 * @param {string} url
 * @param {unknown} body
 * @param {string} [method]
 */
export function sendJson(url, body, method = "POST") {
  return fetch(url, { method, headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
}

/**
 * Reads an NDJSON answer as the page does, chunk by chunk, and reports each
 * parsed line together with how many body chunks arrived. Rejects when the
 * body breaks off or a line is not JSON.
 * @param {Response} response
 * @returns {Promise<{ items: any[], chunks: number }>}
 */
export async function readNdjson(response) {
  if (!response.body) throw new Error("answer has no body");
  const decoder = new TextDecoder();
  let buffer = "";
  let chunks = 0;
  /** @type {any[]} */
  const items = [];
  for await (const chunk of response.body) {
    chunks += 1;
    buffer += decoder.decode(chunk, { stream: true });
    let newline;
    while ((newline = buffer.indexOf("\n")) >= 0) {
      const line = buffer.slice(0, newline).trim();
      buffer = buffer.slice(newline + 1);
      if (line !== "") items.push(JSON.parse(line));
    }
  }
  if (buffer.trim() !== "") items.push(JSON.parse(buffer));
  return { items, chunks };
}
