// The real window when the web process that runs its page ends: killed outright here, as a
// crash or the system's out-of-memory killer would end it. WebKitWebDriver ends its session
// when that happens, so Norv runs on its own and each look at the page attaches anew.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { NorvSession, makeProfile, startInspectableNorv, waitFor } from './lib/norv-driver.mjs';

const RELOADED = '[data-norv-notice="page-reloaded"]';
const STOPPED = '[data-norv-notice="page-stopped"]';

// The WebKit web processes among the descendants of `rootPid`.
function webProcesses(rootPid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // Ended while the table was read.
    }
  }
  const found = [];
  const queue = [...(children.get(rootPid) ?? [])];
  while (queue.length) {
    const pid = queue.shift();
    queue.push(...(children.get(pid) ?? []));
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0].endsWith('/WebKitWebProcess')) found.push(pid);
    } catch {
      // Gone.
    }
  }
  return found;
}

// Kills the page's web process, waits until another one runs the page again and answers
// a new session on the window.
async function killWebProcess(norv, session) {
  const killed = webProcesses(norv.process.pid);
  assert.ok(killed.length > 0, 'the window has a web process');
  for (const pid of killed) process.kill(pid, 'SIGKILL');
  await waitFor(
    () => {
      const now = webProcesses(norv.process.pid);
      return now.length > 0 && now.every((pid) => !killed.includes(pid));
    },
    { what: 'a new web process', describe: norv.stderr },
  );
  await session.close();
  return NorvSession.attach(norv);
}

function pageReady(session) {
  return waitFor(async () => (await session.execute('return document.body.dataset.ready === "true"')) === true, {
    what: 'the page to be ready',
    describe: () => session.execute('return document.body.innerText'),
  });
}

// A window of its own for the tests of one block, ready before them and ended after them.
// Its `session` is replaced by the tests as the page is reloaded.
function ownWindow() {
  const shell = { norv: undefined, session: undefined };
  before(async () => {
    shell.norv = await startInspectableNorv(makeProfile());
    shell.session = await NorvSession.attach(shell.norv);
    await pageReady(shell.session);
  });
  after(async () => {
    await shell.session?.close();
    await shell.norv?.stop();
  });
  return shell;
}

describe('a window whose web process is killed', () => {
  const shell = ownWindow();

  test('brings its page back, working, and says so until dismissed', async () => {
    shell.session = await killWebProcess(shell.norv, shell.session);
    const notice = await waitFor(() => shell.session.text(RELOADED), { what: 'the notice on the reloaded page' });
    assert.equal(notice, "Norv's window stopped unexpectedly and was reloaded.Dismiss");
    await pageReady(shell.session);
    assert.deepEqual(await shell.session.invoke('get_health_state'), { ok: true, value: 'Gray' });

    await shell.session.execute(`document.querySelector('${RELOADED} button').click(); return null;`);
    assert.equal(await shell.session.count(RELOADED), 0);
  });
});

describe('a window whose web process is killed again and again', () => {
  const shell = ownWindow();

  test('reloads three times, then stops on a plain page whose link brings the page back', async () => {
    for (let reload = 1; reload <= 3; reload++) {
      shell.session = await killWebProcess(shell.norv, shell.session);
      await waitFor(async () => (await shell.session.count(RELOADED)) === 1, {
        what: `the notice of reload ${reload}`,
      });
      assert.equal(await shell.session.count(STOPPED), 0);
    }
    shell.session = await killWebProcess(shell.norv, shell.session);
    const stopped = await waitFor(() => shell.session.text(STOPPED), { what: 'the stopped page' });
    assert.match(stopped, /^Norv's window stopped/);
    assert.match(stopped, /stopped unexpectedly several times in a row/);
    assert.equal(await shell.session.count(RELOADED), 0);

    await shell.session.click(`${STOPPED} a`);
    await pageReady(shell.session);
    assert.equal(await shell.session.count(STOPPED), 0);
    assert.equal(await shell.session.count(RELOADED), 0);
    // Asked for by the user, the page is reloaded by itself again after the next crash.
    shell.session = await killWebProcess(shell.norv, shell.session);
    await waitFor(async () => (await shell.session.count(RELOADED)) === 1, {
      what: 'the notice after the user reloaded',
    });
  });
});
