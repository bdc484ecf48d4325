import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { installShell, type StandInAnswer } from './support/shell-stand-in';
import { startStandInBridge, type StandInBridge } from './support/standin-bridge';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

// The monitoring screens in Chromium against the stand-in Bridge: charts drawn by
// recharts (which draws nothing in jsdom), and the faults a screen must survive.

const SESSION = {
  access_token: 'token',
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: { id: 'u1', email: 'ops@example.org', email_verified: true, created_at: '2025-01-01T00:00:00Z' },
};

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

async function open(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  pages.push(page);
  await page.addInitScript(() => window.localStorage.setItem('corvane:norv:first-visit-seen', '1'));
  const answers: Record<string, StandInAnswer> = {
    get_session: { value: SESSION },
    get_bridge_connection: { value: { mode: 'sidecar', apiBase: bridge.base } },
    retry_bridge: { value: null },
    append_diagnostics_log: { value: null },
  };
  await installShell(page, { answers });
  await page.goto(server.origin + path);
  return page;
}

/** The number of vertices of the first line the chart drew. */
async function lineVertices(page: Page, selector: string): Promise<number> {
  const path = page.locator(`${selector} .recharts-line-curve`).first();
  await path.waitFor({ timeout: 20_000 });
  const d = (await path.getAttribute('d')) ?? '';
  return (d.match(/[LC]/g) ?? []).length + 1;
}

describe('charts', () => {
  it('draws the metrics chart with its brush, and the fleet dashboard', async () => {
    const page = await open('/metrics');
    expect(await lineVertices(page, '[data-slot="dual-axis-chart"]')).toBeGreaterThan(2);
    expect(await page.locator('.recharts-brush').count()).toBe(1);
    await page.goto(server.origin + '/analytics/fleet');
    await page.getByText('Top Failing Interfaces').waitFor({ timeout: 20_000 });
    expect(await page.locator('[data-slot="metrics-chart"] .recharts-line-curve').count()).toBe(2);
  });

  it('draws the builder largest query, about two points a pixel at most', async () => {
    const page = await open('/query');
    await page.getByRole('group', { name: 'Time Range' }).getByRole('button', { name: '7d' }).click();
    await page.getByRole('group', { name: 'Granularity' }).getByRole('button', { name: '1m' }).click();
    await page.getByRole('button', { name: 'Run Query' }).click();
    await page.getByText(/^10,08[01] data points$/).waitFor({ timeout: 30_000 });
    const width = await page.locator('[data-slot="metrics-chart"]').evaluate((el) => el.clientWidth);
    const vertices = await lineVertices(page, '[data-slot="metrics-chart"]');
    expect(vertices).toBeGreaterThan(width / 4);
    expect(vertices).toBeLessThanOrEqual(width * 2);
  });
});

describe('large answers', () => {
  const OFF = { interfaces: 0, seriesPoints: 0, queryPoints: 0, pointMembers: 2 };
  afterEach(async () => void (await bridge.control('POST', '/__control/volume', OFF)));

  it.each([
    [
      'a query answer of 20,000 points with 48 members each',
      { queryPoints: 20_000, pointMembers: 48 },
      '/query',
      '20,000',
      '[data-slot="metrics-chart"]',
    ],
    [
      'a metrics series of 50,000 points',
      { seriesPoints: 50_000 },
      '/metrics',
      '50,000',
      '[data-slot="dual-axis-chart"]',
    ],
  ])('draws %s thinned, and says how many points it shows', async (_, volume, path, total, chart) => {
    await bridge.control('POST', '/__control/volume', { ...OFF, ...volume });
    const page = await open(path);
    if (path === '/query') {
      await page.getByRole('button', { name: 'Run Query' }).click();
      await page.getByText(`${total} data points`, { exact: true }).waitFor({ timeout: 30_000 });
    }
    const vertices = await lineVertices(page, chart);
    const note = page.getByText(new RegExp(`^Showing [\\d,]+ of ${total} points$`));
    await note.waitFor({ timeout: 30_000 });
    const shown = Number((await note.textContent())!.match(/Showing ([\d,]+)/)![1]!.replaceAll(',', ''));
    expect(shown).toBeGreaterThan(100);
    expect(shown).toBeLessThan(5_000);
    expect(vertices).toBeLessThanOrEqual(shown);
  });

  it('finds an interface among 10,000 in the query builder by typing', async () => {
    await bridge.control('POST', '/__control/volume', { ...OFF, interfaces: 10_000 });
    const page = await open('/query');
    await page.getByRole('combobox', { name: 'Interface' }).click();
    await page.getByText(/more interfaces — type to narrow$/).waitFor({ timeout: 30_000 });
    await page.getByRole('searchbox', { name: 'Filter interfaces' }).fill('Volume interface 07341');
    await page.getByRole('option', { name: 'Volume interface 07341', exact: true }).click();
    await expect
      .poll(() => page.getByRole('combobox', { name: 'Interface' }).textContent())
      .toContain('Volume interface 07341');
  });
});

