import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { installShell, shellCalls, shellStoreFile, type StandInAnswer } from './support/shell-stand-in';
import { freeLoopbackPort, startStandInBridge, type StandInBridge } from './support/standin-bridge';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

// The gate, the sign-in screen, the fleet overview and the frame's live content,
// in Chromium against the stand-in Bridge, with the shell's objects stood in.

const SESSION = {
  access_token: 'token',
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: { id: 'u1', email: 'ops@example.org', email_verified: true, created_at: '2025-01-01T00:00:00Z' },
};
const SHELL_UNAVAILABLE = "The Norv shell's command bridge is unavailable in this runtime.";

let server: StaticServer;
let bridge: StandInBridge;
let browser: ChromiumSession;
const pages: Page[] = [];

beforeAll(async () => {
  [server, bridge, browser] = await Promise.all([
    startStaticServer(WEB_OUT),
    startStandInBridge({ NORV_STANDIN_ALERTS_PER_HOUR: '0' }),
    launchChromium(),
  ]);
});

afterEach(async () => {
  await bridge.clearFaults();
  for (const page of pages.splice(0)) await page.close();
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
  await server?.close();
});

const FIRST_VISIT_KEY = 'corvane:norv:first-visit-seen';

interface OpenOptions {
  /** Leaves the first-run welcome to show; other checks start as a returning user. */
  firstVisit?: boolean;
  storeFile?: Record<string, unknown>;
  storeNeverAnswers?: boolean;
  accountHost?: string;
}

async function open(
  path: string,
  answers?: Record<string, StandInAnswer>,
  { firstVisit = false, storeFile, storeNeverAnswers, accountHost }: OpenOptions = {},
): Promise<Page> {
  const page = await browser.context.newPage();
  pages.push(page);
  await page.addInitScript(
    ({ key, seen }) => {
      if (seen) window.localStorage.setItem(key, '1');
      else window.localStorage.removeItem(key);
    },
    { key: FIRST_VISIT_KEY, seen: !firstVisit },
  );
  if (answers) await installShell(page, { answers, storeFile, storeNeverAnswers, accountHost });
  await page.goto(server.origin + path);
  return page;
}

// The shell's session changes: it answers the new one and says so, as after a sign-out or sign-in.
async function reportSession(page: Page, session: typeof SESSION | null): Promise<void> {
  await page.evaluate((next) => {
    const target = window as unknown as {
      __NORV__: { core: { invoke: (cmd: string, args?: unknown) => Promise<unknown> } };
      __shellEmit: (e: string, p: unknown) => void;
      __sessionAnswer?: unknown;
    };
    if (!('__sessionAnswer' in target)) {
      const previous = target.__NORV__.core.invoke;
      target.__NORV__.core.invoke = (cmd, args) =>
        cmd === 'get_session' ? Promise.resolve(target.__sessionAnswer) : previous(cmd, args);
    }
    target.__sessionAnswer = next;
    target.__shellEmit('cloud-auth-changed', null);
  }, session);
}

function signedIn(apiBase: string, extra: Record<string, StandInAnswer> = {}): Record<string, StandInAnswer> {
  return {
    get_session: { value: SESSION },
    get_bridge_connection: { value: { mode: 'sidecar', apiBase } },
    retry_bridge: { value: null },
    append_diagnostics_log: { value: null },
    ...extra,
  };
}

// Probes run every five seconds and the hub negotiates first, so waits are generous.
const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });

const callsOf = async (page: Page, cmd: string) => (await shellCalls(page)).filter((c) => c.cmd === cmd);

