import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

const AXE_PATH = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let server: StaticServer;
let browser: ChromiumSession;
let page: Page;
let foreignRequests: string[];

beforeAll(async () => {
  server = await startStaticServer(WEB_OUT);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

beforeEach(async () => {
  page = await browser.context.newPage();
  foreignRequests = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(server.origin) && !request.url().startsWith('data:')) {
      foreignRequests.push(request.url());
    }
  });
  await page.goto(server.origin + '/design-kit');
  await page.getByRole('button', { name: 'Open dialog' }).waitFor();
});

afterEach(async () => {
  await page.close();
});

const cssVar = (selector: string, name: string) =>
  page.evaluate(
    ([sel, prop]) => getComputedStyle(document.querySelector(sel)!).getPropertyValue(prop).trim(),
    [selector, name] as const,
  );
const computed = (selector: string, prop: 'backgroundColor' | 'color') =>
  page.evaluate(([sel, p]) => getComputedStyle(document.querySelector(sel)!)[p], [selector, prop] as const);
const activeText = () => page.evaluate(() => document.activeElement?.textContent ?? '');
const activeLabel = () =>
  page.evaluate(
    () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent ?? '',
  );

async function seriousViolations(scope = 'html'): Promise<string[]> {
  await page.addScriptTag({ path: AXE_PATH });
  const results = await page.evaluate(async (selector) => {
    const axe = (
      window as unknown as {
        axe: {
          run: (ctx: Element) => Promise<{
            violations: {
              id: string;
              impact: string | null;
              nodes: { target: unknown[]; failureSummary?: string }[];
            }[];
          }>;
        };
      }
    ).axe;
    return axe.run(document.querySelector(selector)!);
  }, scope);
  return results.violations
    .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
    .map(
      (violation) =>
        `${violation.id}: ${violation.nodes.map((node) => JSON.stringify(node.target)).join(', ')}`,
    );
}

describe('tokens', () => {
  it('recompute derived tokens under high contrast, also inside a product theme', async () => {
    expect(await cssVar('html', '--shell-muted')).toBe('rgb(189 185 177)');
    await page.evaluate(() => document.documentElement.setAttribute('data-contrast', 'high'));
    expect(await cssVar('html', '--shell-muted')).toBe('rgb(222 220 214)');
    expect(await computed('[data-testid="token-probe"]', 'color')).toBe('rgb(222, 220, 214)');
    // The cyan theme sets its own text colours; the lift must still win below a high-contrast root.
    expect(await cssVar('[data-testid="accent-root"]', '--shell-muted')).toBe('rgb(222 220 214)');
  });

  it('apply the cyan theme, the light surface and translucent utilities', async () => {
    expect(await cssVar('[data-testid="accent-root"]', '--shell-accent')).toBe('rgb(59 130 246)');
    expect(await cssVar('[data-testid="accent-root"]', '--shell-panel')).toBe('rgb(15 24 32)');
    expect(await cssVar('html', '--shell-accent')).toBe('rgb(232 168 56)');
    expect(await computed('[data-testid="light-probe"]', 'backgroundColor')).toBe('rgb(248, 249, 250)');
    expect(await computed('[data-testid="light-probe"]', 'color')).toBe('rgb(200, 58, 73)');
    const alpha = await computed('[data-testid="alpha-probe"]', 'backgroundColor');
    expect(alpha).toMatch(/0\.1\)$/);
    expect(alpha).not.toBe('rgba(0, 0, 0, 0)');
  });

  it('serve the fonts with the page and fetch nothing from elsewhere', async () => {
    await page.evaluate(() => document.fonts.ready);
    const loaded = await page.evaluate(async () => {
      await document.fonts.load('500 13px Inter');
      await document.fonts.load('400 13px "JetBrains Mono"');
      return [document.fonts.check('500 13px Inter'), document.fonts.check('400 13px "JetBrains Mono"')];
    });
    expect(loaded).toEqual([true, true]);
    expect(await computed('body', 'color')).toBe('rgb(236, 234, 230)');
    expect(foreignRequests).toEqual([]);
  });
});

describe('dialogs', () => {
  it('trap focus, carry the accent of the opener and give focus back on Escape', async () => {
    const opener = page.getByRole('button', { name: 'Open dialog' });
    await opener.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Confirm change' });
    await dialog.waitFor();
    expect(await dialog.getAttribute('data-product-accent')).toBe('cyan');
    expect(await cssVar('[data-slot="modal"]', '--shell-accent')).toBe('rgb(59 130 246)');
    const seen = new Set<string>();
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press('Tab');
      seen.add(await activeLabel());
      expect(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'))).toBe(true);
    }
    expect([...seen].sort()).toEqual(['Cancel', 'Close', 'Reason', 'Save'].sort());
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(activeText).toBe('Open dialog');
  });

  it('open a labelled drawer and close it with its close button', async () => {
    await page.getByRole('button', { name: 'Open drawer' }).click();
    const drawer = page.getByRole('dialog', { name: 'Details' });
    await drawer.waitFor();
    await drawer.getByRole('button', { name: 'Close' }).click();
    await drawer.waitFor({ state: 'detached' });
    await expect.poll(activeText).toBe('Open drawer');
  });

  it('close the popover on Escape and on an outside click', async () => {
    await page.getByRole('button', { name: 'Open popover' }).click();
    await page.getByText('Popover body').waitFor();
    await page.keyboard.press('Escape');
    await page.getByText('Popover body').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Open popover' }).click();
    await page.getByText('Popover body').waitFor();
    await page.mouse.click(5, 5);
    await page.getByText('Popover body').waitFor({ state: 'detached' });
  });
});

