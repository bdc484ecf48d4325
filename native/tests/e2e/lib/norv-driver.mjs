// Drives the real Norv executable through WebKitWebDriver (W3C WebDriver over HTTP).
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, chmodSync, readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { startAccountService } from '../../../../standins/account/server.mjs';

export const NORV_BIN = process.env.NORV_BIN;
export const REPO_ROOT = fileURLToPath(new URL('../../../../', import.meta.url));
export const SCREENS_DIR = join(REPO_ROOT, 'build/test-output/screens');
export const STANDIN_BRIDGE_BIN = join(REPO_ROOT, 'standins/bridge/bridge.mjs');

const run = promisify(execFile);

// The loopback TCP port a process listens on, or null while it listens on none. Read from
// /proc: the process's socket inodes matched against the kernel's table of listening sockets.
export function listeningPort(pid) {
  const inodes = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    let target;
    try {
      target = readlinkSync(`/proc/${pid}/fd/${fd}`);
    } catch {
      continue; // Closed while the folder was read.
    }
    const match = /^socket:\[(\d+)\]$/.exec(target);
    if (match) inodes.add(match[1]);
  }
  for (const line of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    // Field 3 is the state (0A: listening), field 9 the socket's inode.
    if (fields.length > 9 && fields[3] === '0A' && inodes.has(fields[9])) {
      return Number.parseInt(fields[1].split(':')[1], 16);
    }
  }
  return null;
}

// A private profile: its own HOME, XDG folders and runtime folder, so each test has its
// own single-instance socket, window state and logs.
export function makeProfile() {
  const root = mkdtempSync(join(tmpdir(), 'norv-e2e-'));
  const env = {
    ...process.env,
    HOME: join(root, 'home'),
    XDG_RUNTIME_DIR: join(root, 'run'),
    XDG_CONFIG_HOME: join(root, 'home/.config'),
    XDG_DATA_HOME: join(root, 'home/.local/share'),
    XDG_CACHE_HOME: join(root, 'home/.cache'),
  };
  for (const dir of [env.HOME, env.XDG_RUNTIME_DIR, env.XDG_CONFIG_HOME, env.XDG_DATA_HOME, env.XDG_CACHE_HOME]) {
    mkdirSync(dir, { recursive: true });
  }
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  return { root, env };
}