describe('the gate', () => {
  it('shows the sign-in screen outside the shell, whose button reports the missing shell', async () => {
    const page = await open('/');
    await page.waitForSelector('body[data-ready="true"]');
    await page.getByText('Norv by Corvane Health').waitFor();
    const button = page.getByRole('button', { name: 'Sign in with Corvane' });
    await button.click();
    await poll(() => page.getByTestId('sign-in-screen').getByRole('alert').textContent()).toBe(
      SHELL_UNAVAILABLE,
    );
    expect(await button.isEnabled()).toBe(true);
  });

  it.each([
    ['outside the shell', undefined, undefined, 'account.corvane.health'],
    ['in a shell that names its account service', { get_session: { value: null } }, '127.0.0.1', '127.0.0.1'],
    ['in a shell that names none', { get_session: { value: null } }, '', 'account.corvane.health'],
  ])('names the account host in the sign-in note %s', async (_, answers, accountHost, shown) => {
    const page = await open('/sign-in', answers, { accountHost });
    await page.waitForSelector('body[data-ready="true"]');
    await poll(() => page.getByTestId('sign-in-screen').locator('code').textContent()).toBe(shown);
  });

  it('asks the shell to start the relay back to the home page', async () => {
    const page = await open('/', { get_session: { value: null }, start_relay: { value: null } });
    await page.getByRole('button', { name: 'Sign in with Corvane' }).click();
    await expect
      .poll(() => callsOf(page, 'start_relay'))
      .toEqual([{ cmd: 'start_relay', args: { redirectAfter: '/' } }]);
    expect(await page.getByTestId('sign-in-screen').getByRole('alert').count()).toBe(0);
  });

  it.each([
    ['/settings/monitoring', 'the page', 'Page not found'],
    ['/settingsx', 'the sign-in screen', 'Sign in with Corvane'],
    ['/sign-in', 'the sign-in screen', 'Sign in with Corvane'],
  ])('on %s shows %s to a signed-out user', async (path, _what, text) => {
    const page = await open(path, { get_session: { value: null } });
    await page.getByText(text).first().waitFor();
  });

  it('keeps showing the sign-in page to a signed-in user', async () => {
    const page = await open('/sign-in', signedIn(bridge.base));
    await page.getByRole('button', { name: 'Sign in with Corvane' }).waitFor();
    expect(await page.getByTestId('fleet-overview').count()).toBe(0);
  });

  it('lets the page through once the shell reports the sign-in', async () => {
    const page = await browser.context.newPage();
    pages.push(page);
    await installShell(page, { answers: signedIn(bridge.base, { get_session: { value: null } }) });
    await page.goto(server.origin + '/');
    await page.getByRole('button', { name: 'Sign in with Corvane' }).waitFor();
    // The shell now has a session; its event makes the page read it again.
    await page.evaluate((session) => {
      const target = window as unknown as {
        __NORV__: { core: { invoke: unknown } };
        __shellEmit: (e: string, p: unknown) => void;
      };
      const previous = target.__NORV__.core.invoke as (cmd: string, args?: unknown) => Promise<unknown>;
      target.__NORV__.core.invoke = (cmd: string, args?: unknown) =>
        cmd === 'get_session' ? Promise.resolve(session) : previous(cmd, args);
      target.__shellEmit('cloud-auth-changed', null);
    }, SESSION);
    await page.getByTestId('fleet-overview').waitFor();
  });

  it('shows a failed session read as a sign-in error with a retry that reads it again', async () => {
    const page = await open('/', signedIn(bridge.base, { get_session: { error: 'rate limit exceeded' } }));
    await page.getByText('Couldn’t read your sign-in').waitFor();
    expect(await page.getByTestId('bridge-offline').count()).toBe(0);
    expect(await page.getByText('rate limit exceeded').count()).toBe(1);
    const before = (await callsOf(page, 'get_session')).length;
    await page.getByRole('button', { name: 'Try again' }).click();
    await poll(async () => (await callsOf(page, 'get_session')).length).toBe(before + 1);
  });

  it('shows the offline screen for an unreachable Bridge and keeps it when a restart does not help', async () => {
    const closedPort = await freeLoopbackPort();
    const page = await open('/', signedIn(`http://127.0.0.1:${closedPort}`));
    const offline = page.getByTestId('bridge-offline');
    await offline.waitFor();
    expect(await offline.getByRole('heading').textContent()).toBe('Norv can’t reach the Bridge');
    expect(await offline.textContent()).toContain('http://localhost:5100');

    await page.getByRole('button', { name: 'Start Bridge' }).click();
    await poll(async () => (await callsOf(page, 'retry_bridge')).length).toBe(1);
    await expect
      .poll(() => page.getByTestId('bridge-link-status').getAttribute('data-status'))
      .toBe('offline');
    await offline.waitFor();

    await page.getByRole('button', { name: 'Copy diagnostics' }).click();
    await poll(async () => (await callsOf(page, 'append_diagnostics_log')).length).toBe(1);
    const [logged] = await callsOf(page, 'append_diagnostics_log');
    const report = JSON.parse((logged!.args as { text: string }).text) as Record<string, unknown>;
    expect(report).toMatchObject({
      app: 'norv',
      connectivity: 'offline',
      expectedBase: 'http://localhost:5100',
    });
  });

  it('shows the page with "Realtime offline" when the Bridge answers but the hub does not', async () => {
    await bridge.armFault({ kind: 'refuse', path: '/hubs/', times: 0 });
    const page = await open('/', signedIn(bridge.base));
    await page.getByTestId('fleet-overview').waitFor();
    await poll(() => page.getByTestId('bridge-link-status').textContent()).toBe('Realtime offline');
  });
});

