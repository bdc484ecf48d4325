import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// What the operator asked for waits for the Bridge however long it takes: a query run, a
// trace search, a CSV export and an assistant reply say when the Bridge is slow or has
// gone quiet, keep waiting, show the answer when it comes, and can be cancelled.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0' });

// The page's read time limit in these tests, instead of half a minute.
const READ_LIMIT_MS = 2_000;
// Longer than any test waits: an answer held this long never comes within the test.
const NEVER_MS = 120_000;
const NOT_YET = 'The Bridge has not answered yet…';

afterEach(async () => {
  await suite.bridge.clearFaults();
});

async function open(path: string): Promise<Page> {
  const page = await suite.open();
  await page.addInitScript((limit) => {
    (window as { __NORV_READ_TIME_LIMIT_MS__?: number }).__NORV_READ_TIME_LIMIT_MS__ = limit;
  }, READ_LIMIT_MS);
  await page.goto(suite.server.origin + path);
  return page;
}

async function holdBack(path: string, latencyMs: number): Promise<void> {
  await suite.bridge.armFault({ kind: 'latency', path, method: 'GET', latencyMs, times: 1 });
}

describe('a read the operator started', () => {
  it('shows a query answered after the limit, having said meanwhile that it still waits', async () => {
    const page = await open('/query');
    await holdBack('/api/norv/analytics/timeseries', READ_LIMIT_MS * 3);
    await page.getByRole('button', { name: 'Run Query' }).click();
    await page.getByText(NOT_YET).waitFor({ timeout: 15_000 });
    await page.getByText(/^[\d,]+ data points$/).waitFor({ timeout: 20_000 });
    expect(await page.getByText(NOT_YET).count()).toBe(0);
    expect(await page.getByText('The Bridge did not answer').count()).toBe(0);
  });

  it('cancels a query that has no answer, and a run after it answers', async () => {
    const page = await open('/query');
    await holdBack('/api/norv/analytics/timeseries', NEVER_MS);
    await page.getByRole('button', { name: 'Run Query' }).click();
    await page.getByText(NOT_YET).waitFor({ timeout: 15_000 });
    await page.getByRole('button', { name: 'Cancel', exact: true }).click();
    const run = page.getByRole('button', { name: 'Run Query' });
    await expect.poll(() => run.isEnabled(), { timeout: 5_000 }).toBe(true);
    expect(await page.getByText(NOT_YET).count()).toBe(0);
    for (const failure of ['The Bridge did not answer', 'The request was cancelled', 'The query failed.'])
      expect(await page.getByText(failure).count()).toBe(0);
    await run.click();
    await page.getByText(/^[\d,]+ data points$/).waitFor({ timeout: 20_000 });
  });

  it('shows a trace found after the limit', async () => {
    const page = await open('/traces');
    await holdBack('/api/norv/traces', READ_LIMIT_MS * 3);
    await page.getByPlaceholder('MRN, e.g. 123456').fill('100234');
    await page.getByRole('button', { name: 'Search', exact: true }).click();
    await page.getByText(NOT_YET).waitFor({ timeout: 15_000 });
    await page.getByText('Patient: 100234').waitFor({ timeout: 20_000 });
    expect(await page.getByText('Trace lookup failed').count()).toBe(0);
  });

  it('says an export has stalled, and Cancel puts the button back with nothing saved', async () => {
    const page = await open('/query');
    await holdBack('/api/norv/analytics/export/csv', NEVER_MS);
    let downloads = 0;
    page.on('download', () => (downloads += 1));
    const exportButton = page.getByRole('button', { name: 'Export CSV' });
    await exportButton.click();
    await page.getByText(/The export has stalled/).waitFor({ timeout: 15_000 });
    expect(await exportButton.isEnabled()).toBe(false);
    await page.getByRole('button', { name: 'Cancel export' }).click();
    await page.getByText('The export was cancelled, so nothing was saved.').waitFor({ timeout: 5_000 });
    expect(await exportButton.isEnabled()).toBe(true);
    expect(await page.getByText(/The export has stalled/).count()).toBe(0);
    expect(downloads).toBe(0);
  });
});

describe('an assistant reply', () => {
  async function ask(page: Page, question: string): Promise<void> {
    await page.getByRole('button', { name: /^(Show|Hide) right panel$/ }).waitFor({ timeout: 20_000 });
    const show = page.getByRole('button', { name: 'Show right panel', exact: true });
    if ((await show.count()) > 0) await show.click();
    const composer = page.getByRole('textbox', { name: 'Message Brisa' });
    // The pane reads its configuration first; a busy machine can take a while.
    await composer.waitFor({ timeout: 45_000 });
    await expect.poll(() => composer.isEnabled(), { timeout: 20_000 }).toBe(true);
    await composer.fill(question);
    await composer.press('Enter');
  }

  it('says a stream that sends nothing has stalled, and Stop ends it as stopped', async () => {
    await suite.bridge.armFault({ kind: 'latency', path: '/api/ai/chat-stream', latencyMs: NEVER_MS });
    const page = await open('/');
    await ask(page, 'What should I watch on the lab feed?');
    await page.getByText('The reply has stalled: nothing has come from the Bridge for a while.').waitFor({
      timeout: 15_000,
    });
    await page.getByRole('button', { name: 'Stop', exact: true }).click();
    await page.getByText('Error: You stopped this reply before it finished.').waitFor({ timeout: 5_000 });
    expect(await page.getByRole('button', { name: 'Stop', exact: true }).count()).toBe(0);
  });

  it('says a stream cut off after its first words was cut, under the words that came', async () => {
    await suite.bridge.armFault({ kind: 'early-end', path: '/api/ai/chat-stream' });
    const page = await open('/');
    await ask(page, 'What should I watch on the lab feed?');
    await page
      .getByText('Error: The connection to the Bridge was lost before the answer finished.')
      .waitFor({ timeout: 15_000 });
    expect(await page.getByRole('button', { name: 'Stop', exact: true }).count()).toBe(0);
  });
});
