import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// The alert workspace's HL7 evidence views in Chromium, with the evidence of a case
// replaced by long and hostile messages as an outside sender could send them.

const HEADER = 'MSH|^~\\&|LAB|UH|EHR|UH|20260301||ORU^R01|C1|P|2.5.1';
const SEGMENTS = 2000;
const LONG = [
  HEADER,
  ...Array.from(
    { length: SEGMENTS - 1 },
    (_, index) => `OBX|${index + 1}|NM|2823-3^Potassium||${index}|mmol/L`,
  ),
].join('\r');
const LAST_LINE = `OBX|${SEGMENTS - 1}|NM|2823-3^Potassium||${SEGMENTS - 2}|mmol/L`;

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '9' });

/** Opens a case whose evidence holds `content`. */
async function openWithEvidence(content: string): Promise<Page> {
  const page = await suite.open();
  await page.route(/\/evidence$/, async (route) => {
    const answer = await route.fetch();
    const body = (await answer.json()) as { data: { content: string; isMasked: boolean } };
    body.data.content = content;
    body.data.isMasked = false;
    await route.fulfill({ response: answer, json: body });
  });
  await page.goto(`${suite.server.origin}/alert?alertId=case-seed-00007`);
  await page.getByTestId('hl7-raw').waitFor();
  return page;
}

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });
const pressDecoded = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('button')].find((button) => button.textContent === 'Decoded')?.click(),
  );

describe('a long HL7 message', () => {
  it('keeps every line in the raw view, drawing fields only near the view', async () => {
    const page = await openWithEvidence(LONG);
    const raw = page.getByTestId('hl7-raw');
    // Every line is there to select, copy and find, most of them as plain text.
    expect(await raw.textContent()).toContain(LAST_LINE);
    expect(await page.locator('[data-testid="hl7-raw"] [data-plain-line]').count()).toBeGreaterThan(
      SEGMENTS - 200,
    );
    expect(await raw.locator('button').count()).toBeLessThan(200 * 6);
    await raw.evaluate((box) => box.scrollTo({ top: box.scrollHeight }));
    const lastField = page.locator(`[data-row-index="${SEGMENTS - 1}"] button[title^="OBX.5"]`);
    await poll(() => lastField.count()).toBe(1);
    await lastField.click();
    await poll(() => page.getByTestId('field-strip').textContent()).toContain(String(SEGMENTS - 2));
  });

  it('draws the decoded rows in and near its box, every field reachable by scrolling', async () => {
    const page = await openWithEvidence(LONG);
    await pressDecoded(page);
    const box = page.getByTestId('hl7-decoded');
    await box.waitFor();
    const total = 11 + (SEGMENTS - 1) * 6;
    expect(await page.locator('table[aria-rowcount]').getAttribute('aria-rowcount')).toBe(String(total + 1));
    expect(await page.locator('[data-window-row]').count()).toBeLessThan(100);
    await box.evaluate((element) => element.scrollTo({ top: element.scrollHeight }));
    await poll(() => page.locator(`[data-window-row="${total - 1}"]`).count()).toBe(1);
    expect(await page.locator(`[data-window-row="${total - 1}"]`).textContent()).toContain('mmol/L');
  });
});

describe('a hostile HL7 message', () => {
  it.each([
    ['a megabyte of separators', `${HEADER}\r${'|'.repeat(1 << 20)}`],
    ['a million segments', `${HEADER}\r${'Z\r'.repeat(1_000_000)}`],
  ])('shows %s as plain text under a note, in both views', async (_label, content) => {
    const page = await openWithEvidence(content);
    await page.getByRole('note').filter({ hasText: 'it is shown as plain text.' }).waitFor();
    expect(await page.getByTestId('hl7-raw').locator('button').count()).toBe(0);
    await pressDecoded(page);
    await page.getByText(/shown field by field; it is shown as plain text\.$/).waitFor();
    expect(await page.locator('tr').count()).toBe(0);
  });
});
