// The desktop's notification server stopped (SIGSTOP), as a hung desktop service would be:
// the page's notifications, the shell's own download notices and later launches are still
// answered at once, and the notices arrive once the server runs again.
// Run under scripts/with-desktop.sh; the private session bus starts the notification server.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

import { NorvSession, makeProfile, runNorv, waitFor } from './lib/norv-driver.mjs';

const run = promisify(execFile);
const SERVER = 'org.freedesktop.Notifications';

function busCall(dest, path, method, ...args) {
  return run('gdbus', ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, ...args], {
    timeout: 5000,
  });
}

// Starts the session's notification server if the bus has not yet, and answers its process id.
async function notificationServerPid() {
  await busCall(SERVER, '/org/freedesktop/Notifications', `${SERVER}.GetServerInformation`);
  const { stdout } = await busCall(
    'org.freedesktop.DBus',
    '/org/freedesktop/DBus',
    'org.freedesktop.DBus.GetConnectionUnixProcessID',
    SERVER,
  );
  const pid = Number(/\d+/.exec(stdout)?.[0]);
  assert.ok(pid > 0, `no process id for the notification server in ${stdout}`);
  return pid;
}

describe('a notification server that stops answering', () => {
  const profile = makeProfile();
  let session;
  let serverPid;

  before(async () => {
    serverPid = await notificationServerPid();
    session = await NorvSession.start(profile);
    // The first screen is up, so the page's own start-up work does not count in the timings.
    await waitFor(async () => (await session.execute('return document.body.dataset.ready === "true"')) === true, {
      what: 'the first screen',
      timeoutMs: 40000,
    });
    // The shell reaches the server once while it answers, as it would have on a real desktop.
    assert.deepEqual(
      await session.invoke('plugin:notification|notify', { options: { title: 'Norv', body: 'started' } }),
      { ok: true, value: null },
    );
    process.kill(serverPid, 'SIGSTOP');
  });
  after(async () => {
    if (serverPid) process.kill(serverPid, 'SIGCONT');
    await session?.close();
  });

  test('never holds up the page, and later launches are still answered', async () => {
    // Timed in the page, so the driver's own round trip does not count. A held call would
    // take the server's 25-second time-out (twice); on a busy machine a free one may still
    // wait a little for the window's thread, so the typical call is held to 100 ms and
    // every call to one second.
    const timings = await session.evaluate(`
      const timings = [];
      for (let i = 0; i < 5; i += 1) {
        const started = performance.now();
        await window.__NORV__.core.invoke('plugin:notification|notify', {
          options: { title: 'Norv: Warning', body: 'notice ' + i },
        });
        timings.push(Math.round(performance.now() - started));
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      return timings;`);
    assert.equal(timings.ok, true, JSON.stringify(timings));
    const sorted = [...timings.value].sort((a, b) => a - b);
    assert.ok(sorted[2] < 100, `the median page call took ${sorted[2]} ms: ${timings.value}`);
    assert.ok(sorted[4] < 1000, `a page call took ${sorted[4]} ms: ${timings.value}`);
    assert.deepEqual(await session.invoke('get_health_state'), { ok: true, value: 'Gray' });

    // The window's event loop is free, so a second launch hands over at once.
    const started = Date.now();
    assert.deepEqual(await runNorv(profile, [], { timeoutMs: 20000 }), { code: 0, signal: null });
    assert.ok(Date.now() - started < 5000, `the second launch took ${Date.now() - started} ms`);
  });

  test('the waiting notices are delivered once the server runs again', async () => {
    const monitor = spawn('dbus-monitor', ['--session', `interface='${SERVER}',member='Notify'`], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let seen = '';
    monitor.stdout.on('data', (chunk) => (seen += chunk));
    try {
      await sleep(1000);
      await session.invoke('plugin:notification|notify', { options: { title: 'Norv', body: 'after the stop' } });
      process.kill(serverPid, 'SIGCONT');
      await waitFor(() => seen.includes('after the stop'), {
        what: 'the last notice to reach the server',
        timeoutMs: 60000,
      });
    } finally {
      monitor.kill('SIGTERM');
    }
  });
});
