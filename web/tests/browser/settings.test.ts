import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { installShell } from './support/shell-stand-in';
import { startStandInBridge, type StandInBridge } from './support/standin-bridge';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

// The settings page's assistant tab against the stand-in Bridge's organisation policy,
// and leaving it with Escape, in Chromium with the shell's objects stood in.

let server: StaticServer;
let bridge: StandInBridge;
let browser: ChromiumSession;
const pages: Page[] = [];

beforeAll(async () => {
  [server, bridge, browser] = await Promise.all([
    startStaticServer(WEB_OUT),
    startStandInBridge({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_TICK_MS: '0' }),
    launchChromium(),
  ]);
});

afterEach(async () => {
  await bridge.control('POST', '/__control/assistant/organization', {});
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
  await installShell(page, {
    answers: {
      get_session: { value: null },
      get_bridge_connection: { value: { mode: 'sidecar', apiBase: bridge.base } },
    },
  });
  await page.goto(server.origin + path);
  return page;
}

describe('the assistant settings tab', () => {
  it('shows settings the organisation holds as locked, and its invalid policy as failed closed', async () => {
    await bridge.control('POST', '/__control/assistant/organization', {
      settings: { 'agent.maxAutonomy': { lockReason: 'Set by Riverside IT', allowedValues: ['advisory'] } },
      policyError: 'Signature does not match the tenant key',
    });
    const page = await open('/settings?tab=ai&returnTo=%2F%2Fevil.example');
    await page.getByRole('heading', { name: /AI deployment/ }).waitFor({ timeout: 15_000 });
    await expect
      .poll(() => page.getByRole('alert').filter({ hasText: 'failed closed' }).textContent())
      .toBe(
        'Organization policy is invalid and Brisa has failed closed. Signature does not match the tenant key',
      );
    for (const name of ['Advisory', 'Read-only tools', 'Approved changes']) {
      expect(await page.getByRole('radio', { name }).isDisabled()).toBe(true);
    }
    // A return target outside the application never becomes a link.
    expect(await page.getByRole('link', { name: 'Return to Brisa' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Return to Brisa' }).count()).toBe(1);
  });

  it('goes back on Escape, but not from a field', async () => {
    const page = await open('/settings?tab=about');
    await page.getByRole('tab', { name: 'About' }).waitFor();
    await page.goto(server.origin + '/settings?tab=ai');
    await page.getByRole('heading', { name: /AI deployment/ }).waitFor({ timeout: 15_000 });
    await page.getByRole('textbox', { name: 'On-device model' }).focus();
    await page.keyboard.press('Escape');
    expect(new URL(page.url()).search).toBe('?tab=ai');
    await page.getByRole('button', { name: 'Refresh' }).focus();
    await page.keyboard.press('Escape');
    await expect.poll(() => new URL(page.url()).search).toBe('?tab=about');
  });
});