// `describe` may read what is on screen instead, for the message of a wait that timed out.
async function waitFor(check, { timeoutMs = 20000, intervalMs = 100, what = 'condition', describe } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await sleep(intervalMs);
  }
  let seen = '';
  if (describe) {
    try {
      seen = `; on screen: ${String(await describe()).slice(0, 500)}`;
    } catch {
      // The description is a courtesy; the time-out is the failure.
    }
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}${seen}`);
}
export { waitFor };

export class NorvSession {
  // `binary` starts another build of the executable, such as one unpacked from the package;
  // `args` go on its command line after the automation switch, as a desktop's launch would.
  static start(profile, { extraEnv = {}, binary = NORV_BIN, args = [] } = {}) {
    return NorvSession.#open(profile.env, extraEnv, [], {
      browserName: 'Norv',
      'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
    });
  }

  // A session on a window that runs already (see startInspectableNorv), through its
  // remote inspector.
  static attach(norv) {
    return NorvSession.#open(
      norv.profile.env,
      {},
      [`--target=127.0.0.1:${norv.inspectorPort}`],
      { browserName: 'Norv' },
      { attached: true },
    );
  }

  static async #open(env, extraEnv, driverArgs, capabilities, { attached = false } = {}) {
    // The driver binds a port the system picks, and the port is read back from the driver
    // itself: a port found free beforehand could be taken by another program (or another
    // test's driver, which would then be asked for this test's session) before it is bound.
    const driver = spawn('WebKitWebDriver', ['--port=0', ...driverArgs], {
      env: { ...env, ...extraEnv },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let driverErrors = '';
    driver.stderr.on('data', (chunk) => (driverErrors += chunk));
    const port = await waitFor(
      () => {
        if (driver.exitCode !== null || driver.signalCode !== null) {
          throw new Error(`WebKitWebDriver ended: ${driverErrors}`);
        }
        return listeningPort(driver.pid);
      },
      { what: 'WebKitWebDriver to listen' },
    );
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${base}/status`)).ok, { what: 'WebKitWebDriver' });
    const response = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
    });
    const body = await response.json();
    if (!response.ok) {
      driver.kill('SIGKILL');
      throw new Error(`cannot start a session: ${JSON.stringify(body)} ${driverErrors}`);
    }
    const session = new NorvSession(base, body.value.sessionId, driver, { attached });
    await session.waitForPage();
    return session;
  }

  constructor(base, id, driver, { attached = false } = {}) {
    this.base = base;
    this.id = id;
    this.driver = driver;
    // An attached session leaves the window to whoever started it: ending the session would
    // close the window, and with it the automated shell.
    this.attached = attached;
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Runs `body` (an async function body) in the page and returns its settled outcome.
  async evaluate(body, args = []) {
    return this.command('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
          .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      args,
    });
  }

  /** How many elements match a CSS selector. */
  count(selector) {
    return this.execute('return document.querySelectorAll(arguments[0]).length;', [selector]);
  }

  /** The text of the first element that matches, or null. */
  text(selector) {
    return this.execute('const el = document.querySelector(arguments[0]); return el ? el.textContent : null;', [
      selector,
    ]);
  }

  /** Clicks the first element that matches, as the page's own click would. */
  click(selector) {
    return this.execute('document.querySelector(arguments[0]).click(); return null;', [selector]);
  }

  invoke(name, args = {}) {
    return this.evaluate('return await window.__NORV__.core.invoke(args[0], args[1]);', [name, args]);
  }

  async waitForPage() {
    await waitFor(async () => (await this.execute('return document.readyState')) === 'complete', {
      what: 'the page to load',
    });
  }

  async close() {
    try {
      if (!this.attached) await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } finally {
      this.driver.kill('SIGTERM');
      await new Promise((resolve) => {
        if (this.driver.exitCode !== null) resolve();
        else this.driver.once('exit', resolve);
      });
    }
  }
}

// A loopback port that was free a moment ago.
function unusedPort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts the executable itself, with WebKit's remote inspector on a loopback port, for a
// test that outlives a WebDriver session: WebKitWebDriver ends its session when the page's
// web process ends, and NorvSession.attach then opens another on the same window.
export async function startInspectableNorv(profile, { extraEnv = {}, binary = NORV_BIN } = {}) {
  // WebKit's inspector takes no port 0; the port is checked to be Norv's once it listens.
  const inspectorPort = await unusedPort();
  const child = spawn(binary, ['--automation'], {
    env: { ...profile.env, ...extraEnv, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  const ended = new Promise((resolve) => child.once('exit', resolve));
  await waitFor(
    () => {
      if (child.exitCode !== null || child.signalCode !== null) throw new Error(`Norv ended: ${errors}`);
      return listeningPort(child.pid) === inspectorPort;
    },
    { what: `Norv's inspector on port ${inspectorPort}` },
  );
  return {
    profile,
    process: child,
    inspectorPort,
    stderr: () => errors,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      await ended;
    },
  };
}

// Runs the executable (`binary`, by default the one under test) directly, for example as a
// second launch, and resolves with its exit code.
export function runNorv(profile, args = [], { timeoutMs = 20000, binary = NORV_BIN } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { env: profile.env, stdio: 'ignore' });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the launch did not end'));
    }, timeoutMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal });
    });
  });
}

// Saves what the user sees, the whole X screen, as build/test-output/screens/<name>.png.
// WebKit's own page capture (WebDriver's screenshot) is not used: once the window paints
// without accelerated compositing, as it does without a GPU, that capture can wait forever.
export async function saveScreenshot(name, { settleMs = 0 } = {}) {
  mkdirSync(SCREENS_DIR, { recursive: true });
  // On a busy machine the window may still be painting the last change.
  if (settleMs > 0) await sleep(settleMs);
  await run('import', ['-window', 'root', join(SCREENS_DIR, `${name}.png`)], { env: process.env });
}

