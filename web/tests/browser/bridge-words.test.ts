import type { Locator, Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// Titles and names the Bridge sends that no text engine lays out quickly: a letter carrying
// tens of thousands of combining marks, and a megabyte of zero-width spaces. The page draws
// them bounded, counted here in the characters of the drawn nodes, while the records keep
// them whole.

const MARKS = `a${'\u0301'.repeat(65_536)}`;
const ZERO_WIDTH = '\u200b'.repeat(1024 * 1024);
// A row holds a few bounded texts (title, interface, labels); the hostile ones are tens of
// thousands of characters or more.
const DRAWN_BOUND = 2_000;

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '6' });

beforeAll(async () => {
  await suite.bridge.control('POST', '/__control/names', {
    interfaces: { 'epic-adt': MARKS },
    partners: { 'partner-epic': MARKS },
  });
});

async function open(path: string): Promise<Page> {
  const page = await suite.open();
  // The export holds one page for every partner id, as the shell serves it.
  await page.route(/\/partners\/[^/?]+$/, (route) =>
    route.continue(
      route.request().resourceType() === 'document'
        ? { url: `${suite.server.origin}/partners/_` }
        : undefined,
    ),
  );
  await page.goto(suite.server.origin + path);
  return page;
}

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 30_000 });

/** The characters a node draws: its text and the texts of its tooltips and accessible names. */
function drawnCharacters(node: Locator): Promise<number> {
  return node.evaluate((element) => {
    let count = element.textContent?.length ?? 0;
    for (const each of [element, ...element.querySelectorAll('*')]) {
      count += (each.getAttribute('title') ?? '').length + (each.getAttribute('aria-label') ?? '').length;
    }
    return count;
  });
}

async function raise(body: Record<string, string>): Promise<{ id: string; summary: string }> {
  return (await suite.bridge.control('POST', '/__control/alerts', body)) as { id: string; summary: string };
}

async function caseTitled(title: string): Promise<{ id: string; title: string }> {
  const answer = (await (await fetch(`${suite.bridge.base}/api/norv/alerts/workbench?limit=500`)).json()) as {
    data: { items: { id: string; title: string }[] };
  };
  const found = answer.data.items.find((item) => item.title === title);
  if (!found) throw new Error('The raised alert opened no case.');
  return found;
}

describe('words from the Bridge', () => {
  it('draws hostile alerts bounded in the queue, the live tail and the recent events', async () => {
    const marked = await raise({ interfaceId: 'epic-adt', severity: 'critical', summary: MARKS });
    await raise({ interfaceId: 'cerner-lab', severity: 'error', summary: ZERO_WIDTH });
    // The records keep the whole text.
    expect(marked.summary).toBe(MARKS);
    expect((await caseTitled(ZERO_WIDTH)).title.length).toBe(ZERO_WIDTH.length);

    const page = await open('/alerts');
    const queueRows = page.locator('[data-cv-row-id]');
    await poll(() => queueRows.count()).toBeGreaterThanOrEqual(2);
    for (const id of [(await caseTitled(MARKS)).id, (await caseTitled(ZERO_WIDTH)).id]) {
      const row = page.locator(`[data-cv-row-id="${id}"]`);
      await row.waitFor();
      expect(await drawnCharacters(row)).toBeLessThan(DRAWN_BOUND);
    }

    // One more arrives on the hub while the tail is in view.
    await page.getByRole('button', { name: 'Show bottom dock' }).click();
    await page.getByTestId('dock-tab-live-alert-tail').click();
    await raise({ interfaceId: 'epic-adt', severity: 'warning', summary: `b${'\u0301'.repeat(65_536)}` });
    const tailRows = page.getByTestId('live-alert-row');
    await poll(() => tailRows.filter({ hasText: 'WARNING' }).count()).toBeGreaterThan(0);
    for (const row of await tailRows.all()) expect(await drawnCharacters(row)).toBeLessThan(DRAWN_BOUND);

    // The page still answers: another tab opens and lists the same alerts bounded.
    await page.getByTestId('dock-tab-recent-events').click();
    const events = page.getByTestId('recent-events-scroll').locator('li');
    await poll(() => events.count()).toBeGreaterThan(0);
    for (const row of await events.all()) expect(await drawnCharacters(row)).toBeLessThan(DRAWN_BOUND);
  });

  it("draws a hostile case title bounded in the case's header", async () => {
    await raise({
      interfaceId: 'epic-pharmacy',
      severity: 'critical',
      summary: `c${'\u0301'.repeat(65_536)}`,
    });
    const alertCase = await caseTitled(`c${'\u0301'.repeat(65_536)}`);
    const page = await open(`/alert?alertId=${encodeURIComponent(alertCase.id)}`);
    await page.getByTestId('alert-workspace').waitFor();
    const header = page.locator('[data-slot="object-header"]');
    await header.getByRole('heading', { level: 1 }).waitFor();
    expect(await drawnCharacters(header.getByRole('heading', { level: 1 }))).toBeLessThan(DRAWN_BOUND);
    expect(await drawnCharacters(page.getByTestId('alert-workspace'))).toBeLessThan(DRAWN_BOUND * 10);
  });

  it('draws a hostile partner name bounded on the partners page and the partner page', async () => {
    const page = await open('/partners');
    const link = page.getByRole('link', { name: /^a\u0301/ });
    await link.waitFor();
    expect(await drawnCharacters(link)).toBeLessThan(DRAWN_BOUND);
    expect(await link.getAttribute('href')).toBe('/partners/partner-epic');
    const detail = await open('/partners/partner-epic');
    const heading = detail.getByRole('heading', { level: 1 });
    await poll(() => heading.textContent()).toMatch(/^a\u0301/);
    expect(await drawnCharacters(heading)).toBeLessThan(DRAWN_BOUND);
  });

  it('draws a hostile interface name bounded in the overview graph, cards and mini-map', async () => {
    const page = await open('/');
    await page.getByTestId('interface-card').first().waitFor();
    await poll(() =>
      page
        .getByTestId('interface-card')
        .filter({ hasText: /^.*a\u0301/ })
        .count(),
    ).toBe(1);
    for (const region of [
      page.getByTestId('interface-card'),
      page.locator('.react-flow__node'),
      page.getByRole('navigation', { name: 'Interface topology mini-map' }),
    ]) {
      for (const node of await region.all()) expect(await drawnCharacters(node)).toBeLessThan(DRAWN_BOUND);
    }
  });
});
