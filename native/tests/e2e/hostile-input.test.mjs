// The real shell against what a broken or hostile local program can do: page calls with
// arguments of the wrong shape or nested without end, files that are devices, FIFOs or
// nested a million deep, a peer on the instance socket that drips its message, a running
// instance that stops answering, and quitting while the Bridge is still starting.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { NORV_BIN, NorvSession, makeProfile, runNorv, waitFor } from './lib/norv-driver.mjs';

const APP_ID = 'health.corvane.norv';
const FAKE_BRIDGE = join(process.env.NORV_REPO_ROOT, 'native/tests/fixtures/fake_bridge.mjs');

function configDir(profile) {
  return join(profile.env.XDG_CONFIG_HOME, APP_ID);
}
function dataDir(profile) {
  return join(profile.env.XDG_DATA_HOME, APP_ID);
}
function socketPath(profile) {
  return join(profile.env.XDG_RUNTIME_DIR, `${APP_ID}.sock`);
}

// The resident memory of a process, in MiB.
function rssMiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB$/m);
  return line ? Number(line[1]) / 1024 : 0;
}

// How long the shell's event loop takes to answer a peer on the instance socket, in ms: the
// loop that runs the window reads the peer, so this is how long the window stands still.
// The message is not one a launch sends, so the window is not brought forward.
function instanceAnswerMs(profile) {
  const started = Date.now();
  return new Promise((resolve) => {
    const peer = connect(socketPath(profile));
    peer.on('error', () => resolve(Date.now() - started));
    peer.on('connect', () => peer.end('ping'));
    peer.on('data', () => {});
    peer.on('close', () => resolve(Date.now() - started));
  });
}

// Runs `work` while asking the instance socket for an answer over and over; resolves with
// what `work` gave and the longest answer time seen.
async function whileWatchingTheLoop(profile, work) {
  let done = false;
  const running = work().finally(() => {
    done = true;
  });
  let longest = 0;
  while (!done) {
    longest = Math.max(longest, await instanceAnswerMs(profile));
    await sleep(20);
  }
  return { result: await running, longest };
}

function mkfifo(path) {
  const made = spawn('mkfifo', [path]);
  return new Promise((resolve, reject) =>
    made.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`mkfifo ${path}`)))),
  );
}

function launch(profile, env = {}) {
  const child = spawn(NORV_BIN, [], { env: { ...profile.env, ...env }, stdio: 'ignore' });
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return child;
}

// How long a process may take to end once signalled. Half the Bridge's 30-second readiness
// poll, so an exit that waited on the poll (or on anything that never ends) is caught, while
// a busy machine's slow exit is not mistaken for one.
const EXIT_WITHIN_MS = 15000;

// Sends `signal` and resolves with how the process ended, or "still running" when it had
// not ended within `EXIT_WITHIN_MS` (it is then killed).
async function endWithin(child, signal = 'SIGTERM') {
  child.kill(signal);
  const outcome = await Promise.race([child.exited, sleep(EXIT_WITHIN_MS).then(() => 'still running')]);
  if (outcome === 'still running') child.kill('SIGKILL');
  return outcome;
}

