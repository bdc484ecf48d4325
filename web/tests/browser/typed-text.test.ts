import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// What the operator types, in Chromium against the stand-in Bridge: a text too long for the
// request that would carry it is kept in its field, which says so, and is never sent; and a
// request the Bridge refuses unread while it is up says it was refused, not unreachable.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_TICK_MS: '0' });

afterEach(async () => {
  await suite.bridge.clearFaults();
});

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });

/** Every request the page sends to the Bridge's API from now on, as "METHOD /path?query". */
function recordRequests(page: Page): string[] {
  const requests: string[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.origin !== new URL(suite.bridge.base).origin || !url.pathname.startsWith('/api/norv/')) return;
    if (request.method() === 'OPTIONS') return;
    requests.push(`${request.method()} ${url.pathname}${url.search}`);
  });
  return requests;
}

const SILENCES = '/api/norv/silences';
const storedNames = async () =>
  ((await suite.bridge.control('GET', SILENCES)) as { name: string }[]).map((window) => window.name);

async function openSilences(): Promise<Page> {
  const page = await suite.open('/silences');
  await page
    .getByText(/No silence windows|Silence windows/)
    .first()
    .waitFor();
  return page;
}

async function addWindow(name: string): Promise<void> {
  const hour = 3_600_000;
  await suite.bridge.control('POST', SILENCES, {
    name,
    startUtc: new Date(Date.now() - hour).toISOString(),
    endUtc: new Date(Date.now() + hour).toISOString(),
  });
}

/** The Bridge's link is up: the status bar's probe has reached it. */
async function linkIsUp(page: Page): Promise<void> {
  await page.waitForResponse((response) => new URL(response.url()).pathname === '/api/health');
}

describe('a silence window name too long for the address that removes it', () => {
  const NAME = 'é'.repeat(3_000);

  it('is refused at the field, and no window is made', async () => {
    const page = await openSilences();
    const requests = recordRequests(page);
    const field = page.getByRole('textbox', { name: 'Window name' });
    await field.fill(NAME);
    await page
      .getByText('Window names are limited to 500 characters. This one has 3,000 and is not sent')
      .waitFor();
    expect(await field.getAttribute('aria-invalid')).toBe('true');
    expect(await page.getByRole('button', { name: 'Create window' }).isDisabled()).toBe(true);
    await field.press('Enter');
    expect(requests.filter((request) => !request.startsWith('GET'))).toEqual([]);
    expect(await storedNames()).not.toContain(NAME);
  });

  it('says why one made elsewhere cannot be removed, without a request the Bridge would refuse', async () => {
    await addWindow(NAME);
    const page = await openSilences();
    // The button's name is drawn bounded, as every name from the Bridge is.
    const remove = page.getByRole('button', { name: `Remove ${NAME.slice(0, 400)}` });
    await remove.waitFor();
    const requests = recordRequests(page);
    await remove.click();
    await page.getByText('Window names are limited to 500 characters. This one has 3,000.').waitFor();
    expect(requests).toEqual([]);
    expect(await page.getByText("Can't reach the Bridge").count()).toBe(0);
  });

  it('says a removal the Bridge refused unread was refused, not that the Bridge is unreachable', async () => {
    await addWindow('Night patch');
    const page = await openSilences();
    await linkIsUp(page);
    const remove = page.getByRole('button', { name: 'Remove Night patch', exact: true });
    await remove.waitFor();
    await suite.bridge.armFault({
      kind: 'refuse',
      path: `${SILENCES}/Night%20patch`,
      method: 'DELETE',
      times: 0,
    });
    await remove.click();
    await page.getByText(/The Bridge refused this request/).waitFor();
    expect(await page.getByText("Can't reach the Bridge").count()).toBe(0);
    expect(await storedNames()).toContain('Night patch');
  });
});

describe('a trace search too long for the request line', () => {
  const SEARCH = 'MSH|'.repeat(5_000);

  it('is refused at the field, sent nowhere and kept out of the recent searches', async () => {
    const page = await suite.open('/traces');
    const field = page.getByRole('textbox', { name: 'MRN' });
    await field.waitFor();
    const requests = recordRequests(page);
    await field.fill(SEARCH);
    await page
      .getByText('Trace searches are limited to 500 characters. This one has 20,000 and is not sent')
      .waitFor();
    expect(await page.getByRole('button', { name: 'Search', exact: true }).isDisabled()).toBe(true);
    await field.press('Enter');
    await page.waitForTimeout(300);
    expect(requests.filter((request) => request.startsWith('GET /api/norv/traces'))).toEqual([]);
    expect(await page.getByText('Recent', { exact: true }).count()).toBe(0);
    expect(await page.evaluate(() => window.localStorage.getItem('norv:traces:recent'))).toBeNull();
  });

  it('says a lookup the Bridge refused unread was refused, not that the Bridge is unreachable', async () => {
    const page = await suite.open('/traces');
    await linkIsUp(page);
    await suite.bridge.armFault({ kind: 'refuse', path: '/api/norv/traces', times: 0 });
    const field = page.getByRole('textbox', { name: 'MRN' });
    await field.fill('123456');
    await field.press('Enter');
    await page.getByText('Trace lookup failed').waitFor();
    await poll(() => page.getByText(/The Bridge refused this request/).count()).toBe(1);
    expect(await page.getByText("Can't reach the Bridge").count()).toBe(0);
  });
});
