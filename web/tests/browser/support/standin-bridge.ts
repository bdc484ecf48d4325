import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

/** The stand-in Bridge's entry point, started with the Node that runs the tests. */
export const STANDIN_BRIDGE = fileURLToPath(
  new URL('../../../../standins/bridge/bridge.mjs', import.meta.url),
);

export type FaultKind =
  | 'latency'
  | 'http-error'
  | 'malformed-json'
  | 'cut-stream'
  | 'bad-line'
  | 'early-end'
  | 'refuse'
  | 'version-conflict'
  | 'repeat-record';

export interface FaultRequest {
  kind: FaultKind;
  path?: string;
  /** Only requests for `path` itself, not for the paths under it. */
  exact?: boolean;
  method?: string;
  times?: number;
  latencyMs?: number;
  status?: number;
}

export interface StandInBridge {
  base: string;
  pid: number;
  /** Everything the process wrote so far, for failure messages. */
  output(): string;
  /** Calls the control endpoint and returns the parsed answer's `data`. */
  control(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<unknown>;
  armFault(fault: FaultRequest): Promise<void>;
  clearFaults(): Promise<void>;
  setScenario(name: string): Promise<void>;
  stop(): Promise<void>;
}

/** Asks the system for a loopback port nobody listens on, as the shell does before a start. */
export async function freeLoopbackPort(): Promise<number> {
  const probe = createServer();
  await new Promise<void>((resolve, reject) => {
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', resolve);
  });
  const address = probe.address();
  await new Promise<void>((resolve) => probe.close(() => resolve()));
  if (address === null || typeof address === 'string') throw new Error('The probe socket has no port.');
  return address.port;
}

// Alone the stand-in starts in about a second; beside the real-window tests with every core
// busy it has taken more than ten.
const START_TIMEOUT_MS = 60_000;

function waitForStartLine(child: ChildProcess, output: () => string): Promise<string> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error(`The stand-in Bridge did not start:\n${output()}`)),
      START_TIMEOUT_MS,
    );
    const check = () => {
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output());
      if (!match?.[1]) return;
      clearTimeout(timer);
      child.stdout?.off('data', check);
      resolve(match[1]);
    };
    child.stdout?.on('data', check);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`The stand-in Bridge exited early (${code ?? signal}):\n${output()}`));
    });
  });
}

/**
 * Starts the stand-in Bridge as a child process on a free loopback port, with a
 * fixed seed so the simulated fleet repeats, and a throw-away profile folder. The
 * stand-in binds the port the system gives it and says which: a port found free here
 * could be taken by another program before the child binds it.
 */
export async function startStandInBridge(env: Record<string, string> = {}): Promise<StandInBridge> {
  const home = mkdtempSync(join(tmpdir(), 'norv-standin-home-'));
  const childEnv: Record<string, string> = {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    HOME: home,
    CORVANE_BRIDGE_PORT: '0',
    NORV_STANDIN_SEED: '11',
    ...env,
  };
  const child = spawn(process.execPath, [STANDIN_BRIDGE], {
    env: childEnv as NodeJS.ProcessEnv,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  child.stdout?.on('data', (chunk: Buffer) => (log += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => (log += chunk.toString()));
  const output = () => log;
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const pid = child.pid;
  if (pid === undefined) throw new Error('The stand-in Bridge could not be spawned.');

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) process.kill(pid, 'SIGTERM');
    await exited;
    rmSync(home, { recursive: true, force: true });
  };

  let base: string;
  try {
    base = await waitForStartLine(child, output);
  } catch (error) {
    await stop();
    throw error;
  }

  const control = async (method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown) => {
    const response = await fetch(base + path, {
      method,
      ...(body === undefined
        ? {}
        : { headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) }),
    });
    const answer = (await response.json()) as { success: boolean; data?: unknown; error?: unknown };
    if (!answer.success) throw new Error(`${method} ${path} failed: ${JSON.stringify(answer.error)}`);
    return answer.data;
  };

  return {
    base,
    pid,
    output,
    control,
    armFault: async (fault) => void (await control('POST', '/__control/faults', fault)),
    clearFaults: async () => void (await control('DELETE', '/__control/faults')),
    setScenario: async (name) => void (await control('POST', '/__control/scenario', { name })),
    stop,
  };
}
