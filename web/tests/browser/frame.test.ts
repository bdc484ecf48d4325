import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { installShell, shellCalls } from './support/shell-stand-in';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

const AXE_PATH = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;

beforeAll(async () => {
  server = await startStaticServer(WEB_OUT);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

afterEach(async () => {
  await page?.close();
});

async function openFrame(
  query = '',
  size = { width: 1280, height: 800 },
  storage: Record<string, string> = {},
) {
  page = await browser.context.newPage();
  await page.setViewportSize(size);
  await page.addInitScript((entries) => {
    window.localStorage.clear();
    for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value);
  }, storage);
  await page.goto(`${server.origin}/frame-kit${query}`);
  await page.locator('[data-layout]').waitFor();
}

const focusedLabel = () =>
  page.evaluate(() => {
    const active = document.activeElement;
    return active?.getAttribute('aria-label') ?? active?.textContent?.trim() ?? '';
  });
const palette = () => page.getByRole('dialog', { name: 'Command palette' });
const highlighted = () => palette().locator('[role="option"][aria-selected="true"]').textContent();
const picked = () => page.getByTestId('picked').textContent();

describe('command palette', () => {
  it('opens with Ctrl+K, moves with the arrows around both ends and runs the entry with Enter', async () => {
    await openFrame();
    await page.keyboard.press('Control+k');
    await expect.poll(focusedLabel).toBe('Command');
    expect(await highlighted()).toContain('Fleet overview');
    await page.keyboard.press('ArrowUp');
    expect(await highlighted()).toContain('Pharmacy orders');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await highlighted()).toContain('Alerts');
    await page.keyboard.press('Enter');
    await palette().waitFor({ state: 'detached' });
    await expect.poll(picked).toBe('/alerts');
  });

  it('filters by prefix, clears the prefix on the first Escape and closes on the second, returning focus', async () => {
    await openFrame();
    const opener = page.getByRole('button', { name: 'Open palette' });
    await opener.click();
    await page.keyboard.type('@rxe');
    expect(await palette().getByTestId('palette-mode-chip').textContent()).toBe('Symbols');
    expect(await palette().getByRole('option').allTextContents()).toEqual(['RXE-2 drug code missingAlert']);
    await page.keyboard.press('Escape');
    expect(await palette().getByRole('combobox').inputValue()).toBe('');
    await page.keyboard.press('Escape');
    await palette().waitFor({ state: 'detached' });
    expect(await focusedLabel()).toBe('Open palette');
  });

  it('ranks a picked entry first the next time and shows the legend for "?"', async () => {
    await openFrame();
    await page.keyboard.press('Control+k');
    await expect.poll(focusedLabel).toBe('Command');
    await page.keyboard.type('@');
    expect(await palette().getByRole('option').allTextContents()).toEqual([
      'RXE-2 drug code missingAlert',
      'Pharmacy ordersSource',
    ]);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect.poll(picked).toBe('/sources');
    const stored = await page.evaluate(() =>
      JSON.parse(localStorage.getItem('corvane:norv:palette:frecency') ?? '{}'),
    );
    expect(stored['source:pharmacy'].count).toBe(1);

    await page.getByRole('button', { name: 'Open palette' }).click();
    await expect.poll(focusedLabel).toBe('Command');
    await page.keyboard.type('@');
    expect(await palette().getByRole('option').first().textContent()).toBe('Pharmacy ordersSource');
    await page.keyboard.press('Escape');
    await page.keyboard.type('?');
    await palette().getByText('Prefix legend').waitFor();
    expect(await palette().getByRole('option').count()).toBe(0);
  });
});