describe('a store that never answers', () => {
  it('shows the frame and the overview with an error after the time limit', async () => {
    const page = await open('/', signedIn(bridge.base), { storeNeverAnswers: true });
    await page.getByTestId('fleet-overview').waitFor({ timeout: 30_000 });
    expect(
      await page.getByRole('status').filter({ hasText: 'Saved preferences did not load in time' }).count(),
    ).toBe(1);
    expect(await page.getByRole('button', { name: 'Refresh' }).count()).toBe(1);
  });
});

describe('the fleet overview', () => {
  it("shows the stand-in's interfaces as tiles, cards and a topology graph", async () => {
    const interfaces = (await (await fetch(`${bridge.base}/api/norv/interfaces`)).json()) as {
      data: { id: string; status: string }[];
    };
    const count = interfaces.data.length;
    const page = await open('/', signedIn(bridge.base));
    await poll(() => page.getByTestId('interface-card').count()).toBe(count);
    await page.waitForSelector('body[data-ready="true"]');
    const totalTile = page.locator('[data-slot="kpi-strip"] > *').first();
    expect(await totalTile.textContent()).toContain(`Total interfaces${count}`);
    // Four nodes and three edges for each interface.
    await poll(() => page.locator('.react-flow__node').count()).toBe(count * 4);
    expect(await page.locator('.react-flow__edge').count()).toBe(count * 3);
    expect(await page.locator('.react-flow__attribution').count()).toBe(0);
    await poll(() => page.getByTestId('connection-mode').textContent()).toBe('Session sidecar');
    await poll(() => page.getByTestId('bridge-link-status').getAttribute('data-status')).toBe('online');

    const down = interfaces.data.filter((item) => item.status === 'critical').length;
    if (down > 0) {
      expect(await page.getByTestId('fleet-down-banner').textContent()).toContain(
        `${down} interface${down === 1 ? '' : 's'} down.`,
      );
    }
  });

  it('counts an interface the Bridge lists twice once, in every figure of the overview', async () => {
    const interfaces = (await (await fetch(`${bridge.base}/api/norv/interfaces`)).json()) as {
      data: unknown[];
    };
    const count = interfaces.data.length;
    await bridge.armFault({
      kind: 'repeat-record',
      path: '/api/norv/interfaces',
      exact: true,
      method: 'GET',
      times: 0,
    });
    const repeated = (await (await fetch(`${bridge.base}/api/norv/interfaces`)).json()) as {
      data: unknown[];
    };
    expect(repeated.data).toHaveLength(count + 1);

    const page = await open('/', signedIn(bridge.base));
    await page.getByTestId('fleet-overview').waitFor();
    await poll(() => page.locator('.react-flow__node').count()).toBe(count * 4);
    expect(await page.getByTestId('interface-card').count()).toBe(count);
    const totalTile = page.locator('[data-slot="kpi-strip"] > *').first();
    expect(await totalTile.textContent()).toContain(`Total interfaces${count}`);
    expect(
      await page.getByRole('navigation', { name: 'Interface topology mini-map' }).getByRole('link').count(),
    ).toBe(Math.min(count, 12));
  });

  it('fits the graph into view with every node shown and every edge label drawn in its style', async () => {
    const interfaces = (await (await fetch(`${bridge.base}/api/norv/interfaces`)).json()) as {
      data: { transport?: string }[];
    };
    const count = interfaces.data.length;
    const page = await open('/', signedIn(bridge.base));
    // React Flow hides a node until it knows its size.
    await poll(() =>
      page
        .locator('.react-flow__node')
        .evaluateAll(
          (nodes) => nodes.filter((node) => getComputedStyle(node).visibility === 'visible').length,
        ),
    ).toBe(count * 4);
    const transform = await page
      .locator('.react-flow__viewport')
      .evaluate((viewport) => getComputedStyle(viewport).transform);
    expect(transform).not.toBe('none');
    expect(transform).not.toBe('matrix(1, 0, 0, 1, 0, 0)');
    // Every edge leaves its source node where that node, at its measured size, has the
    // handle: on the right side, or at the bottom for the monitor edge.
    const misplaced = await page.evaluate(() => {
      const boxes = new Map(
        [...document.querySelectorAll<HTMLElement>('.react-flow__node')].map((node) => {
          const [, x, y] = /translate\(([-\d.]+)px,\s*([-\d.]+)px\)/.exec(node.style.transform) ?? [];
          return [
            node.dataset.id ?? '',
            { x: Number(x), y: Number(y), w: node.offsetWidth, h: node.offsetHeight },
          ];
        }),
      );
      return [...document.querySelectorAll('.react-flow__edge')].flatMap((edge) => {
        const id = edge.getAttribute('data-id') ?? '';
        const sourceId = [...boxes.keys()].find((nodeId) => id.startsWith(`${nodeId}-`)) ?? '';
        const box = boxes.get(sourceId);
        const [, x, y] =
          /^M\s*([-\d.]+)[ ,]([-\d.]+)/.exec(edge.querySelector('path')?.getAttribute('d') ?? '') ?? [];
        if (!box) return [id];
        const toMonitor = id.startsWith(`${sourceId}-observer-`);
        const expected = toMonitor
          ? { x: box.x + box.w / 2, y: box.y + box.h + 3 }
          : { x: box.x + box.w + 3, y: box.y + box.h / 2 };
        return Math.abs(Number(x) - expected.x) <= 1 && Math.abs(Number(y) - expected.y) <= 1 ? [] : [id];
      });
    });
    expect(misplaced).toEqual([]);

    const labels = await page.locator('[data-slot="edge-label"]').evaluateAll((elements) =>
      elements.map((element) => {
        const style = getComputedStyle(element);
        const box = element.getBoundingClientRect();
        return {
          text: element.textContent,
          fontSize: style.fontSize,
          color: style.color,
          isDrawn: box.width > 0 && box.height > 0 && style.visibility === 'visible',
        };
      }),
    );
    const routes = interfaces.data
      .map((item) => item.transport?.replace(/ listener$/i, ''))
      .filter((route): route is string => Boolean(route));
    expect(labels.filter((label) => label.text === 'monitored by')).toHaveLength(count);
    expect(
      labels
        .filter((label) => label.text !== 'monitored by')
        .map((label) => label.text)
        .sort(),
    ).toEqual([...routes, ...routes].sort());
    expect(labels.every((label) => label.isDrawn)).toBe(true);
    expect(labels.find((label) => label.text === 'monitored by')).toMatchObject({
      fontSize: '10px',
      color: 'rgb(147, 181, 255)',
    });
    expect(labels.find((label) => label.text !== 'monitored by')).toMatchObject({
      fontSize: '11px',
      color: 'rgb(170, 183, 194)',
    });
  });

  it('filters the cards by tile and by search text, and explains an empty result', async () => {
    const page = await open('/', signedIn(bridge.base));
    await page.getByTestId('interface-card').first().waitFor();
    const all = await page.getByTestId('interface-card').count();
    const statuses = await page
      .getByTestId('interface-card')
      .evaluateAll((cards) => cards.map((card) => card.textContent ?? ''));
    const downCount = statuses.filter((text) => text.startsWith('Down')).length;

    const downTile = page.locator('[data-slot="kpi-strip"] button', { hasText: 'Down' });
    await downTile.click();
    if (downCount > 0) {
      await poll(() => page.getByTestId('interface-card').count()).toBe(downCount);
    } else {
      await page.getByText('No interfaces match this filter').waitFor();
    }
    await page.getByRole('button', { name: /Showing: Down · Clear filter/ }).waitFor();
    await downTile.click();
    await poll(() => page.getByTestId('interface-card').count()).toBe(all);

    const search = page.getByRole('searchbox', { name: 'Search interfaces' });
    await search.fill('healthy');
    const healthy = statuses.filter((text) => text.startsWith('Healthy')).length;
    await poll(() => page.getByTestId('interface-card').count()).toBe(healthy);
    await search.fill('no such interface');
    await page.getByText('No interfaces match this search').waitFor();
    await page.getByRole('button', { name: 'Clear search' }).click();
    await poll(() => page.getByTestId('interface-card').count()).toBe(all);
  });

  it('says why the list is empty when the Bridge cannot list the interfaces', async () => {
    await bridge.armFault({ kind: 'http-error', path: '/api/norv/interfaces', times: 0, status: 502 });
    const page = await open('/', signedIn(bridge.base));
    await page.getByText('Interfaces unavailable').waitFor();
    await bridge.clearFaults();
    await page.getByRole('button', { name: 'Retry' }).click();
    await page.getByTestId('interface-card').first().waitFor();
  });

  it('points at a proposed rule waiting over a day when the user comes back to the window', async () => {
    const page = await open('/', signedIn(bridge.base));
    await page.getByTestId('interface-card').first().waitFor();
    // Nothing is suggested at start; returning to the window is a boundary.
    expect(await page.getByText('Workflow debt').count()).toBe(0);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    const card = page.getByRole('region', { name: 'Workflow debt' });
    await card
      .getByText('1 proposed rule has waited over a day for review — open the review queue?')
      .waitFor();
    await card.getByRole('button', { name: 'Open review queue' }).click();
    await page.waitForURL(/\/review$/);
  });

  it('opens the alerts feed from a card', async () => {
    const page = await open('/', signedIn(bridge.base));
    await page.getByTestId('interface-card').first().press('Enter');
    await page.waitForURL(/\/alerts$/);
  });

  it('moves the flowing edges only while the graph can be seen and motion is welcome', async () => {
    const page = await open('/', signedIn(bridge.base));
    const topology = page.getByTestId('monitoring-topology');
    await page.locator('.react-flow__edge.animated').first().waitFor();
    await poll(() => topology.getAttribute('data-motion')).toBe('on');
    const offsets = () =>
      page
        .locator('.react-flow__edge.animated path')
        .evaluateAll((paths) => paths.map((path) => (path as SVGPathElement).style.strokeDashoffset));
    const first = await offsets();
    await poll(async () => (await offsets()).join()).not.toBe(first.join());

    // Scrolled out of view, the graph stands still; scrolled back, it moves again.
    await page.getByTestId('interface-card').last().scrollIntoViewIfNeeded();
    await page.locator('#main-content').evaluate((main) => main.scrollTo(0, main.scrollHeight));
    await poll(() => topology.getAttribute('data-motion')).toBe('off');
    const still = (await offsets()).join();
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect((await offsets()).join()).toBe(still);
    await page.locator('#main-content').evaluate((main) => main.scrollTo(0, 0));
    await poll(() => topology.getAttribute('data-motion')).toBe('on');

    await page.emulateMedia({ reducedMotion: 'reduce' });
    await poll(() => topology.getAttribute('data-motion')).toBe('off');
  });
});

