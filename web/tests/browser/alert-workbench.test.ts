import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// The alert workbench over a Bridge holding more open cases than one answer lists, in
// Chromium against the stand-in Bridge: its figures, its bulk acknowledge and its search.

const suite = defineStandInSuite({
  NORV_STANDIN_SEED: '42',
  NORV_STANDIN_ALERT_CASES: '60',
  NORV_STANDIN_ALERTS_PER_HOUR: '0',
});

const LISTED = 50;
const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });
const rows = (page: Page) => page.locator('[data-cv-row-id]');
const rowIds = async (page: Page) =>
  (await rows(page).evaluateAll((elements) => elements.map((e) => e.getAttribute('data-cv-row-id')))).filter(
    (id): id is string => id !== null,
  );
const selectionCount = (page: Page) => page.getByRole('status').filter({ hasText: 'selected' }).textContent();

interface ListedCase {
  id: string;
  status: string;
  effectiveSeverity: string;
  occurrenceCount: number;
}

/** Opens the queue and returns the cases of its first answer, once they are on screen. */
async function openQueue(page: Page): Promise<{ items: ListedCase[]; total: number }> {
  const answer = page.waitForResponse((r) => r.url().includes('/api/norv/alerts/workbench'));
  await page.goto(`${suite.server.origin}/alerts`);
  const body = (await (await answer).json()) as { data: { items: ListedCase[]; total: number } };
  await poll(() => rows(page).count()).toBe(LISTED);
  return body.data;
}

async function chooseSeverity(page: Page, label: string): Promise<void> {
  await page.getByRole('combobox', { name: 'Severity' }).click();
  await page.getByRole('option', { name: label, exact: true }).click();
}

async function acknowledgedAt(id: string): Promise<string | null> {
  const answer = (await suite.bridge.control('GET', `/api/norv/alerts/${encodeURIComponent(id)}`)) as {
    alert: { acknowledgedAt: string | null };
  };
  return answer.alert.acknowledgedAt;
}

describe('the alert workbench with more matches than it lists', () => {
  it('gives figures that agree with the hero and say which count only the listed cases', async () => {
    const page = await suite.open();
    const { items, total } = await openQueue(page);
    expect(total).toBeGreaterThan(LISTED);
    const critical = items.filter((c) => c.effectiveSeverity === 'critical').length;
    const open = items.filter((c) => c.status === 'Open').length;

    expect(await page.getByText(`${total} active alerts`, { exact: true }).count()).toBe(1);
    const tiles = (
      await page
        .getByRole('region', { name: 'Alert operational summary' })
        .locator(':scope > div')
        .allInnerTexts()
    ).map((text) => text.split('\n').filter(Boolean));
    expect(tiles).toEqual([
      ['Active Alerts', `${total}`, `${open} of the ${LISTED} listed awaiting review`],
      [
        'Occurrences',
        items.reduce((sum, c) => sum + c.occurrenceCount, 0).toLocaleString('en-US'),
        `In the ${LISTED} listed · Last 24 hours`,
      ],
      ['Critical', `${critical}`, `In the ${LISTED} listed · Immediate attention`],
      ['Investigating', `${LISTED - open}`, `In the ${LISTED} listed · Owned work`],
    ]);
  });

  it('counts on "Acknowledge" the selected cases it sends, and keeps selected what it did not acknowledge', async () => {
    const page = await suite.open();
    await openQueue(page);
    const selected = await rowIds(page);
    await page.getByRole('button', { name: 'Select all on page' }).click();
    await page.getByRole('button', { name: `Acknowledge ${LISTED}` }).waitFor();

    await chooseSeverity(page, 'Critical');
    await poll(async () => {
      const shown = (await rowIds(page)).length;
      return shown > 0 && shown < LISTED;
    }).toBe(true);
    const sendable = (await rowIds(page)).filter((id) => selected.includes(id));
    expect(sendable.length).toBeGreaterThan(1);
    const unlisted = LISTED - sendable.length;
    expect(await selectionCount(page)).toBe(`${LISTED} selected · ${unlisted} not listed`);

    // The Bridge takes all but the last target, as one that acknowledged only part would.
    await page.route('**/api/norv/alerts/bulk', (route) => {
      const body = JSON.parse(route.request().postData() ?? '{}') as { targets: unknown[] };
      return route.continue({ postData: JSON.stringify({ ...body, targets: body.targets.slice(0, -1) }) });
    });
    await page.getByRole('button', { name: `Acknowledge ${sendable.length}` }).click();
    await page
      .getByRole('alert')
      .filter({
        hasText: `Acknowledged ${sendable.length - 1} of ${sendable.length}; the rest stay selected.`,
      })
      .waitFor();
    const left = sendable.at(-1) ?? '';
    expect(await selectionCount(page)).toBe(`${unlisted + 1} selected · ${unlisted} not listed`);
    await page.getByRole('button', { name: 'Acknowledge 1', exact: true }).waitFor();
    for (const id of sendable.slice(0, -1)) expect(await acknowledgedAt(id)).not.toBeNull();
    expect(await acknowledgedAt(left)).toBeNull();
    for (const id of selected.filter((s) => !sendable.includes(s)))
      expect(await acknowledgedAt(id)).toBeNull();

    // The cases left selected are there to acknowledge once the view lists them again.
    await chooseSeverity(page, 'All severities');
    await page.getByRole('button', { name: `Acknowledge ${unlisted + 1}`, exact: true }).waitFor();
    expect(await selectionCount(page)).toBe(`${unlisted + 1} selected`);
  });
});

