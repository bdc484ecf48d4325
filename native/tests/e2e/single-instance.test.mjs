// Single instance: concurrent launches elect exactly one running process, the others hand
// over and end with 0, and a socket left by a killed process does not block the next start.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { NORV_BIN, makeProfile, runNorv, waitFor } from './lib/norv-driver.mjs';

function launch(profile) {
  const child = spawn(NORV_BIN, [], { env: profile.env, stdio: 'ignore' });
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return child;
}

async function stop(child) {
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  return child.exited;
}

test('concurrent launches elect exactly one instance', async () => {
  const profile = makeProfile();
  const children = Array.from({ length: 5 }, () => launch(profile));
  try {
    const settled = await Promise.all(
      children.map((child) => Promise.race([child.exited, sleep(8000).then(() => 'running')])),
    );
    const running = settled.filter((outcome) => outcome === 'running');
    const ended = settled.filter((outcome) => outcome !== 'running');
    assert.equal(running.length, 1, JSON.stringify(settled));
    for (const outcome of ended) assert.deepEqual(outcome, { code: 0, signal: null });
  } finally {
    await Promise.all(children.map(stop));
  }
});

test('a socket left by a killed instance is replaced by the next start', async () => {
  const profile = makeProfile();
  const first = launch(profile);
  const socket = join(profile.env.XDG_RUNTIME_DIR, 'health.corvane.norv.sock');
  await waitFor(() => existsSync(socket), { what: 'the instance socket' });
  first.kill('SIGKILL');
  await first.exited;
  assert.ok(existsSync(socket), 'the killed instance leaves its socket behind');

  const second = launch(profile);
  try {
    const outcome = await Promise.race([second.exited, sleep(4000).then(() => 'running')]);
    assert.equal(outcome, 'running');
    // And it answers the next launch, which hands over and ends with 0.
    assert.deepEqual(await runNorv(profile), { code: 0, signal: null });
  } finally {
    await stop(second);
  }
});

test('a launch whose links are too long for the running instance says so at once', async () => {
  const profile = makeProfile();
  const first = launch(profile);
  const socket = join(profile.env.XDG_RUNTIME_DIR, 'health.corvane.norv.sock');
  try {
    await waitFor(() => existsSync(socket), { what: 'the instance socket' });
    // Nine links of 120 KB: each alone fits, together they pass the 1 MiB the running
    // instance reads from one launch.
    const links = Array.from(
      { length: 9 },
      (_, i) => `corvane-norv://auth/callback?token=${String(i).repeat(120 * 1024)}`,
    );
    const started = Date.now();
    const second = spawn(NORV_BIN, links, { env: profile.env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    second.stderr.on('data', (chunk) => (stderr += chunk));
    const outcome = await Promise.race([
      new Promise((resolve) => second.on('exit', (code, signal) => resolve({ code, signal }))),
      sleep(15000).then(() => 'still running'),
    ]);
    if (outcome === 'still running') second.kill('SIGKILL');
    const ms = Date.now() - started;
    assert.notEqual(outcome, 'still running');
    assert.notEqual(outcome.code, 0, stderr);
    assert.match(stderr, /the link is too long: this launch would hand \d+ bytes to the running Norv, more than the 1048576 it accepts/);
    assert.doesNotMatch(stderr, /did not answer/);
    assert.ok(ms < 5000, `the launch took ${ms} ms`);
    // The running instance goes on taking launches.
    assert.deepEqual(await runNorv(profile), { code: 0, signal: null });
  } finally {
    await stop(first);
  }
});