describe('the frame', () => {
  it('raises the live alert tail badge for a hub alert while the dock is closed, and lists it', async () => {
    const page = await open('/', signedIn(bridge.base));
    await poll(() => page.getByTestId('bridge-link-status').getAttribute('data-status')).toBe('online');
    await bridge.control('POST', '/__control/alerts', {
      severity: 'critical',
      summary: 'PID-3 missing in ADT^A01',
    });
    await poll(() => page.getByTestId('dock-badge-live-alert-tail').textContent()).toBe('1');
    await page.getByRole('button', { name: 'Show bottom dock' }).click();
    await page.getByTestId('dock-tab-live-alert-tail').click();
    const row = page.getByTestId('live-alert-row').first();
    await row.waitFor();
    expect(await row.textContent()).toContain('CRITICAL');
    expect(await row.textContent()).toContain('PID-3 missing in ADT^A01');
  });

  it('toggles the command palette with Ctrl+K and runs the chosen command', async () => {
    const page = await open('/', signedIn(bridge.base));
    await page.getByTestId('interface-card').first().waitFor();
    await page.keyboard.press('Control+k');
    const search = page.getByPlaceholder('Type a Norv command…');
    await search.waitFor();
    await page.keyboard.press('Control+K');
    await search.waitFor({ state: 'detached' });
    await page.keyboard.press('Control+k');
    await search.fill('Remediation history');
    await page.keyboard.press('Enter');
    await page.waitForURL(/\/remediation$/);
    // The frame stays; only the page area changes.
    await page.getByRole('heading', { name: 'Remediation History' }).waitFor();
    expect(await page.getByTestId('status-bar').count()).toBe(1);
  });

  it('opens help from the title bar and the palette from the search field', async () => {
    const page = await open('/', signedIn(bridge.base));
    await page.getByTestId('interface-card').first().waitFor();
    await page.getByRole('searchbox', { name: 'Search', exact: true }).fill('alerts');
    await page.keyboard.press('Enter');
    await page.getByPlaceholder('Type a Norv command…').waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Settings menu' }).click();
    await page.getByRole('menuitem', { name: 'Help' }).click();
    await page.getByRole('dialog', { name: 'Help & feedback' }).waitFor();
  });

  it('restores the assistant pane from its stored state and stores each change', async () => {
    const page = await open('/', signedIn(bridge.base), {
      storeFile: { 'corvane:norv:copilot-open': JSON.stringify({ open: true }) },
    });
    await page.getByTestId('assistant-pane').waitFor();
    await page.getByRole('button', { name: 'Close assistant' }).click();
    await page.getByTestId('assistant-pane').waitFor({ state: 'hidden' });
    await poll(async () => (await shellStoreFile(page))['corvane:norv:copilot-open']).toBe(
      JSON.stringify({ open: false }),
    );
  });

  it('shows no assistant answer beside the sign-in screen, and keeps the history for the next sign-in', async () => {
    const answer = `Interface ADT-7 stopped at ${Date.now()}`;
    const now = new Date().toISOString();
    const thread = {
      id: 't-1-signout',
      title: 'Why did ADT-7 stop?',
      mode: 'ask',
      createdAt: now,
      updatedAt: now,
      archived: false,
      messages: [
        { id: 'm-1-q', role: 'user', content: 'Why did ADT-7 stop?', timestamp: now },
        { id: 'm-2-a', role: 'assistant', content: answer, timestamp: now },
      ],
    };
    const page = await browser.context.newPage();
    pages.push(page);
    await page.addInitScript((stored) => {
      window.localStorage.setItem('corvane:norv:first-visit-seen', '1');
      window.localStorage.setItem('corvane-norv-ai-threads', JSON.stringify({ [stored.id]: stored }));
      window.localStorage.setItem('corvane-norv-ai-active-thread', JSON.stringify(stored.id));
    }, thread);
    await installShell(page, {
      answers: signedIn(bridge.base),
      storeFile: { 'corvane:norv:copilot-open': JSON.stringify({ open: true }) },
    });
    await page.goto(server.origin + '/');
    const pane = page.getByTestId('assistant-pane');
    await pane.getByText(answer).waitFor();

    // The shell signs out and tells the page.
    await reportSession(page, null);
    await page.getByRole('button', { name: 'Sign in with Corvane' }).waitFor();
    await poll(() => pane.count()).toBe(0);
    expect(await page.getByRole('button', { name: /^(Show|Hide) right panel$/ }).count()).toBe(0);
    expect(await page.evaluate((text) => document.documentElement.outerHTML.includes(text), answer)).toBe(
      false,
    );

    // The history stays on the device: the next sign-in finds the pane and the answer again.
    await reportSession(page, SESSION);
    await pane.getByText(answer).waitFor();
  });

  it('greets a first visit with the welcome, and skipping it is remembered', async () => {
    const page = await open('/', signedIn(bridge.base), { firstVisit: true });
    const welcome = page.getByRole('dialog');
    // The welcome opens beside the frame and still wears the product's accent.
    expect(await welcome.getAttribute('data-product-accent')).toBe('cyan');
    await welcome.getByRole('button', { name: 'Skip for now' }).click();
    await welcome.waitFor({ state: 'detached' });
    await poll(async () => (await shellStoreFile(page))[FIRST_VISIT_KEY]).toBe('1');
    await page.getByTestId('interface-card').first().waitFor();
  });

  it('shows unknown paths as the not-found page inside the frame', async () => {
    const page = await open('/no-such-screen', signedIn(bridge.base));
    await page.getByRole('heading', { name: 'Page not found' }).waitFor();
    expect(await page.getByTestId('status-bar').count()).toBe(1);
    await page.getByRole('link', { name: 'Back to Home' }).click();
    await page.getByTestId('fleet-overview').waitFor();
  });
});