// Presses keys as the user would: each chord's modifiers held while its key goes down and up.
// A chord is one key or an array of keys (WebDriver key values, e.g. '\uE009' for Control).
export async function pressKeys(session, ...chords) {
  const actions = [];
  for (const chord of chords) {
    const keys = Array.isArray(chord) ? chord : [chord];
    for (const key of keys) actions.push({ type: 'keyDown', value: key });
    for (const key of [...keys].reverse()) actions.push({ type: 'keyUp', value: key });
  }
  await session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await session.command('DELETE', '/actions');
}

// A real click: the pointer moves to `at`, presses its main button and lets go. `at` is a point
// of the page's viewport ({ x, y }) or a WebDriver element reference, whose middle is clicked.
export async function pointerClick(session, at) {
  const move =
    ELEMENT_KEY in at
      ? { type: 'pointerMove', x: 0, y: 0, origin: at, duration: 0 }
      : { type: 'pointerMove', x: at.x, y: at.y, origin: 'viewport', duration: 0 };
  await session.command('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [move, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      },
    ],
  });
  await session.command('DELETE', '/actions');
}

// Signs the running instance in as a user does: the account service's relay link, opened by a
// second launch that hands it to the running instance and ends. Resolves with the link.
export async function signInThroughRelay(profile, account, { binary = NORV_BIN } = {}) {
  const start = await fetch(
    `${account.url}/auth/relay/start?scheme=corvane-norv&redirect=${encodeURIComponent('corvane-norv://auth/callback')}`,
    { redirect: 'manual' },
  );
  const link = start.headers.get('location');
  if (!link) throw new Error(`the account service gave no relay link (HTTP ${start.status})`);
  const launch = await runNorv(profile, [link], { binary });
  if (launch.code !== 0) throw new Error(`the launch with the relay link ended with ${JSON.stringify(launch)}`);
  return link;
}

// Starts Norv with the stand-in Bridge as its sidecar (`standinEnv` tunes it) and the stand-in
// account service (`user` signs in), and signs in as a user does once the first screen is up:
// a session left in the desktop's keyring by an earlier test is dropped first, the first-start
// welcome is skipped, and the signed-in fleet overview is waited for. `close()` ends the
// session, the account service and the sidecar, which outlives the shell unless quit from the tray.
// `accountPort` puts the account service on a fixed port (the one the build sends feedback to);
// `binary` starts another build of the executable, such as one unpacked from the package.
export async function startSignedInShell(profile, { standinEnv = {}, user, accountPort, binary = NORV_BIN } = {}) {
  const account = await startAccountService({ ...(user ? { user } : {}), ...(accountPort ? { port: accountPort } : {}) });
  let session;
  try {
    session = await NorvSession.start(profile, {
      extraEnv: { CORVANE_BRIDGE_BIN: STANDIN_BRIDGE_BIN, CORVANE_ACCOUNT_URL: account.url, ...standinEnv },
      binary,
    });
    await session.invoke('sign_out');
    await session.execute("localStorage.setItem('corvane:norv:first-visit-seen', '1'); return null;");
    // The page hears of a sign-in only once it listens for it, which it does before its first screen.
    await waitFor(async () => (await session.execute('return document.body.dataset.ready === "true"')) === true, {
      what: 'the first screen',
      timeoutMs: 40000,
    });
    await signInThroughRelay(profile, account, { binary });
    await waitFor(async () => (await session.count('[data-testid="fleet-overview"]')) === 1, {
      what: 'the signed-in fleet overview',
      timeoutMs: 40000,
      describe: () => session.execute('return document.body.innerText'),
    });
    await session.execute(
      `const skip = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Skip for now");
       skip?.click(); return null;`,
    );
  } catch (error) {
    await session?.close();
    await account.close();
    throw error;
  }
  const connection = await session.invoke('get_bridge_connection');
  const apiBase = connection.value.apiBase;
  const state = await (await fetch(`${apiBase}/__control/state`)).json();
  const bridgePid = state.data.processId;
  const close = async () => {
    await session.close();
    await account.close();
    try {
      process.kill(bridgePid, 'SIGTERM');
    } catch {
      // Already gone.
    }
  };
  return { session, account, apiBase, bridgePid, close };
}