describe('keyboard cheatsheet', () => {
  it('lists the bound chords, filters, and keeps out while another dialog is open', async () => {
    await openFrame();
    await page.keyboard.press('Control+k');
    await palette().waitFor();
    await page.keyboard.press('Control+/');
    expect(await page.getByRole('dialog', { name: 'Keyboard shortcuts' }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await palette().waitFor({ state: 'detached' });

    await page.keyboard.press('Control+/');
    const sheet = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    await sheet.waitFor();
    expect(
      await sheet.getByRole('region', { name: 'This surface' }).getByRole('listitem').allTextContents(),
    ).toEqual(['Acknowledge all visible alertsCtrl Shift A', 'Toggle source list densityCtrl Shift D']);
    await page.keyboard.type('dock');
    expect(await sheet.getByRole('listitem').allTextContents()).toEqual(['Toggle bottom dockCtrl J']);
    await page.keyboard.press('Escape');
    expect(await sheet.getByRole('textbox').inputValue()).toBe('');
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
  });

  it('shows for each frame toggle the chord that actually toggles it', async () => {
    await openFrame();
    const toggles: [label: string, keyShortcuts: string][] = [
      ['Toggle left pane', 'Control+B'],
      ['Toggle bottom dock', 'Control+J'],
      ['Toggle right pane', 'Control+Alt+B'],
    ];
    for (const [label, keyShortcuts] of toggles) {
      await page.keyboard.press('Control+/');
      const row = page
        .getByRole('dialog', { name: 'Keyboard shortcuts' })
        .getByRole('listitem')
        .filter({ hasText: label });
      const shown = (await row.locator('kbd').textContent()) ?? '';
      await page.keyboard.press('Escape');
      await page.getByRole('dialog').waitFor({ state: 'detached' });
      const toggle = page.locator(`header button[aria-keyshortcuts="${keyShortcuts}"]`);
      const before = await toggle.getAttribute('aria-pressed');
      await page.keyboard.press(
        shown
          .split(' ')
          .map((part) => (part === 'Ctrl' ? 'Control' : part))
          .join('+'),
      );
      await expect.poll(() => toggle.getAttribute('aria-pressed')).not.toBe(before);
    }
    expect(await page.evaluate(() => localStorage.getItem('corvane:norv-activity-bar-expanded'))).toBe(
      'true',
    );
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('norv:bottom-dock') ?? '{}').open)).toBe(
      true,
    );
  });
});