describe('the page select-all beside a selection the view does not list', () => {
  it('adds the listed cases, keeps the ones a filter hides, and does the same on a double press', async () => {
    const page = await suite.open();
    await openQueue(page);
    const selected = await rowIds(page);
    await page.getByRole('button', { name: 'Select all on page' }).click();
    await page.getByRole('button', { name: `Acknowledge ${LISTED}` }).waitFor();

    await chooseSeverity(page, 'Critical');
    await poll(async () => {
      const shown = (await rowIds(page)).length;
      return shown > 0 && shown < LISTED;
    }).toBe(true);
    const listed = await rowIds(page);
    const kept = listed.filter((id) => selected.includes(id)).length;
    const unlisted = LISTED - kept;
    expect(await selectionCount(page)).toBe(`${LISTED} selected · ${unlisted} not listed`);

    await page.getByRole('button', { name: 'Select all on page' }).dblclick();
    const counted = () => page.getByRole('status').filter({ hasText: 'selected' }).allTextContents();
    await poll(counted).toEqual([`${LISTED + listed.length - kept} selected · ${unlisted} not listed`]);
    await page.getByRole('button', { name: `Acknowledge ${listed.length}`, exact: true }).waitFor();
  });
});

describe('the alert search', () => {
  it('keeps the queue and sends nothing for a pasted message too long for a request line', async () => {
    const page = await suite.open();
    const sent: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/api/norv/alerts/workbench')) sent.push(request.url());
    });
    await openQueue(page);
    const search = page.getByRole('searchbox', { name: 'Search alerts' });
    await search.fill('MSH|^~\\&|LAB|UH|EHR|UH|20260301||ORU^R01|C1|P|2.5.1\r'.repeat(400));
    await search.press('Enter');
    const note = page.getByRole('alert').filter({ hasText: 'Searches are limited to 500 characters.' });
    await note.waitFor();
    expect(await search.getAttribute('aria-invalid')).toBe('true');

    // A search that fits is sent as ever, and none longer has gone before it.
    await search.fill('potassium');
    await search.press('Enter');
    await page.getByRole('status').filter({ hasText: 'matching Alert' }).waitFor();
    expect(await note.count()).toBe(0);
    expect(await page.getByText('Alert queue unavailable').count()).toBe(0);
    expect(
      sent.filter((url) => url.includes('search=')).map((url) => new URL(url).searchParams.get('search')),
    ).toEqual(['potassium']);
  });
});
