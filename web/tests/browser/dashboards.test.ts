import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// The analytics dashboards beside the fleet one, in Chromium against the stand-in
// Bridge: every tile is the figure the page's own answer gives, every chart is drawn.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0' });

interface Row {
  messagesTotal: number;
  messagesFailed: number;
  avgProcessingMs?: number | null;
}

const sum = (rows: Row[], pick: (row: Row) => number) => rows.reduce((total, row) => total + pick(row), 0);
const count = (value: number) => value.toLocaleString('en-US');
const total = (rows: Row[]) => count(sum(rows, (row) => row.messagesTotal));
const failed = (rows: Row[]) => count(sum(rows, (row) => row.messagesFailed));
function processing(rows: Row[]): string {
  const timed = rows.filter((row) => typeof row.avgProcessingMs === 'number');
  return `${(sum(timed, (row) => row.avgProcessingMs!) / timed.length).toFixed(1)} ms`;
}

const CASES: {
  path: string;
  template: string;
  title: string;
  tiles: (rows: Row[]) => [string, string][];
  charts: string[];
  topFailing?: string;
}[] = [
  {
    path: '/analytics/adt',
    template: 'adt',
    title: 'ADT Monitor',
    tiles: (rows) => [
      ['Total ADT Messages', total(rows)],
      ['ADT Errors', failed(rows)],
      ['Avg Processing', processing(rows)],
    ],
    charts: ['ADT Volume', 'ADT Errors', 'Processing Latency (ms)'],
  },
  {
    path: '/analytics/labs',
    template: 'labs',
    title: 'Lab Monitor',
    tiles: (rows) => [
      ['ORU Volume', total(rows)],
      ['Failed Results', failed(rows)],
      ['Avg Turnaround', processing(rows)],
    ],
    charts: ['ORU Message Volume', 'Processing Turnaround (ms)'],
  },
  {
    path: '/analytics/pharmacy',
    template: 'pharmacy',
    title: 'Pharmacy Monitor',
    tiles: (rows) => [
      ['RDE/RDS Volume', total(rows)],
      ['Rejections', failed(rows)],
      ['Avg Processing', processing(rows)],
    ],
    charts: ['Prescription Volume', 'Rejections'],
  },
  {
    path: '/analytics/errors',
    template: 'errors',
    title: 'Error Analysis',
    tiles: (rows) => [
      ['Total Errors', failed(rows)],
      ['Interfaces Affected', count(rows.filter((row) => row.messagesFailed > 0).length)],
      [
        'Avg Error Rate',
        `${((sum(rows, (row) => row.messagesFailed) / sum(rows, (row) => row.messagesTotal)) * 100).toFixed(1)}%`,
      ],
    ],
    charts: ['Error Trend'],
  },
];

describe('the analytics dashboards', () => {
  it.each(CASES)('$path draws its tiles and charts from the Bridge', async (c) => {
    const page = await suite.open();
    const answered = page.waitForResponse(
      (response) =>
        response.url().includes(`/api/norv/analytics/dashboards/${c.template}`) &&
        response.request().method() === 'GET',
      { timeout: 20_000 },
    );
    await page.goto(suite.server.origin + c.path);
    const body = (await (await answered).json()) as {
      data: {
        summary: { rows: Row[] };
        throughputSeries: { dataPoints: unknown[] };
        errorSeries: { dataPoints: unknown[] };
        latencySeries: { dataPoints: unknown[] };
        topFailing: { items: unknown[] };
      };
    };
    const rows = body.data.summary.rows;
    expect(rows.length).toBeGreaterThan(0);
    expect(sum(rows, (row) => row.messagesFailed)).toBeGreaterThan(0);

    await page.getByRole('heading', { level: 1, name: c.title }).waitFor({ timeout: 20_000 });
    const cards = page.locator('[data-slot="metric-card"]');
    await cards.first().waitFor({ timeout: 20_000 });
    const shown = await cards.evaluateAll((list) =>
      list.map((card) => [card.querySelector('p')?.textContent ?? '', card.textContent ?? '']),
    );
    expect(shown.map(([label]) => label)).toEqual(c.tiles(rows).map(([label]) => label));
    for (const [index, [label, value]] of c.tiles(rows).entries()) {
      expect(shown[index]![1]).toBe(label + value);
    }

    const charts = page.locator('[data-slot="metrics-chart"]');
    expect(await charts.locator('figcaption').allTextContents()).toEqual(c.charts);
    // Every chart drew its line from the series the Bridge sent.
    await expect
      .poll(() => charts.locator('.recharts-line-curve').count(), { timeout: 20_000 })
      .toBe(c.charts.length);
    expect(await page.getByText('No data available for this time range.').count()).toBe(0);
    expect(await page.getByText(/ load failed: /).count()).toBe(0);
  });

  it('lists the failing interfaces on the error analysis', async () => {
    const page = await suite.open();
    const answered = page.waitForResponse((response) =>
      response.url().includes('/api/norv/analytics/dashboards/errors'),
    );
    await page.goto(suite.server.origin + '/analytics/errors');
    const body = (await (await answered).json()) as {
      data: { topFailing: { items: { interfaceName?: string; interfaceId: string }[] } };
    };
    const items = body.data.topFailing.items;
    expect(items.length).toBeGreaterThan(0);
    const first = items[0]!;
    await page.getByRole('heading', { name: 'Top Failing Interfaces' }).waitFor({ timeout: 20_000 });
    await page
      .getByText(first.interfaceName ?? first.interfaceId, { exact: true })
      .first()
      .waitFor({
        timeout: 20_000,
      });
  });
});