describe('keyboard', () => {
  it('chooses a select item with the keys', async () => {
    await page.getByRole('combobox', { name: 'Feed type' }).focus();
    await page.keyboard.press('Enter');
    await page.getByRole('listbox').waitFor();
    // The list focuses its first item once it is positioned.
    await expect.poll(activeText).toBe('HL7 v2');
    await page.keyboard.press('ArrowDown');
    await expect.poll(activeText).toBe('FHIR');
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByRole('combobox', { name: 'Feed type' }).textContent()).toBe('FHIR');
    await expect.poll(activeLabel).toBe('Feed type');
  });

  it('moves the radio choice with the arrow keys', async () => {
    await page.getByRole('radio', { name: 'HL7' }).focus();
    // The group moves focus a task after the key goes down and checks the item it
    // lands on while the arrow is held, as a person's key press does.
    await page.keyboard.down('ArrowRight');
    await expect
      .poll(() => page.getByRole('radio', { name: 'FHIR' }).getAttribute('aria-checked'))
      .toBe('true');
    await page.keyboard.up('ArrowRight');
  });

  it('shows a tooltip with its key cap when the trigger takes focus', async () => {
    await page.getByRole('button', { name: 'Refresh', exact: true }).focus();
    const tooltip = page.getByRole('tooltip');
    await tooltip.waitFor();
    expect(await tooltip.textContent()).toContain('Refresh the list');
    expect(await tooltip.textContent()).toContain('Ctrl R');
  });

  it('moves through table rows with the arrows, carrying the expansion, and opens with Enter', async () => {
    const row = (id: string) => page.locator(`[data-cv-row-id="${id}"]`);
    const focusedRow = () => page.evaluate(() => document.activeElement?.getAttribute('data-cv-row-id'));
    await row('feed-1').click();
    await page.getByText('Detail of Feed 01').waitFor();
    await page.keyboard.press('ArrowDown');
    await expect.poll(focusedRow).toBe('feed-2');
    await page.getByText('Detail of Feed 02').waitFor();
    await page.keyboard.press('Escape');
    await page.getByText('Detail of Feed 02').waitFor({ state: 'detached' });
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await expect.poll(focusedRow).toBe('feed-1');
    await page.keyboard.press(' ');
    await page.getByText('Detail of Feed 01').waitFor();
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('opened').textContent()).toBe('feed-1');
  });

  it('keeps the last row of a page focused on Arrow down and scrolls rows into view', async () => {
    const last = page.locator('[data-cv-row-id="feed-25"]');
    await last.click();
    await page.keyboard.press('ArrowDown');
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-cv-row-id')))
      .toBe('feed-25');
    expect(await last.isVisible()).toBe(true);
  });

  it('toggles high contrast from its switch', async () => {
    await page.getByRole('switch', { name: 'High contrast' }).click();
    expect(await page.evaluate(() => document.documentElement.dataset.contrast)).toBe('high');
  });
});

describe('accessibility', () => {
  it('has no serious or critical violation on the page', async () => {
    await page.getByRole('button', { name: 'Show success toast' }).click();
    await page.getByRole('button', { name: 'Show error toast' }).click();
    await page.getByRole('status').filter({ hasText: 'Saved' }).waitFor();
    await page.locator('[data-cv-row-id="feed-1"]').click();
    expect(await seriousViolations()).toEqual([]);
  });

  it.each([
    ['the dialog', 'Open dialog', 'dialog'],
    ['the drawer', 'Open drawer', 'dialog'],
    ['the popover', 'Open popover', 'dialog'],
    ['the density menu', 'Row density', 'dialog'],
  ])('has no serious or critical violation with %s open', async (_name, opener, role) => {
    await page.getByRole('button', { name: opener }).click();
    await page
      .getByRole(role as 'dialog')
      .first()
      .waitFor();
    expect(await seriousViolations()).toEqual([]);
  });

  it('has no serious or critical violation in the open select list', async () => {
    await page.getByRole('combobox', { name: 'Feed type' }).click();
    await page.getByRole('listbox').waitFor();
    // The open list is modal: it hides the page from assistive technology and keeps
    // focus to itself, so the check covers the list.
    expect(await seriousViolations('[data-slot="select-content"]')).toEqual([]);
  });
});
