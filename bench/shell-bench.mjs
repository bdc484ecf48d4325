#!/usr/bin/env node
// Prints, as medians over several runs: cold start to the page's first answered command,
// the round trip of get_health_state called from the page, and the summed resident memory
// of Norv and its WebKit processes ten seconds after start. For comparison it opens the
// same packed page in WebKit's MiniBrowser on this machine in the same run.
//
// usage (inside scripts/with-desktop.sh): NORV_BIN=build/norv node bench/shell-bench.mjs [runs]
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { NorvSession, makeProfile, waitFor } from '../native/tests/e2e/lib/norv-driver.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const WEB_OUT = new URL('../web/out/', import.meta.url).pathname;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

function residentKiB(rootPid) {
  // The root process and every descendant (the WebKit web, network and GPU processes).
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      /* the process ended meanwhile */
    }
  }
  let total = 0;
  const queue = [rootPid];
  while (queue.length) {
    const pid = queue.pop();
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      total += Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
    } catch {
      /* gone */
    }
    queue.push(...(children.get(pid) ?? []));
  }
  return total;
}

function findNorvPid(profile) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environ = readFileSync(`/proc/${entry}/environ`, 'utf8');
      const cmd = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (cmd.startsWith(process.env.NORV_BIN) && environ.includes(`HOME=${profile.env.HOME}\0`)) {
        return Number(entry);
      }
    } catch {
      /* not ours */
    }
  }
  return undefined;
}

async function norvRun(measureMemory) {
  const profile = makeProfile();
  const started = performance.now();
  const session = await NorvSession.start(profile);
  await waitFor(async () => (await session.execute('return document.body.dataset.ready === "true"')) === true, {
    intervalMs: 5,
    what: 'the first answers',
  });
  const coldStartMs = performance.now() - started;
  const rtt = await session.evaluate(`
    const n = 2000;
    for (let i = 0; i < 100; i++) await window.__NORV__.core.invoke('get_health_state');
    const t0 = performance.now();
    for (let i = 0; i < n; i++) await window.__NORV__.core.invoke('get_health_state');
    return (performance.now() - t0) / n;`);
  let memoryKiB;
  if (measureMemory) {
    await sleep(Math.max(0, 10000 - (performance.now() - started)));
    const pid = findNorvPid(profile);
    memoryKiB = pid ? residentKiB(pid) : undefined;
  }
  await session.close();
  return { coldStartMs, rttMs: rtt.value, memoryKiB };
}

function serveOut() {
  return new Promise((resolve) => {
    const server = createServer((request, response) => {
      let path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      if (path === '/') path = '/index.html';
      let file = join(WEB_OUT, path);
      if (!existsSync(file) && existsSync(`${file}.html`)) file = `${file}.html`;
      if (!existsSync(file)) {
        response.writeHead(404).end();
        return;
      }
      const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };
      response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      response.end(readFileSync(file));
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

async function miniBrowserRun(url) {
  const profile = makeProfile();
  const { freePort } = await import('../native/tests/e2e/lib/norv-driver.mjs');
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: profile.env, stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok);
  const started = performance.now();
  const created = await (
    await fetch(`${base}/session`, {
      method: 'POST',
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
          },
        },
      }),
    })
  ).json();
  const id = created.value.sessionId;
  const call = async (method, path, body) =>
    (
      await fetch(`${base}/session/${id}${path}`, { method, body: body && JSON.stringify(body) })
    ).json();
  await call('POST', '/url', { url });
  await waitFor(
    async () =>
      (await call('POST', '/execute/sync', { script: 'return document.body.dataset.ready === "true"', args: [] }))
        .value === true,
    { intervalMs: 5 },
  );
  const coldStartMs = performance.now() - started;
  await fetch(`${base}/session/${id}`, { method: 'DELETE' });
  driver.kill('SIGTERM');
  return coldStartMs;
}

const norv = [];
for (let i = 0; i < RUNS; i++) norv.push(await norvRun(i === 0));
const server = await serveOut();
const mini = [];
for (let i = 0; i < RUNS; i++) mini.push(await miniBrowserRun(`http://127.0.0.1:${server.address().port}/`));
server.close();

const norvStart = median(norv.map((r) => r.coldStartMs));
const miniStart = median(mini);
console.log(`runs: ${RUNS}`);
console.log(`cold start to first answered command (median): ${norvStart.toFixed(0)} ms`);
console.log(`MiniBrowser opening the same page (median):    ${miniStart.toFixed(0)} ms`);
console.log(`ratio: ${(norvStart / miniStart).toFixed(2)} (target at most 1.30)`);
console.log(`get_health_state round trip from the page (median): ${median(norv.map((r) => r.rttMs)).toFixed(3)} ms (target at most 0.3 ms)`);
console.log(`resident memory of Norv and its WebKit processes 10 s after start: ${((norv[0].memoryKiB ?? 0) / 1024).toFixed(1)} MiB`);