describe('frame layout', () => {
  it('marks the title bar as the drag region and lays out the wide workspace', async () => {
    await openFrame();
    const root = page.locator('[data-layout]');
    expect(await root.getAttribute('data-layout')).toBe('workspace');
    expect(await root.getAttribute('data-product-accent')).toBe('cyan');
    expect(await page.locator('header[data-norv-drag-region]').count()).toBe(1);
    expect(await page.getByRole('navigation', { name: 'Activity bar' }).boundingBox()).toMatchObject({
      width: 56,
    });
    await page.getByRole('button', { name: 'Alerts' }).hover();
    const tooltip = page.locator('[data-slot="tooltip"]');
    await tooltip.filter({ hasText: 'Alerts' }).waitFor();
    expect(await tooltip.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe(
      'rgb(59, 130, 246)',
    );
    await page.getByRole('button', { name: 'Show activity bar' }).click();
    await expect
      .poll(async () => (await page.getByRole('navigation', { name: 'Activity bar' }).boundingBox())?.width)
      .toBe(200);
  });

  it('below 768 pixels turns the activity bar into a modal overlay that traps and returns focus', async () => {
    await openFrame('', { width: 700, height: 700 });
    expect(await page.locator('[data-layout]').getAttribute('data-layout')).toBe('compact');
    expect(await page.getByRole('navigation', { name: 'Activity bar' }).count()).toBe(0);
    await page.keyboard.press('Control+b');
    const overlay = page.getByRole('dialog', { name: 'Activity bar' });
    await overlay.waitFor();
    expect(await overlay.getAttribute('aria-modal')).toBe('true');
    await expect.poll(focusedLabel).toBe('Sources');
    for (let index = 0; index < 5; index += 1) await page.keyboard.press('Tab');
    expect(await focusedLabel()).toBe('Sources');
    await page.keyboard.press('Shift+Tab');
    expect(await focusedLabel()).toBe('Query');
    await page.keyboard.press('Escape');
    await overlay.waitFor({ state: 'detached' });
    expect(await focusedLabel()).toBe('Show activity bar');
    await page.getByRole('button', { name: 'Show activity bar' }).click();
    await overlay.getByRole('button', { name: 'Alerts' }).click();
    await overlay.waitFor({ state: 'detached' });
    expect(await picked()).toBe('/alerts');
  });

  it('opens the overlay when a window with the bar kept expanded turns narrow', async () => {
    await openFrame('', { width: 1280, height: 800 }, { 'corvane:norv-activity-bar-expanded': 'true' });
    expect(await page.getByRole('navigation', { name: 'Activity bar' }).boundingBox()).toMatchObject({
      width: 200,
    });
    await page.setViewportSize({ width: 740, height: 800 });
    await page.getByRole('dialog', { name: 'Activity bar' }).waitFor();
  });

  it('shows the right pane as a dialog in a narrow window and closes it from the scrim', async () => {
    await openFrame('', { width: 700, height: 700 });
    await page.getByRole('button', { name: 'Show right panel' }).click();
    const pane = page.getByRole('dialog', { name: 'Brisa assistant' });
    await pane.waitFor();
    expect((await pane.boundingBox())?.width).toBeLessThanOrEqual(448);
    await page.getByTestId('right-overlay-scrim').click({ position: { x: 10, y: 300 } });
    await pane.waitFor({ state: 'detached' });
    expect(await focusedLabel()).toBe('Show right panel');
  });

  it('hides the breadcrumb, the omnibox and the menus at 480 pixels and below', async () => {
    await openFrame('', { width: 481, height: 700 });
    expect(await page.getByRole('search').isVisible()).toBe(true);
    await page.setViewportSize({ width: 480, height: 700 });
    for (const hidden of [
      page.getByRole('search'),
      page.getByRole('navigation', { name: 'Breadcrumb' }),
      page.getByRole('button', { name: 'Settings menu' }),
    ]) {
      expect(await hidden.isVisible()).toBe(false);
    }
    expect(await page.getByRole('button', { name: 'Show activity bar' }).isVisible()).toBe(true);
  });

  it('closes the dock and stores it when its pane is dragged below its minimum', async () => {
    await openFrame();
    await page.keyboard.press('Control+j');
    const tabs = page.getByRole('tablist', { name: 'Bottom dock tabs' });
    await tabs.waitFor();
    const strip = (await tabs.boundingBox())!;
    // The sash lies on the dock's top edge, just above its tab strip.
    await page.mouse.move(strip.x + 200, strip.y - 1);
    await page.mouse.down();
    await page.mouse.move(strip.x + 200, strip.y + 120, { steps: 6 });
    await page.mouse.move(strip.x + 200, 790, { steps: 6 });
    await page.mouse.up();
    await page.getByRole('button', { name: 'Show bottom dock' }).waitFor();
    expect(await page.evaluate(() => JSON.parse(localStorage.getItem('norv:bottom-dock') ?? '{}').open)).toBe(
      false,
    );
  });

  it.each([
    { clipboard: 'takes', refuses: false, says: 'Copied CLI command', not: 'could not be copied' },
    {
      clipboard: 'refuses',
      refuses: true,
      says: 'The CLI command could not be copied: Write permission denied.',
      not: 'Copied CLI command',
    },
  ])(
    'says what became of the CLI mirror its chord copies when the clipboard $clipboard it',
    async (outcome) => {
      page = await browser.context.newPage();
      await page.addInitScript((isRefused) => {
        Object.defineProperty(navigator, 'clipboard', {
          configurable: true,
          value: {
            writeText: async () => {
              if (isRefused) throw new DOMException('Write permission denied.', 'NotAllowedError');
            },
          },
        });
      }, outcome.refuses);
      await page.goto(`${server.origin}/frame-kit`);
      await page.locator('[data-layout]').waitFor();
      await page.keyboard.press('Control+Shift+C');
      const notice = page.locator('[data-slot="toast-region"]');
      await notice.getByText(outcome.says, { exact: true }).waitFor();
      expect(await notice.textContent()).toContain('corvane --help');
      expect(await notice.textContent()).not.toContain(outcome.not);
    },
  );

  it('opens the settings with Ctrl+comma except from a text field, where chords still act', async () => {
    await openFrame();
    await page.getByRole('searchbox', { name: 'Search' }).focus();
    await page.keyboard.press('Control+,');
    await page.keyboard.press('Control+b');
    await page.getByRole('button', { name: 'Hide activity bar' }).waitFor();
    expect(await picked()).toBe('');
    await page.getByRole('heading', { name: 'Frame kit' }).click();
    await page.keyboard.press('Control+,');
    await expect.poll(picked).toBe('/settings');
  });

  it('has no serious or critical accessibility violation with its panes, dock and palette open', async () => {
    await openFrame();
    await page.keyboard.press('Control+j');
    await page.keyboard.press('Control+Alt+b');
    await page.getByText('Assistant').waitFor();
    expect(await seriousViolations()).toEqual([]);
    await page.keyboard.press('Control+k');
    await expect.poll(focusedLabel).toBe('Command');
    await palette().waitFor();
    expect(await seriousViolations()).toEqual([]);
  });
});

async function seriousViolations(): Promise<string[]> {
  await page.addScriptTag({ path: AXE_PATH });
  const results = await page.evaluate(async () => {
    const axe = (
      window as unknown as {
        axe: {
          run: (ctx: Element) => Promise<{
            violations: { id: string; impact: string | null; nodes: { target: unknown[] }[] }[];
          }>;
        };
      }
    ).axe;
    return axe.run(document.documentElement);
  });
  return results.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map(
      (violation) =>
        `${violation.id}: ${violation.nodes.map((node) => JSON.stringify(node.target)).join(', ')}`,
    );
}

interface FeedbackStandIn {
  origin: string;
  received: { headers: IncomingMessage['headers']; body: Record<string, unknown>; path: string }[];
  status: number;
  close(): Promise<void>;
}

// Answers the hosted feedback function on loopback, with permissive CORS as a hosted function would.
async function startFeedbackStandIn(): Promise<FeedbackStandIn> {
  const standIn = { received: [], status: 200 } as unknown as FeedbackStandIn;
  const http: Server = createServer((request, response) => {
    response.setHeader('Access-Control-Allow-Origin', '*');
    response.setHeader('Access-Control-Allow-Headers', 'content-type, apikey, authorization');
    if (request.method === 'OPTIONS') {
      response.writeHead(204).end();
      return;
    }
    let text = '';
    request.on('data', (chunk) => (text += chunk));
    request.on('end', () => {
      standIn.received.push({ headers: request.headers, body: JSON.parse(text), path: request.url ?? '' });
      response.writeHead(standIn.status, { 'Content-Type': 'application/json' });
      response.end(
        JSON.stringify(standIn.status === 200 ? { issueUrl: 'https://issues.example/norv/17' } : {}),
      );
    });
  });
  await new Promise<void>((resolve) => http.listen(0, '127.0.0.1', resolve));
  standIn.origin = `http://127.0.0.1:${(http.address() as AddressInfo).port}`;
  standIn.close = () => new Promise<void>((resolve) => http.close(() => resolve()));
  return standIn;
}

describe('help and feedback in the shell', () => {
  it('sends the report to the feedback function and opens the issue only through the shell', async () => {
    const standIn = await startFeedbackStandIn();
    try {
      page = await browser.context.newPage();
      await installShell(page, { answers: { open_external_url: { value: null } } });
      await page.goto(`${server.origin}/frame-kit?feedback=${encodeURIComponent(standIn.origin + '/')}`);
      await page.locator('[data-layout]').waitFor();

      await page.getByRole('button', { name: 'Settings menu' }).click();
      await page.getByRole('menuitem', { name: 'Help' }).click();
      const dialog = page.getByRole('dialog', { name: 'Help & feedback' });
      await dialog.getByText('0.2.0-beta.1').waitFor();
      expect(await dialog.getByText('linux', { exact: true }).count()).toBe(1);
      await dialog
        .getByPlaceholder('Describe what happened…')
        .fill('The dock forgot its tab after a restart');

      standIn.status = 429;
      await dialog.getByRole('button', { name: 'Send feedback' }).click();
      await dialog
        .getByRole('alert')
        .filter({ hasText: 'Too many submissions. Please try again later.' })
        .waitFor();
      standIn.status = 200;
      await dialog.getByRole('button', { name: 'Try again' }).click();
      const thanks = page.getByRole('dialog', { name: 'Thanks — we got it' });
      await thanks.waitFor();

      const last = standIn.received.at(-1)!;
      expect(last.path).toBe('/functions/v1/issue-forward');
      expect(last.body).toMatchObject({
        category: 'bug',
        message: 'The dock forgot its tab after a restart',
        app: 'Norv',
        appVersion: '0.2.0-beta.1',
        route: '/frame-kit',
        diagnostics: { includeScreenshot: false, includeLogs: false },
      });
      expect(last.body).not.toHaveProperty('email');
      expect(last.body.installId).toMatch(
        /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
      );

      const pagesBefore = browser.context.pages().length;
      await thanks.getByRole('link', { name: 'View your issue' }).click();
      await expect
        .poll(async () => (await shellCalls(page)).filter((call) => call.cmd === 'open_external_url'))
        .toEqual([{ cmd: 'open_external_url', args: { url: 'https://issues.example/norv/17' } }]);
      expect(browser.context.pages().length).toBe(pagesBefore);
    } finally {
      await standIn.close();
    }
  });

  it('drives the window through the shell window API from the title bar buttons', async () => {
    page = await browser.context.newPage();
    await installShell(page, { answers: {} });
    await page.addInitScript(() => {
      const api = (
        window as unknown as { __NORV__: { window: { getCurrentWindow: () => Record<string, unknown> } } }
      ).__NORV__;
      const calls: string[] = [];
      (window as unknown as { __windowCalls: string[] }).__windowCalls = calls;
      const record = (name: string) => async () => void calls.push(name);
      api.window.getCurrentWindow = () => ({
        minimize: record('minimize'),
        toggleMaximize: record('toggleMaximize'),
        close: record('close'),
      });
    });
    await page.goto(`${server.origin}/frame-kit`);
    await page.locator('[data-layout]').waitFor();
    for (const name of ['Minimize', 'Maximize', 'Close'])
      await page.getByRole('button', { name, exact: true }).click();
    expect(
      await page.evaluate(() => (window as unknown as { __windowCalls: string[] }).__windowCalls),
    ).toEqual(['minimize', 'toggleMaximize', 'close']);
  });
});

describe('first-run onboarding', () => {
  it('waits on the Bridge step while connecting, then hands over with sample data', async () => {
    await openFrame('?onboarding=1&bridge=connecting');
    const welcome = page.getByRole('dialog', { name: 'Welcome to Norv' });
    await welcome.waitFor();
    await expect.poll(focusedLabel).toBe('Review a finding');
    await page.keyboard.press('Control+k');
    expect(await palette().count()).toBe(0);
    await welcome.getByRole('button', { name: 'Review a finding' }).click();
    await page
      .getByRole('dialog', { name: 'Connect Norv to the Bridge' })
      .getByRole('button', { name: 'Continue without the Bridge' })
      .click();
    await expect.poll(picked).toBe('tour');
    expect(await page.evaluate(() => localStorage.getItem('corvane:norv:first-visit-seen'))).toBe('1');
  });
});
