// The Debian package that scripts/package.sh leaves in its build folder: its fields and the
// programs it depends on, exactly the files it should hold and nothing of the machine it was
// built on, and the unpacked executable started in a real window with the stand-in Bridge,
// finding its icons beside it and sending help feedback only where the package was told to.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  NorvSession,
  REPO_ROOT,
  STANDIN_BRIDGE_BIN,
  makeProfile,
  pageSteps,
  pressKeys,
  startSignedInShell,
  waitFor,
} from '../e2e/lib/norv-driver.mjs';

const run = promisify(execFile);
const BUILD_DIR = process.env.NORV_PACKAGE_DIR ?? join(REPO_ROOT, 'build-package');
const INSTALLED_BINARY = '/usr/lib/norv/norv';
// Where the development build sends help feedback: the stand-in's loopback address.
const STANDIN_FEEDBACK = { host: '127.0.0.1', port: 54321 };
const FEEDBACK_NOT_CONFIGURED = "Feedback isn't configured for this build. Please email us instead.";

// Every program the shell runs by name, as its sources spell them (an argument vector's first
// element), so that a new one cannot go undeclared.
function programsRun() {
  const found = new Set();
  const visit = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (/\.(cpp|hpp)$/.test(entry.name)) {
        for (const match of readFileSync(path, 'utf8').matchAll(/\bargv\[\]\s*=\s*\{\s*"([^"]+)"/g)) {
          found.add(match[1]);
        }
      }
    }
  };
  visit(join(REPO_ROOT, 'native/src'));
  return [...found].sort();
}

// Every file the package holds, and nothing else: no stand-in, test or source.
const EXPECTED_FILES = [
  '/usr/lib/norv/norv',
  '/usr/lib/norv/icons/128x128.png',
  '/usr/lib/norv/icons/128x128@2x.png',
  '/usr/lib/norv/icons/32x32.png',
  '/usr/lib/norv/icons/tray/tray-gray.png',
  '/usr/lib/norv/icons/tray/tray-green.png',
  '/usr/lib/norv/icons/tray/tray-red.png',
  '/usr/lib/norv/icons/tray/tray-yellow.png',
  '/usr/share/applications/health.corvane.norv.desktop',
  '/usr/share/doc/norv-desktop/changelog.gz',
  '/usr/share/doc/norv-desktop/copyright',
  '/usr/share/icons/hicolor/128x128/apps/health.corvane.norv.png',
  '/usr/share/icons/hicolor/256x256/apps/health.corvane.norv.png',
  '/usr/share/icons/hicolor/32x32/apps/health.corvane.norv.png',
];

async function output(command, args) {
  return (await run(command, args, { maxBuffer: 16 * 1024 * 1024 })).stdout;
}

function appVersion() {
  const header = readFileSync(join(REPO_ROOT, 'native/config/app_config.hpp'), 'utf8');
  return header.match(/APP_VERSION = "([^"]+)"/)[1];
}

function findPackage() {
  const found = readdirSync(BUILD_DIR).filter((name) => /^norv-desktop_.*\.deb$/.test(name));
  assert.equal(found.length, 1, `one package in ${BUILD_DIR}: ${found.join(', ')}`);
  return join(BUILD_DIR, found[0]);
}

// `dpkg-deb -c` lines: mode, owner/group, size, date, time, then the path (after "./").
function listContents(listing) {
  return listing
    .trim()
    .split('\n')
    .map((line) => {
      const [mode, owner, , , , ...rest] = line.split(/\s+/);
      return { mode, owner, path: rest.join(' ').replace(/^\./, '').replace(/\/$/, '') };
    });
}