describe('detail routes', () => {
  it('opens the partner whose id is the placeholder, through its escaped address', async () => {
    const asked: string[] = [];
    const record = (request: { url(): string }) => asked.push(request.url());
    browser.context.on('request', record);
    try {
      const page = await open('/partners/%5F');
      await page.waitForFunction(() => document.querySelector('h1') !== null, undefined, { timeout: 20_000 });
      await expect
        .poll(() => asked.some((url) => url.includes('/api/norv/partners/_/metrics')), { timeout: 20_000 })
        .toBe(true);
      expect(await page.getByText('No partner is named in the address.').count()).toBe(0);
    } finally {
      browser.context.off('request', record);
    }
  });
});

describe('faults', () => {
  it('shows a malformed sources answer and an HTTP error as error states', async () => {
    await bridge.armFault({ kind: 'malformed-json', path: '/api/norv/sources', method: 'GET', times: 1 });
    const page = await open('/sources');
    await page.getByText('Source registry unavailable').waitFor({ timeout: 20_000 });
    expect(await page.getByText(/unexpected response/).count()).toBeGreaterThan(0);

    await bridge.armFault({ kind: 'http-error', path: '/api/norv/commissions/drift', status: 503, times: 1 });
    await page.goto(server.origin + '/drift');
    await page.getByText('Drift sweeps unavailable').waitFor({ timeout: 20_000 });
    await page.getByRole('button', { name: 'Retry' }).click();
    await page.getByText('Commissioned drift').first().waitFor();
    await page.locator('[data-slot="card"] h2').first().waitFor({ timeout: 20_000 });
  });

  it('saves the export as the Bridge sent it, and nothing when the download is cut', async () => {
    const page = await open('/query');
    // Keep the bytes the page received, to compare with the file saved.
    await page.evaluate(() => {
      const original = window.fetch;
      window.fetch = async (...args) => {
        const response = await original(...args);
        if (String(args[0]).includes('/analytics/export/csv')) {
          // A cut body fails here too; the page's own read must see that, not this copy.
          response
            .clone()
            .arrayBuffer()
            .then(
              (buffer) =>
                ((window as unknown as { exported: number[] }).exported = [...new Uint8Array(buffer)]),
              () => undefined,
            );
        }
        return response;
      };
    });
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export CSV' }).click();
    const saved = await download;
    expect(saved.suggestedFilename()).toBe('norv-analytics-messages_total-24h.csv');
    const bytes = await readFile((await saved.path())!);
    await page.waitForFunction(() => (window as unknown as { exported?: number[] }).exported !== undefined);
    const received = await page.evaluate(() => (window as unknown as { exported: number[] }).exported);
    expect(bytes.length).toBeGreaterThan(40);
    expect([...bytes]).toEqual(received);

    await bridge.armFault({ kind: 'cut-stream', path: '/api/norv/analytics/export/csv', times: 1 });
    let downloads = 0;
    page.on('download', () => (downloads += 1));
    await page.getByRole('button', { name: 'Export CSV' }).click();
    await page.getByText('The download did not complete, so nothing was saved.').waitFor({ timeout: 20_000 });
    expect(downloads).toBe(0);
  });

  it('keeps a quick 7d dashboard when the slow 24h answer arrives after it', async () => {
    await bridge.armFault({
      kind: 'latency',
      path: '/api/norv/analytics/dashboards/fleet',
      latencyMs: 3_000,
      times: 1,
    });
    // The stand-in logs a request once it has answered it.
    const fleetAnswers = () =>
      bridge
        .output()
        .split('\n')
        .filter((line) => /\bGET \/api\/norv\/analytics\/dashboards\/fleet\S* 200\b/.test(line)).length;
    const answeredBefore = fleetAnswers();
    const page = await open('/analytics/fleet');
    const seven = page.getByRole('button', { name: '7d' });
    await seven.waitFor({ timeout: 20_000 });
    await seven.click();
    await page.getByText('Total Messages').waitFor({ timeout: 20_000 });
    const shown = async () =>
      page.locator('[data-slot="metric-card"]', { hasText: 'Total Messages' }).innerText();
    const atSeven = await shown();
    // Both answers, the slow 24h one last, have reached the page, which has had frames to show it.
    await expect.poll(fleetAnswers, { timeout: 30_000 }).toBeGreaterThanOrEqual(answeredBefore + 2);
    await page.evaluate(
      () =>
        new Promise<void>((resolve) => {
          let left = 3;
          const next = () => (--left === 0 ? resolve() : requestAnimationFrame(next));
          requestAnimationFrame(next);
        }),
    );
    expect(await shown()).toBe(atSeven);
    expect(await seven.getAttribute('aria-pressed')).toBe('true');
    const expected = await page.evaluate(async (base) => {
      const since = new Date(Date.now() - 168 * 3_600_000).toISOString();
      const body = await (await fetch(`${base}/api/norv/analytics/dashboards/fleet?since=${since}`)).json();
      return body.data.summary.rows.reduce(
        (sum: number, row: { messagesTotal: number }) => sum + row.messagesTotal,
        0,
      );
    }, bridge.base);
    const value = Number(atSeven.replace(/[^\d]/g, ''));
    expect(Math.abs(value - expected) / expected).toBeLessThan(0.05);
  });
});