// Ends the fake Bridges a launch started: whether the sidecar outlives the shell is not
// what these tests look at.
function endFakeBridges(profile) {
  const log = join(profile.env.HOME, '.corvane/logs/bridge.log');
  if (!existsSync(log)) return;
  for (const [, pid] of readFileSync(log, 'utf8').matchAll(/fake bridge pid=(\d+)/g)) {
    try {
      process.kill(Number(pid), 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
}

describe('page calls and files', () => {
  const profile = makeProfile();
  let session;

  before(async () => {
    // A store file nested a million deep, and a window saved far too large and far away.
    mkdirSync(dataDir(profile), { recursive: true });
    writeFileSync(join(dataDir(profile), 'corvane-layout.json'), '['.repeat(1e6) + ']'.repeat(1e6));
    mkdirSync(configDir(profile), { recursive: true });
    const saved = { width: 32767, height: 32767, x: -20000, y: -20000 };
    writeFileSync(
      join(configDir(profile), '.window-state.json'),
      JSON.stringify({
        main: { ...saved, maximized: false, visible: true, decorated: false, fullscreen: false },
      }),
    );
    session = await NorvSession.start(profile);
  });
  after(async () => {
    await session?.close();
  });

  test('refuses arguments that are not an object, and goes on', async () => {
    for (const args of [null, [], 'x', 5]) {
      for (const command of ['plugin:notification|notify', 'plugin:store|load', 'get_health_state']) {
        const answer = await session.invoke(command, args);
        assert.equal(answer.ok, false, `${command} ${JSON.stringify(args)}`);
        assert.match(
          answer.error,
          /^invalid args for command `[^`]+`: invalid type: .*, expected an object$/,
        );
      }
    }
    assert.deepEqual(await session.invoke('get_health_state'), { ok: true, value: 'Gray' });
  });

  test('refuses a message nested past the limit, and goes on', async () => {
    const deepArgs = `{"key":"k","kind":"command","cmd":"get_health_state","args":${'['.repeat(2e5)}${']'.repeat(2e5)}}`;
    const deepEvent =
      `{"key":"k","kind":"platform","cmd":"plugin:event|emit",` +
      `"args":{"event":"x","payload":${'{"a":'.repeat(1e5)}1${'}'.repeat(1e5)}}}`;
    for (const text of [deepArgs, deepEvent]) {
      const reply = await session.evaluate(
        'return JSON.parse(await window.webkit.messageHandlers.norv.postMessage(args[0]));',
        [text],
      );
      assert.equal(reply.ok, true);
      assert.deepEqual(reply.value, {
        ok: false,
        error: 'invalid message from the page: invalid JSON: nested deeper than 512 levels',
      });
    }
    assert.deepEqual(await session.invoke('get_health_state'), { ok: true, value: 'Gray' });
  });

  test('answers the page at every address of its own', async () => {
    // What an encoded id holding U+0000, a stray "%" or bytes that are not UTF-8 make.
    for (const address of ['/alert?alertId=%00', '/alert?alertId=%zz', '/alert?alertId=%FF%FE', '/%00/x']) {
      await session.execute('history.pushState(null, "", arguments[0]); return null;', [address]);
      assert.deepEqual(await session.invoke('get_health_state'), { ok: true, value: 'Gray' }, address);
    }
    // A real navigation to such an address stays in the window and is answered too.
    await session.execute('location.href = "/?alertId=%00%zz%FF"; return null;');
    await waitFor(async () => (await session.execute('return location.search')) === '?alertId=%00%zz%FF', {
      what: 'the navigation',
    });
    await session.waitForPage();
    await waitFor(async () => (await session.invoke('get_health_state')).ok === true, { what: 'a shell call' });
    await session.execute('history.pushState(null, "", "/"); return null;');
  });

  test('sets a store file it cannot read aside and starts from defaults', async () => {
    // The page opens the store while it starts.
    await waitFor(() => readdirSync(dataDir(profile)).includes('corvane-layout.json.refused'), {
      what: 'the store file to be set aside',
      describe: () => readdirSync(dataDir(profile)).join(', '),
    });
    const refused = readFileSync(join(dataDir(profile), 'corvane-layout.json.refused'), 'utf8');
    assert.equal(refused.length, 2e6, 'the refused file is kept whole');
    const rid = await session.invoke('plugin:store|load', { path: 'corvane-layout.json' });
    assert.equal(rid.ok, true, JSON.stringify(rid));
    assert.equal(typeof rid.value, 'number');
  });

  test('brings a window saved off screen and oversized back onto the screen', async () => {
    const rect = await session.command('GET', '/window/rect');
    assert.ok(rect.width <= 1280 && rect.height <= 800, `${rect.width}x${rect.height}`);
    assert.ok(
      rect.x >= 0 && rect.y >= 0 && rect.x + 120 <= 1280 && rect.y + 40 <= 800,
      `at ${rect.x},${rect.y}`,
    );
  });

  test('keeps answering the page while a peer drips into the instance socket', async () => {
    const peer = connect(socketPath(profile));
    await new Promise((resolve, reject) => peer.once('connect', resolve).once('error', reject));
    const closed = new Promise((resolve) => peer.once('close', resolve));
    peer.on('error', () => {});
    const drip = setInterval(() => peer.write('{'), 1500);
    try {
      peer.write('{');
      await sleep(200);
      // Were the shell to wait on the peer, the page's call would be answered only once the
      // peer is dropped at its deadline; answered first, it was answered while the peer dripped.
      const first = await Promise.race([
        session.invoke('get_health_state').then((answer) => ({ answer })),
        closed.then(() => 'the peer was dropped first'),
      ]);
      assert.deepEqual(first, { answer: { ok: true, value: 'Gray' } });
      // The shell drops the peer at its deadline instead of waiting on it.
      const outcome = await Promise.race([closed.then(() => 'closed'), sleep(6000).then(() => 'open')]);
      assert.equal(outcome, 'closed');
    } finally {
      clearInterval(drip);
      peer.destroy();
    }
  });

  test('refuses a message past the size limit unread, and goes on', async () => {
    const reply = await session.evaluate(
      `const padding = 'x'.repeat(40 * 1024 * 1024);
       const text = '{"key":"k","kind":"command","cmd":"get_health_state","args":{"pad":"' + padding + '"}}';
       return JSON.parse(await window.webkit.messageHandlers.norv.postMessage(text));`,
    );
    assert.equal(reply.ok, true, JSON.stringify(reply).slice(0, 300));
    assert.equal(reply.value.ok, false);
    assert.match(reply.value.error, /^invalid message from the page: it is \d+ bytes long, more than the 34603008 a message may be$/);
    assert.deepEqual(await session.invoke('get_health_state'), { ok: true, value: 'Gray' });
  });
});

describe('page messages and the store at their limits', () => {
  const profile = makeProfile();
  let session;

  before(async () => {
    session = await NorvSession.start(profile);
  });
  after(async () => {
    await session?.close();
  });

  test("refuses an over-long message in the page itself, with the shell's words, and the window never stands still", async () => {
    const { result, longest } = await whileWatchingTheLoop(profile, () =>
      session.evaluate(
        `const pad = 'x'.repeat(100 * 1024 * 1024);
         try {
           await window.__NORV__.core.invoke('get_health_state', { pad });
           return { answered: true };
         } catch (error) {
           return { refused: String(error) };
         }`,
      ),
    );
    assert.equal(result.ok, true, JSON.stringify(result).slice(0, 300));
    const match = /^invalid message from the page: it is (\d+) bytes long, more than the 34603008 a message may be$/.exec(
      result.value.refused,
    );
    assert.ok(match, JSON.stringify(result.value).slice(0, 300));
    const bytes = Number(match[1]);
    assert.ok(bytes > 100 * 1024 * 1024 && bytes < 100 * 1024 * 1024 + 1024, `${bytes}`);
    // Copying 100 MB into the shell held its event loop for seconds.
    assert.ok(longest < 1000, `the event loop stood still for ${longest} ms`);
    assert.equal((await session.invoke('get_health_state')).ok, true);
  });

  test('counts a message in UTF-8 bytes, as the shell does, whatever its characters', async () => {
    // Each pad is 36,000,000 bytes of UTF-8, past the cap, in one to four bytes a character;
    // every refusal must name the same size. One of 34,000,000 bytes fits and is answered.
    // Building these texts in the page takes longer than a script is given by default.
    await session.command('POST', '/timeouts', { script: 180000 });
    const outcome = await session.evaluate(
      `const started = Date.now();
       const pads = {
         ascii: 'x'.repeat(36e6),
         latin: '\u00e9'.repeat(18e6),
         bmp: '\u20ac'.repeat(12e6),
         astral: '\u{1F600}'.repeat(9e6),
         mixed: 'a\u00e9\u20ac\u{1F600}'.repeat(3.6e6),
       };
       const refusals = {};
       for (const [name, pad] of Object.entries(pads)) {
         refusals[name] = await window.__NORV__.core.invoke('get_health_state', { pad }).then(
           () => 'answered',
           (error) => String(error),
         );
       }
       const fits = await window.__NORV__.core.invoke('get_health_state', { pad: '\u00e9'.repeat(17e6) });
       return { refusals, fits };`,
    );
    assert.equal(outcome.ok, true, JSON.stringify(outcome).slice(0, 300));
    const { refusals, fits } = outcome.value;
    const sizes = Object.fromEntries(
      Object.entries(refusals).map(([name, text]) => [name, /it is (\d+) bytes long/.exec(text)?.[1] ?? text]),
    );
    const ascii = Number(sizes.ascii);
    assert.ok(ascii > 36e6 && ascii < 36e6 + 1024, JSON.stringify(sizes));
    for (const name of Object.keys(sizes)) assert.equal(sizes[name], sizes.ascii, JSON.stringify(sizes));
    // The shell took the message that fits and answered it.
    assert.match(fits, /^(Green|Yellow|Red|Gray)$/);
  });

  test('a small set in a store of 31 MiB takes no time worth noticing', async () => {
    const outcome = await session.evaluate(
      `const store = await window.__NORV__.store.load('large-store.json', { autoSave: false });
       const mebibyte = 'v'.repeat(1024 * 1024 - 64);
       for (let i = 0; i < 31; i += 1) await store.set('filler-' + i, mebibyte);
       const times = [];
       for (let i = 0; i < 40; i += 1) {
         const started = performance.now();
         await store.set('norv:sources:density', i % 2 ? 'compact' : 'comfortable');
         times.push(performance.now() - started);
       }
       times.sort((a, b) => a - b);
       return { median: times[20], value: await store.get('norv:sources:density'), length: await store.length() };`,
    );
    assert.equal(outcome.ok, true, JSON.stringify(outcome));
    assert.equal(outcome.value.value, 'compact');
    assert.equal(outcome.value.length, 32);
    // Writing the whole store out to measure it took 160 ms and more for each set.
    assert.ok(outcome.value.median < 40, `a set took ${outcome.value.median} ms`);
  });
});

describe('launches and exits', () => {
  test('starts with devices and FIFOs in place of its files, and only the running instance registers the link handler', async () => {
    const profile = makeProfile();
    mkdirSync(configDir(profile), { recursive: true });
    await mkfifo(join(configDir(profile), '.window-state.json'));
    mkdirSync(join(profile.env.HOME, '.corvane/bridge'), { recursive: true });
    symlinkSync('/dev/zero', join(profile.env.HOME, '.corvane/bridge/active.json'));
    const primary = launch(profile, { CORVANE_BRIDGE_BIN: FAKE_BRIDGE, FAKE_BRIDGE_MODE: 'ready' });
    try {
      const entry = join(profile.env.XDG_DATA_HOME, 'applications', `${APP_ID}.desktop`);
      const log = join(profile.env.HOME, '.corvane/logs/bridge.log');
      // The start goes past the record it refused to the sidecar.
      await waitFor(
        () =>
          existsSync(socketPath(profile)) &&
          existsSync(entry) &&
          existsSync(log) &&
          readFileSync(log, 'utf8').includes('fake bridge pid='),
        { what: 'the running instance and its Bridge' },
      );
      rmSync(entry);
      // A second launch is served, so the event loop is not stuck on a file.
      assert.deepEqual(await runNorv(profile), { code: 0, signal: null });
      assert.equal(existsSync(entry), false, 'a launch that handed over registered the link handler');
      assert.deepEqual(await endWithin(primary), { code: 0, signal: null });
    } finally {
      primary.kill('SIGKILL');
      endFakeBridges(profile);
    }
  });

  test('exits promptly on SIGTERM while the Bridge is still starting', async () => {
    const profile = makeProfile();
    const primary = launch(profile, { CORVANE_BRIDGE_BIN: FAKE_BRIDGE, FAKE_BRIDGE_MODE: 'silent' });
    try {
      const log = join(profile.env.HOME, '.corvane/logs/bridge.log');
      await waitFor(() => existsSync(log) && readFileSync(log, 'utf8').includes('fake bridge pid='), {
        what: 'the Bridge to be started',
      });
      await sleep(500);
      // The readiness poll alone would run for 30 seconds: "still running" if the exit waited on it.
      assert.deepEqual(await endWithin(primary), { code: 0, signal: null });
    } finally {
      primary.kill('SIGKILL');
      endFakeBridges(profile);
    }
  });

  test('every launch gives up on a running instance that does not answer, within the hand-over deadline', async () => {
    const profile = makeProfile();
    const primary = launch(profile);
    const children = [];
    // Starts `count` launches at once; resolves with how each ended and when, in ms.
    const launchMany = (count) => {
      const started = Date.now();
      return Promise.all(
        Array.from({ length: count }, () => {
          const child = spawn(NORV_BIN, [], { env: profile.env, stdio: ['ignore', 'ignore', 'pipe'] });
          children.push(child);
          let stderr = '';
          child.stderr.on('data', (chunk) => (stderr += chunk));
          const ended = new Promise((resolve) =>
            child.on('exit', (code, signal) => resolve({ code, signal, ms: Date.now() - started, stderr })),
          );
          return Promise.race([ended, sleep(60000).then(() => ({ ms: 'still running' }))]);
        }),
      );
    };
    try {
      await waitFor(() => existsSync(socketPath(profile)), { what: 'the instance socket' });
      await sleep(500);
      // What starting 20 launches at once costs on this machine before any hand-over: the
      // same launches against the instance while it answers.
      const answered = await launchMany(20);
      for (const outcome of answered) assert.equal(outcome.code, 0, JSON.stringify(outcome));
      const startUp = Math.max(...answered.map((outcome) => outcome.ms));

      primary.kill('SIGSTOP');
      // More launches at once than the socket's backlog holds: those past it must not wait
      // in connect() for good. Each gives up at its 10-second deadline: within 12 seconds
      // on a quiet machine, and never much later than a start-up plus the deadline.
      const limit = Math.max(12000, startUp + 10500);
      const outcomes = await launchMany(20);
      const times = outcomes.map((outcome) => outcome.ms);
      for (const outcome of outcomes) {
        assert.ok(
          typeof outcome.ms === 'number' && outcome.ms < limit,
          `${JSON.stringify(outcome)}; all: ${times}; start-up alone: ${startUp} ms`,
        );
        assert.notEqual(outcome.code, 0, JSON.stringify(outcome));
        assert.match(outcome.stderr, /the running Norv did not answer within 10 seconds/);
      }
    } finally {
      for (const child of children) child.kill('SIGKILL');
      primary.kill('SIGCONT');
      primary.kill('SIGKILL');
    }
  });

  test('bounds the memory that many peers on the instance socket can take', async () => {
    const profile = makeProfile();
    const primary = launch(profile);
    const peers = [];
    try {
      await waitFor(() => existsSync(socketPath(profile)), { what: 'the instance socket' });
      // The window settles first, so what it grows by later is the peers' doing.
      await sleep(3000);
      const before = rssMiB(primary.pid);
      const message = Buffer.alloc(1 << 20, 'x');
      for (let i = 0; i < 300; i += 1) {
        const peer = connect(socketPath(profile));
        peer.on('error', () => {});
        peer.write(message);
        peers.push(peer);
      }
      let peak = before;
      const until = Date.now() + 6000;
      while (Date.now() < until) {
        peak = Math.max(peak, rssMiB(primary.pid));
        await sleep(50);
      }
      // Each peer read at once may hold a message's worth (1 MiB) while it arrives.
      assert.ok(peak - before < 100, `the instance grew from ${before} to ${peak} MiB`);
      for (const peer of peers) peer.destroy();
      // And it still takes a real launch.
      assert.deepEqual(await runNorv(profile), { code: 0, signal: null });
    } finally {
      for (const peer of peers) peer.destroy();
      primary.kill('SIGKILL');
    }
  });
});
