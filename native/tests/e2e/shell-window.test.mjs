// The real shell in a real window: configuration, command round trips, refusals, hide on
// close, the second launch and window-state persistence.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { startAccountService } from '../../../standins/account/server.mjs';
import { NorvSession, makeProfile, runNorv, signInThroughRelay, waitFor } from './lib/norv-driver.mjs';

describe('the main window', () => {
  const profile = makeProfile();
  let session;

  before(async () => {
    session = await NorvSession.start(profile);
  });
  after(async () => {
    await session?.close();
  });

  test('has its title and size and cannot be made smaller than the minimum', async () => {
    assert.deepEqual(await session.invoke('plugin:window|title'), { ok: true, value: 'Norv by Corvane Health' });
    const rect = await session.command('GET', '/window/rect');
    assert.deepEqual([rect.width, rect.height], [1280, 800]);
    await session.command('POST', '/window/rect', { width: 600, height: 400 }).catch(() => {});
    const shrunk = await session.command('GET', '/window/rect');
    assert.ok(shrunk.width >= 1024 && shrunk.height >= 700, `shrunk to ${shrunk.width}x${shrunk.height}`);
  });

  test('answers commands from the page with the values at start', async () => {
    const health = await session.invoke('get_health_state');
    assert.deepEqual(health, { ok: true, value: 'Gray' });
    const connection = await session.invoke('get_bridge_connection');
    assert.equal(connection.ok, true);
    assert.equal(connection.value.mode, 'sidecar');
    assert.match(connection.value.apiBase, /^http:\/\/localhost:\d+$/);
    assert.deepEqual(await session.invoke('toggle_pause'), { ok: true, value: true });
    assert.deepEqual(await session.invoke('toggle_pause'), { ok: true, value: false });
    assert.deepEqual(await session.evaluate('return await window.__NORV__.app.getVersion();'), {
      ok: true,
      value: '0.2.0-beta.1',
    });
  });

  test('refuses unknown names, bad arguments and ungranted platform commands', async () => {
    assert.deepEqual(await session.invoke('Get_Health_State'), {
      ok: false,
      error: 'command Get_Health_State not found',
    });
    const missing = await session.invoke('open_external_url', {});
    assert.equal(missing.ok, false);
    assert.match(missing.error, /open_external_url.*url/);
    for (const command of ['plugin:window|set_size', 'plugin:window|hide', 'plugin:window-state|filename']) {
      const refused = await session.invoke(command, {});
      assert.equal(refused.ok, false, command);
      assert.match(refused.error, /not allowed/);
    }
  });

  test('refuses a call that does not carry the run key', async () => {
    const forged = await session.evaluate(
      `const reply = await window.webkit.messageHandlers.norv.postMessage(
         JSON.stringify({ key: 'guess', kind: 'command', cmd: 'toggle_pause', args: {} }));
       return JSON.parse(reply);`,
    );
    assert.equal(forged.ok, true);
    assert.equal(forged.value.ok, false);
    assert.match(forged.value.error, /not allowed/);
    // The pause flag did not move.
    assert.deepEqual(await session.invoke('toggle_pause'), { ok: true, value: true });
    await session.invoke('toggle_pause');
  });

  test('stays on its own origin', async () => {
    await session.execute('window.location.href = "http://127.0.0.1:9/elsewhere"; return null;');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.match(await session.command('GET', '/url'), /^norv:\/\/app\//);
  });

  test('hides on close, and a second launch shows it again and ends with 0', async () => {
    await session.evaluate('await window.__NORV__.window.getCurrentWindow().close(); return null;');
    await waitFor(async () => (await session.invoke('plugin:window|is_visible')).value === false, {
      what: 'the window to hide',
    });
    const second = await runNorv(profile);
    assert.deepEqual(second, { code: 0, signal: null });
    await waitFor(async () => (await session.invoke('plugin:window|is_visible')).value === true, {
      what: 'the window to come back',
    });
  });
});

describe('window state', () => {
  test('size and position survive a restart', async () => {
    const profile = makeProfile();
    const first = await NorvSession.start(profile);
    await first.command('POST', '/window/rect', { x: 40, y: 30, width: 1100, height: 760 });
    const placed = await first.command('GET', '/window/rect');
    await first.close();

    const second = await NorvSession.start(profile);
    try {
      const restored = await second.command('GET', '/window/rect');
      assert.deepEqual(
        [restored.x, restored.y, restored.width, restored.height],
        [placed.x, placed.y, placed.width, placed.height],
      );
    } finally {
      await second.close();
    }
  });

  test('a window hidden at the last exit is shown at the next start, where it was', async () => {
    const profile = makeProfile();
    const first = await NorvSession.start(profile);
    await first.command('POST', '/window/rect', { x: 60, y: 50, width: 1080, height: 740 });
    const placed = await first.command('GET', '/window/rect');
    await first.evaluate('await window.__NORV__.window.getCurrentWindow().close(); return null;');
    await waitFor(async () => (await first.invoke('plugin:window|is_visible')).value === false, {
      what: 'the window to hide',
    });
    await first.close();
    const saved = JSON.parse(
      readFileSync(join(profile.env.XDG_CONFIG_HOME, 'health.corvane.norv/.window-state.json'), 'utf8'),
    );
    assert.equal(saved.main.visible, false);

    const second = await NorvSession.start(profile);
    try {
      assert.deepEqual(await second.invoke('plugin:window|is_visible'), { ok: true, value: true });
      const restored = await second.command('GET', '/window/rect');
      assert.deepEqual(
        [restored.x, restored.y, restored.width, restored.height],
        [placed.x, placed.y, placed.width, placed.height],
      );
    } finally {
      await second.close();
    }
  });
});

describe('window state under a window manager', () => {
  let windowManager;

  before(async () => {
    assert.ok(process.env.DISPLAY, 'run under scripts/with-desktop.sh');
    // Maximizing is the window manager's work, and so is clearing the state of a hidden window.
    windowManager = spawn('openbox', ['--sm-disable'], { env: process.env, stdio: 'ignore' });
    await waitFor(
      async () =>
        /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(
          (await promisify(execFile)('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])).stdout,
        ),
      { what: 'the window manager' },
    );
  });
  after(() => windowManager?.kill('SIGTERM'));

  test('a maximized window closed to the tray and then quit comes back maximized', async () => {
    const profile = makeProfile();
    const isMaximized = async (session) => (await session.invoke('plugin:window|is_maximized')).value;
    const first = await NorvSession.start(profile);
    await first.invoke('plugin:window|toggle_maximize');
    await waitFor(async () => (await isMaximized(first)) === true, { what: 'the window to maximize' });
    await first.evaluate('await window.__NORV__.window.getCurrentWindow().close(); return null;');
    await waitFor(async () => (await first.invoke('plugin:window|is_visible')).value === false, {
      what: 'the window to hide',
    });
    // The window manager drops the state of a withdrawn window a moment after it is hidden.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await first.close();
    const saved = JSON.parse(
      readFileSync(join(profile.env.XDG_CONFIG_HOME, 'health.corvane.norv/.window-state.json'), 'utf8'),
    );
    assert.equal(saved.main.visible, false);
    assert.equal(saved.main.maximized, true, 'the state saved at quit is the last one shown');

    const second = await NorvSession.start(profile);
    try {
      assert.deepEqual(await second.invoke('plugin:window|is_visible'), { ok: true, value: true });
      await waitFor(async () => (await isMaximized(second)) === true, { what: 'the window to come back maximized' });
    } finally {
      await second.close();
    }
  });
});

describe('the sign-in event', () => {
  test('reaches the page with "type" first and its members in their fixed order', async () => {
    const profile = makeProfile();
    const account = await startAccountService();
    const session = await NorvSession.start(profile, {
      extraEnv: { CORVANE_ACCOUNT_URL: account.url, CORVANE_BRIDGE_BIN: '/nonexistent/bridge' },
    });
    try {
      await session.evaluate(
        `window.__seenAuth = [];
         await window.__NORV__.event.listen('cloud-auth-changed', (e) => window.__seenAuth.push(Object.keys(e.payload)));
         return null;`,
      );
      // The gate leaves its loading screen once the page has read its session, which it does
      // only once it listens: a failure after that reaches it as it goes out, and is not given
      // again. A session an earlier test left in the keyring may sign this page in.
      await waitFor(
        async () =>
          (await session.count('[data-testid="sign-in-screen"], [data-testid="bridge-offline"]')) === 1,
        { what: 'the sign-in or Bridge-offline screen', timeoutMs: 30000 },
      );
      // A token the account service does not know fails; a relay link it issued signs in.
      assert.deepEqual(await runNorv(profile, ['corvane-norv://auth/callback?token=unknown']), {
        code: 0,
        signal: null,
      });
      await waitFor(async () => (await session.execute('return window.__seenAuth.length')) >= 1, {
        what: 'the failed sign-in event',
      });
      await signInThroughRelay(profile, account);
      await waitFor(async () => (await session.execute('return window.__seenAuth.length')) >= 2, {
        what: 'the sign-in event',
      });
      assert.deepEqual(await session.execute('return window.__seenAuth'), [
        ['type', 'message'],
        ['type', 'email', 'provider', 'expires_at'],
      ]);
    } finally {
      await session.invoke('sign_out');
      await session.close();
      await account.close();
    }
  });
});