// The WebDriver element reference's key in a find answer.
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

// Steps that find and press the page's controls as a user does, for a session that a test
// starts later (`currentSession` answers it once there): `find` marks the first element
// matching the selector whose text matches and answers its WebDriver reference, `press`
// clicks it as a real pointer event, and `clickInPage` clicks through the page's own handler.
// The frame re-renders as live data arrives, so a step whose element went stale is tried again.
// Marks are numbered across every set of steps, so that two sets working in one page never
// find each other's element under the same mark.
let marks = 0;
export function pageSteps(currentSession) {
  const bodyText = () =>
    currentSession().execute('return document.body.innerText || document.body.textContent;');
  async function find(selector, textPattern) {
    return waitFor(
      async () => {
        marks += 1;
        const marked = await currentSession().execute(
          `const [selector, source, flags, mark] = arguments;
           const pattern = source === null ? null : new RegExp(source, flags);
           const element = [...document.querySelectorAll(selector)]
             .find((candidate) => !pattern || pattern.test(candidate.textContent.trim()));
           if (!element) return false;
           element.setAttribute('data-e2e-mark', mark);
           element.scrollIntoView({ block: 'center' });
           return true;`,
          [selector, textPattern?.source ?? null, textPattern?.flags ?? "", String(marks)],
        );
        if (!marked) return null;
        const element = await currentSession().command("POST", "/element", {
          using: "css selector",
          value: `[data-e2e-mark="${marks}"]`,
        });
        return element[ELEMENT_KEY];
      },
      { what: `${selector} ${textPattern ?? ""}`, timeoutMs: 30000, describe: bodyText },
    );
  }
  const press = (selector, textPattern) =>
    waitFor(
      async () => {
        await currentSession().command("POST", `/element/${await find(selector, textPattern)}/click`, {});
        return true;
      },
      { what: `a click on ${selector} ${textPattern ?? ""}`, timeoutMs: 30000 },
    );
  // A click the page's own handler takes, for controls inside a scrolled table that the
  // driver reports as not interactable.
  const clickInPage = (selector, textPattern) =>
    waitFor(
      () =>
        currentSession().execute(
          `const [selector, source] = arguments;
           const element = [...document.querySelectorAll(selector)]
             .find((candidate) => new RegExp(source).test(candidate.textContent.trim()));
           if (!element) return false;
           element.click();
           return true;`,
          [selector, textPattern.source],
        ),
      { what: `a click on ${selector} ${textPattern}`, timeoutMs: 30000, describe: bodyText },
    );
  return { find, press, clickInPage, bodyText };
}

// Raises one critical alert through the stand-in Bridge's control endpoint, opens the dock's
// live tail and waits for the hub to bring the alert there.
export async function raiseAlertInTail(session, apiBase, summary) {
  const raised = await fetch(`${apiBase}/__control/alerts`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ severity: "critical", summary }),
  });
  if (raised.status !== 201) throw new Error(`the stand-in Bridge refused the alert: HTTP ${raised.status}`);
  const { press } = pageSteps(() => session);
  if ((await session.count('button[aria-label="Show bottom dock"]')) === 1)
    await press('button[aria-label="Show bottom dock"]');
  await press('[data-testid="dock-tab-live-alert-tail"]');
  await waitFor(
    () =>
      session.execute(
        "return document.querySelector('[data-testid=\"live-alert-tail\"]')?.textContent.includes(arguments[0]) ?? false;",
        [summary],
      ),
    {
      what: `the alert "${summary}" in the live tail`,
      timeoutMs: 30000,
      describe: () => session.execute("return document.body.innerText || document.body.textContent;"),
    },
  );
}