describe('the Debian package', () => {
  let deb;
  let root;

  before(async () => {
    deb = findPackage();
    root = mkdtempSync(join(tmpdir(), 'norv-package-'));
    await run('dpkg-deb', ['-x', deb, root]);
  });
  after(() => {
    if (root) rmSync(root, { recursive: true, force: true });
  });

  test('is named and versioned after the program, with its dependencies computed', async () => {
    const version = appVersion().replace('-', '~');
    const arch = (await output('dpkg', ['--print-architecture'])).trim();
    assert.equal(basename(deb), `norv-desktop_${version}_${arch}.deb`);
    const field = async (name) => (await output('dpkg-deb', ['-f', deb, name])).trim();
    assert.equal(await field('Package'), 'norv-desktop');
    assert.equal(await field('Version'), version);
    assert.equal(await field('Architecture'), arch);
    // The pre-release sorts before the final release and after an earlier one.
    await run('dpkg', ['--compare-versions', version, 'lt', version.replace(/~.*/, '')]);
    await run('dpkg', ['--compare-versions', version, 'gt', '0.1.0']);
    const depends = await field('Depends');
    for (const library of ['libc6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libayatana-appindicator3-1', 'libsecret-1-0']) {
      assert.match(depends, new RegExp(`(^|, )${library.replace(/\./g, '\\.')} \\(>= `), `${library} in ${depends}`);
    }
  });

  test('depends on the package of every program the executable runs', async () => {
    const programs = programsRun();
    assert.deepEqual(programs, ['xdg-mime'], 'the programs the shell runs by name');
    const depends = (await output('dpkg-deb', ['-f', deb, 'Depends'])).trim().split(/,\s*/);
    for (const program of programs) {
      // The Debian package that holds the program on this machine: "xdg-utils: /usr/bin/xdg-mime".
      const path = (await output('sh', ['-c', 'command -v "$1"', 'sh', program])).trim();
      const owner = (await output('dpkg', ['-S', path])).split(':')[0].trim();
      assert.ok(
        depends.some((dependency) => dependency.split(/[\s(|]/)[0] === owner),
        `${program} comes with ${owner}, which the package depends on: ${depends.join(', ')}`,
      );
    }
  });

  test('keeps no path of the tree it was built from', () => {
    const executable = readFileSync(join(root, INSTALLED_BINARY));
    // Nothing under the source tree, so no development Bridge is looked for beside it either.
    const tree = REPO_ROOT.replace(/\/$/, '');
    assert.equal(executable.indexOf(Buffer.from(tree)), -1, `the packaged executable names ${tree}`);
  });

  test('holds exactly the program, its icons, the desktop entry and the documents, owned by root', async () => {
    const entries = listContents(await output('dpkg-deb', ['-c', deb]));
    const files = entries.filter((entry) => !entry.mode.startsWith('d')).map((entry) => entry.path);
    assert.deepEqual(files.sort(), [...EXPECTED_FILES].sort());
    for (const entry of entries) {
      assert.equal(entry.owner, 'root/root', entry.path);
      const mode = entry.mode.startsWith('d') || entry.path === INSTALLED_BINARY ? 'rwxr-xr-x' : 'rw-r--r--';
      assert.equal(entry.mode.slice(1), mode, entry.path);
    }
    const sections = await output('readelf', ['-S', '-W', join(root, INSTALLED_BINARY)]);
    assert.doesNotMatch(sections, / \.symtab | \.debug_info /, 'the packaged executable is stripped');
  });

  test('has a desktop entry that starts the installed program and opens sign-in links', async () => {
    const path = join(root, 'usr/share/applications/health.corvane.norv.desktop');
    const entry = readFileSync(path, 'utf8');
    assert.match(entry, new RegExp(`^Exec=${INSTALLED_BINARY} %u$`, 'm'));
    assert.match(entry, /^MimeType=x-scheme-handler\/corvane-norv;$/m);
    assert.match(entry, /^Icon=health\.corvane\.norv$/m);
    await run('desktop-file-validate', [path]);
  });

  test('starts unpacked, runs the stand-in Bridge and answers commands from its window', async () => {
    const profile = makeProfile();
    const binary = join(root, INSTALLED_BINARY);
    // The package's desktop entry as installed at this root, in a system data folder of its own.
    const systemData = join(profile.root, 'system-data');
    mkdirSync(join(systemData, 'applications'), { recursive: true });
    const installed = readFileSync(join(root, 'usr/share/applications/health.corvane.norv.desktop'), 'utf8');
    writeFileSync(
      join(systemData, 'applications/health.corvane.norv.desktop'),
      installed.replace(`Exec=${INSTALLED_BINARY} `, `Exec=${binary} `),
    );
    // The hidden link handler that an earlier start from a build tree left for this user: it
    // would hide the installed entry from the menu.
    const userEntry = join(profile.env.XDG_DATA_HOME, 'applications/health.corvane.norv.desktop');
    mkdirSync(join(profile.env.XDG_DATA_HOME, 'applications'), { recursive: true });
    writeFileSync(
      userEntry,
      '[Desktop Entry]\nType=Application\nName=Norv\nComment=Opens Norv sign-in links\n' +
        'Exec="/elsewhere/build/norv" %u\nTerminal=false\nNoDisplay=true\nMimeType=x-scheme-handler/corvane-norv;\n',
    );
    const env = {
      ...profile.env,
      XDG_DATA_DIRS: `${systemData}:${process.env.XDG_DATA_DIRS || '/usr/local/share:/usr/share'}`,
    };
    const session = await NorvSession.start(
      { ...profile, env },
      { binary, extraEnv: { CORVANE_BRIDGE_BIN: STANDIN_BRIDGE_BIN } },
    );
    let bridgePid;
    try {
      // The installed entry stays the one the menu shows, and it opens the sign-in links.
      await waitFor(() => !existsSync(userEntry), { what: 'the user entry to go' });
      const handler = await run('gio', ['mime', 'x-scheme-handler/corvane-norv'], { env });
      assert.match(handler.stdout, /^Default application for .*: health\.corvane\.norv\.desktop$/m);

      assert.deepEqual(await session.evaluate('return await window.__NORV__.app.getVersion();'), {
        ok: true,
        value: appVersion(),
      });
      await waitFor(async () => (await session.invoke('get_bridge_status')).value?.type === 'Healthy', {
        what: 'the stand-in Bridge to be ready',
        timeoutMs: 40000,
      });
      const connection = await session.invoke('get_bridge_connection');
      assert.equal(connection.value.mode, 'sidecar');
      const state = await (await fetch(`${connection.value.apiBase}/__control/state`)).json();
      bridgePid = state.data.processId;
      // The tray icon is drawn from the package's tray icons, found in the resource folder
      // beside the unpacked executable, and handed to the tray host as a file.
      const trayFolders = readdirSync(profile.env.XDG_RUNTIME_DIR).filter((name) => name.startsWith('norv-tray-'));
      assert.equal(trayFolders.length, 1, 'one tray icon folder');
      const icons = readdirSync(join(profile.env.XDG_RUNTIME_DIR, trayFolders[0]));
      assert.ok(
        icons.some((name) => name.endsWith('.png')),
        `a tray icon file: ${icons.join(', ')}`,
      );
    } finally {
      await session.close();
      if (bridgePid) {
        try {
          process.kill(bridgePid, 'SIGTERM');
        } catch {
          // Already gone with the shell.
        }
      }
      rmSync(profile.root, { recursive: true, force: true });
    }
  });

  test('sends help feedback to no address it was not given, and says that feedback is not configured', async () => {
    // Something listening where the development build sends feedback: the stand-in's port.
    const received = [];
    const listener = createServer((request, response) => {
      received.push(`${request.method} ${request.url}`);
      response.writeHead(500).end();
    });
    await new Promise((resolve, reject) => {
      listener.once('error', reject);
      listener.listen(STANDIN_FEEDBACK.port, STANDIN_FEEDBACK.host, resolve);
    });
    const profile = makeProfile();
    let shell;
    try {
      shell = await startSignedInShell(profile, {
        binary: join(root, INSTALLED_BINARY),
        standinEnv: { NORV_STANDIN_ALERTS_PER_HOUR: '0' },
      });
      const { session } = shell;
      const { find, press } = pageSteps(() => session);
      const bodyText = () => session.execute('return document.body.innerText || document.body.textContent;');
      await press('button[aria-label="Settings menu"]');
      await press('[role="menuitem"]', /^Help$/);
      await find('textarea[placeholder="Describe what happened…"]');
      await press('textarea[placeholder="Describe what happened…"]');
      await pressKeys(session, ...'The tail froze at night');
      const message = () => session.execute('return document.querySelector("[role=dialog] textarea")?.value ?? null;');
      await waitFor(async () => (await message()) === 'The tail froze at night', {
        what: 'the message in the help dialog',
        describe: message,
      });
      await press('[role="dialog"] button', /^Send feedback$/);
      const dialogText = () =>
        session.execute('return [...document.querySelectorAll("[role=dialog]")].map((d) => d.innerText).join("|");');
      await waitFor(async () => (await dialogText()).includes(FEEDBACK_NOT_CONFIGURED), {
        what: 'the dialog to say that feedback is not configured',
        timeoutMs: 30000,
        describe: async () => `${await dialogText()}; the listener received: ${received.join(', ')}`,
      });
      await find('[role="dialog"] button', /^Try again$/);
      assert.deepEqual(received, [], 'nothing reached the stand-in feedback port');
    } finally {
      await shell?.close();
      await new Promise((resolve) => listener.close(resolve));
      rmSync(profile.root, { recursive: true, force: true });
    }
  });
});
