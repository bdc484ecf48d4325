import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { installShell, shellCalls } from './support/shell-stand-in';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

let server: StaticServer;
let browser: ChromiumSession;

beforeAll(async () => {
  server = await startStaticServer(WEB_OUT);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe('the start page', () => {
  it('shows each shell answer and marks the page ready', async () => {
    const page = await browser.context.newPage();
    await installShell(page, {
      answers: {
        get_bridge_connection: { value: { mode: 'sidecar', apiBase: 'http://127.0.0.1:5123' } },
        get_bridge_status: { value: { type: 'Failed', message: 'Failed to spawn Bridge: no such file' } },
        get_health_state: { value: 'Gray' },
        get_norv_status: { error: 'status is not available' },
      },
    });
    await page.goto(server.origin + '/');
    await page.waitForSelector('body[data-ready="true"]');

    const answer = (command: string) => page.getByTestId(`answer-${command}`).textContent();
    expect(await answer('get_bridge_connection')).toBe(
      '{"mode":"sidecar","apiBase":"http://127.0.0.1:5123"}',
    );
    expect(await answer('get_bridge_status')).toBe(
      '{"type":"Failed","message":"Failed to spawn Bridge: no such file"}',
    );
    expect(await answer('get_health_state')).toBe('"Gray"');
    expect(await answer('get_norv_status')).toBe('error: status is not available');

    await page.getByRole('button', { name: 'Toggle pause' }).click();
    await expect.poll(() => answer('toggle_pause')).toBe('true');
    await page.getByRole('button', { name: 'Toggle pause' }).click();
    await expect.poll(() => answer('toggle_pause')).toBe('false');
    const toggles = (await shellCalls(page)).filter((call) => call.cmd === 'toggle_pause');
    expect(toggles).toHaveLength(2);
    await page.close();
  });

  it('still becomes ready outside the shell, with the missing shell as the answer', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.origin + '/');
    await page.waitForSelector('body[data-ready="true"]');
    const text = await page.getByTestId('answer-get_bridge_connection').textContent();
    expect(text).toMatch(/^error: .*unavailable/);
    await page.close();
  });

  it('answers unknown paths with the exported 404 page', async () => {
    const response = await fetch(server.origin + '/no-such-screen');
    expect(response.status).toBe(404);
    expect(await response.text()).toContain('404');
  });
});
