import { describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// What stays true across screens and layers: one Escape closes one layer.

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

    // The next one is the note's.
    await page.keyboard.press('Escape');
    await expect.poll(() => note.count()).toBe(0);
  });
});
