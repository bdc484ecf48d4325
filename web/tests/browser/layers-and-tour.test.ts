import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// What stays true across screens and layers: one Escape closes one layer, a tour's sample
// ends with the tour, and a feed failure ends when the feed can be read again.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '5' });

describe('Escape over a dialog', () => {
  it('closes the command palette opened over a note, and keeps the note', async () => {
    const page = await suite.open('/alert?alertId=case-seed-00001');
    await page.getByTestId('alert-workspace').waitFor();
    await page.getByRole('button', { name: 'Add note' }).click();
    const note = page.getByRole('textbox', { name: 'Add an operator note' });
    await note.fill('Vendor paged');
    await page.keyboard.press('Control+k');
    const palette = page.getByRole('combobox', { name: 'Command' });
    await palette.waitFor();
    await page.keyboard.type('>');
    await expect.poll(() => palette.inputValue()).toBe('>');

    // The first Escape clears the palette's prefix, the second closes it; the note stays.
    await page.keyboard.press('Escape');
    await expect.poll(() => palette.inputValue()).toBe('');
    await page.keyboard.press('Escape');
    await expect.poll(() => palette.count()).toBe(0);
    expect(await note.inputValue()).toBe('Vendor paged');

    // A press outside the palette, over the note, is the palette's too.
    await page.keyboard.press('Control+k');
    await palette.waitFor();
    await page.getByTestId('command-palette-scrim').click({ position: { x: 5, y: 5 } });
    await expect.poll(() => palette.count()).toBe(0);
    expect(await note.inputValue()).toBe('Vendor paged');

    // The next one is the note's.
    await page.keyboard.press('Escape');
    await expect.poll(() => note.count()).toBe(0);
  });
});

const activityBar = (page: Page) => page.getByRole('navigation', { name: 'Activity bar' });
const tail = (page: Page) => page.getByRole('tabpanel');

/** Opens the bottom dock, unless the page opened with it open (the browser keeps its state). */
async function openDock(page: Page): Promise<void> {
  const show = page.getByRole('button', { name: 'Show bottom dock' });
  const hide = page.getByRole('button', { name: 'Hide bottom dock' });
  await show.or(hide).first().waitFor();
  if ((await show.count()) > 0) await show.click();
}

/** What the Bridge's own review queue proposes. */
async function bridgeProposals(): Promise<string[]> {
  const answer = (await (await fetch(`${suite.bridge.base}/api/norv/healing/queue`)).json()) as {
    data: { deviationDescription: string }[];
  };
  return answer.data.map((item) => item.deviationDescription);
}

/** The Bridge's own feed, as the stand-in serves it. */
async function bridgeFeed(): Promise<{ id: string; summary: string }[]> {
  const answer = (await (await fetch(`${suite.bridge.base}/api/norv/alerts`)).json()) as {
    data: { id: string; summary: string }[];
  };
  return answer.data;
}

describe('the guided tour left by the activity bar', () => {
  it('ends its sample: the dock and the review queue show the Bridge again', async () => {
    const page = await suite.open('/');
    await page.getByRole('navigation', { name: 'Activity bar' }).waitFor();
    await page.keyboard.press('Control+k');
    await page.getByRole('combobox', { name: 'Command' }).fill('Guided tour');
    await page.keyboard.press('Enter');
    await page.waitForURL('**/review');
    // While the tour runs, the sample says what it is.
    await page.getByTestId('sample-data-notice').waitFor();
    const proposalTexts = () =>
      page.locator('[data-testid^="review-item-"] > div.mt-1.whitespace-pre-wrap').allTextContents();
    // The sample's two proposals, where the Bridge holds three.
    await expect.poll(proposalTexts).toHaveLength(2);

    await activityBar(page).getByRole('button', { name: 'Alerts', exact: true }).click();
    await page.waitForURL('**/alerts');
    await openDock(page);
    const feed = await bridgeFeed();
    expect(feed.length).toBeGreaterThan(0);
    await expect
      .poll(() => tail(page).getByTestId('live-alert-row').count(), { timeout: 20_000 })
      .toBe(feed.length);
    expect(await tail(page).getByText('RXE.2', { exact: false }).count()).toBe(0);
    expect(await page.getByTestId('sample-data-notice').count()).toBe(0);

    await activityBar(page).getByRole('button', { name: 'Review Queue', exact: true }).click();
    await page.waitForURL('**/review');
    await page.getByRole('heading', { name: 'Review Queue' }).waitFor();
    const proposals = await bridgeProposals();
    expect(proposals).toHaveLength(3);
    await expect.poll(proposalTexts).toEqual(proposals);
    expect(await page.getByTestId('sample-data-notice').count()).toBe(0);
    expect(await page.getByTestId('coach-mark').count()).toBe(0);
  });
});

describe('a feed failure seen on the alert queue', () => {
  it('ends in the live tail on another screen once the Bridge answers again', async () => {
    await suite.bridge.armFault({
      kind: 'http-error',
      path: '/api/norv/alerts',
      exact: true,
      method: 'GET',
      times: 0,
    });
    const page = await suite.open('/alerts');
    await openDock(page);
    const failed = tail(page).getByRole('alert').filter({ hasText: 'Alert feed unavailable' });
    await failed.waitFor({ timeout: 20_000 });

    await activityBar(page).getByRole('button', { name: 'Sources', exact: true }).click();
    await page.waitForURL('**/sources');
    await suite.bridge.clearFaults();
    // An alert that comes through the hub after the recovery.
    await suite.bridge.control('POST', '/__control/alerts', { summary: 'Raised after the recovery' });
    await tail(page).getByText('Raised after the recovery').waitFor({ timeout: 15_000 });
    await expect.poll(() => failed.count(), { timeout: 15_000 }).toBe(0);
    expect(
      await tail(page)
        .getByText(/^Refresh failed/)
        .count(),
    ).toBe(0);
    await expect
      .poll(() => tail(page).getByTestId('live-alert-row').count())
      .toBe((await bridgeFeed()).length);
  });
});
