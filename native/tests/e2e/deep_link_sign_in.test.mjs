// A sign-in link opened by the desktop while Norv runs reaches the running instance once:
// the system starts a second Norv through the registered handler, which hands the link
// over and exits, and the running one redeems it at the account service.
// Run under scripts/with-desktop.sh; NORV_BIN is the executable under test.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { startAccountService } from '../../../standins/account/server.mjs';

const run = promisify(execFile);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls until the check passes; gives up after a bounded number of tries.
async function waitFor(what, check, tries = 200) {
  for (let i = 0; i < tries; i += 1) {
    if (await check()) return;
    await pause(100);
  }
  assert.fail(`timed out waiting for ${what}`);
}

let service;
let norv;

before(async () => {
  assert.ok(process.env.NORV_BIN, 'NORV_BIN names the executable');
  assert.ok(process.env.XDG_RUNTIME_DIR && process.env.XDG_DATA_HOME, 'run under scripts/with-desktop.sh');
  service = await startAccountService();
  norv = spawn(process.env.NORV_BIN, [], {
    env: { ...process.env, CORVANE_ACCOUNT_URL: service.url, CORVANE_BRIDGE_BIN: '/nonexistent/bridge' },
    stdio: 'ignore',
  });
  const socket = join(process.env.XDG_RUNTIME_DIR, 'health.corvane.norv.sock');
  await waitFor('the running instance', () => existsSync(socket));
});

after(async () => {
  norv?.kill('SIGTERM');
  await service?.close();
});

async function relayLink() {
  const start = await fetch(
    `${service.url}/auth/relay/start?scheme=corvane-norv&redirect=${encodeURIComponent('corvane-norv://auth/callback')}`,
    { redirect: 'manual' },
  );
  return start.headers.get('location');
}

const redeems = () => service.requests.filter((r) => r.path === '/api/auth/relay/redeem');

test('the start registers Norv as the handler of the sign-in scheme', async () => {
  const entry = join(process.env.XDG_DATA_HOME, 'applications', 'health.corvane.norv.desktop');
  assert.ok(existsSync(entry));
  const { stdout } = await run('xdg-mime', ['query', 'default', 'x-scheme-handler/corvane-norv']);
  assert.equal(stdout.trim(), 'health.corvane.norv.desktop');
});

test('a link opened while Norv runs is redeemed exactly once', async () => {
  const first = new URL(await relayLink()).searchParams.get('token');
  await run('gio', ['open', `corvane-norv://auth/callback?token=${first}`]);
  await waitFor('the first redeem', () => redeems().length >= 1);

  // A second link travels the same way; once it has arrived, a duplicate of the first would
  // have arrived before it.
  const second = new URL(await relayLink()).searchParams.get('token');
  await run('gio', ['open', `corvane-norv://auth/callback?token=${second}`]);
  await waitFor('the second redeem', () => redeems().length >= 2);

  const tokens = redeems().map((r) => JSON.parse(r.body).token);
  assert.deepEqual(tokens, [first, second]);
  assert.equal(norv.exitCode, null, 'the running instance is still the one running');
});
