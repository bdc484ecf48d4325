import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { defineStandInSuite } from './support/standin-suite';

// Writes the console sends to the Bridge, in Chromium against the stand-in Bridge: a double
// press sends one write, a record the console names in a path can be addressed again, and
// the guided tour's sample decisions never reach the Bridge.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_TICK_MS: '0' });

afterEach(async () => {
  await suite.bridge.clearFaults();
});

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });

/** Every write the page sends to the Bridge from now on, as "METHOD /path". */
function recordWrites(page: Page): string[] {
  const writes: string[] = [];
  page.on('request', (request) => {
    const url = new URL(request.url());
    // The console's own reads and writes; the assistant's verdicts and the hub are not counted.
    if (url.origin !== new URL(suite.bridge.base).origin || !url.pathname.startsWith('/api/norv/')) return;
    if (['GET', 'HEAD', 'OPTIONS'].includes(request.method())) return;
    writes.push(`${request.method()} ${url.pathname}`);
  });
  return writes;
}

describe('saved views under a double click', () => {
  interface StoredView {
    id: string;
    name: string;
  }
  const VIEWS = '/api/norv/workspaces/local/alert-views';
  const storedViews = async () => (await suite.bridge.control('GET', VIEWS)) as StoredView[];

  it('makes one view for a double click on "Save as new" and deletes it once for one on "Delete"', async () => {
    const page = await suite.open('/alerts');
    const writes = recordWrites(page);
    await page.getByRole('button', { name: 'Save view' }).click();
    await page.getByRole('textbox', { name: 'View name' }).fill('Night shift');
    // The slow answer keeps the first write running while the second press lands.
    await suite.bridge.armFault({ kind: 'latency', path: VIEWS, method: 'POST', latencyMs: 800 });
    await page.getByRole('button', { name: 'Save as new' }).dblclick();
    // The pressed button is busy while its write runs.
    await poll(() =>
      page.locator('button[aria-busy="true"]:disabled').filter({ hasText: 'Save as new' }).count(),
    ).toBe(1);
    await poll(() => page.getByRole('combobox', { name: 'Saved view' }).textContent()).toBe('Night shift');
    expect(writes).toEqual([`POST ${VIEWS}`]);
    const [created, ...others] = await storedViews();
    expect([created?.name, others]).toEqual(['Night shift', []]);

    writes.length = 0;
    await suite.bridge.armFault({ kind: 'latency', path: `${VIEWS}/${created!.id}`, latencyMs: 800 });
    await page.getByRole('button', { name: 'Delete', exact: true }).dblclick();
    await poll(() => page.getByRole('combobox', { name: 'Saved view' }).textContent()).toBe('No saved view');
    expect(writes).toEqual([`DELETE ${VIEWS}/${created!.id}`]);
    expect(await storedViews()).toEqual([]);
    // A delete that went through is never reported as a failure.
    expect(await page.getByText(/No saved view '|could not be deleted/).count()).toBe(0);
  });
});

describe('silence windows named in a path', () => {
  const SILENCES = '/api/norv/silences';
  const storedNames = async () =>
    ((await suite.bridge.control('GET', SILENCES)) as { name: string }[]).map((window) => window.name);

  async function create(page: Page, name: string) {
    await page.getByRole('textbox', { name: 'Window name' }).fill(name);
    await page.getByRole('button', { name: 'Create window' }).click();
  }

  it.each(['.', '..'])('refuses a window named %j, saying why, and sends nothing', async (name) => {
    const page = await suite.open('/silences');
    await page
      .getByText(/No silence windows|Silence windows/)
      .first()
      .waitFor();
    const writes = recordWrites(page);
    await page.getByRole('textbox', { name: 'Window name' }).fill(name);
    await page.getByText('cannot be addressed', { exact: false }).waitFor();
    expect(await page.getByRole('button', { name: 'Create window' }).isDisabled()).toBe(true);
    await page.getByRole('textbox', { name: 'Window name' }).press('Enter');
    expect(writes).toEqual([]);
    expect(await storedNames()).not.toContain(name);
  });

  it('says why a window named ".." made elsewhere cannot be removed, without asking the Bridge', async () => {
    const hour = 3_600_000;
    await suite.bridge.control('POST', SILENCES, {
      name: '..',
      startUtc: new Date(Date.now() - hour).toISOString(),
      endUtc: new Date(Date.now() + hour).toISOString(),
    });
    const page = await suite.open('/silences');
    const remove = page.getByRole('button', { name: 'Remove ..', exact: true });
    await remove.waitFor();
    const writes = recordWrites(page);
    await remove.click();
    await page.getByText('Could not remove "..". A window named ".." cannot be addressed').waitFor();
    expect(writes).toEqual([]);
    expect(await page.getByText('No silence window named').count()).toBe(0);
  });

  it.each(['night/2 ward', '50% load', '...', 'a.b', '%2E%2E', 'ward?x=1#y'])(
    'creates and removes a window named %j',
    async (name) => {
      const page = await suite.open('/silences');
      await page
        .getByText(/No silence windows|Silence windows/)
        .first()
        .waitFor();
      await create(page, name);
      const remove = page.getByRole('button', { name: `Remove ${name}`, exact: true });
      await remove.waitFor();
      expect(await storedNames()).toContain(name);
      await remove.click();
      await remove.waitFor({ state: 'detached' });
      expect(await storedNames()).not.toContain(name);
      expect(await page.getByText(/Could not remove|No silence window named/).count()).toBe(0);
    },
  );
});

describe('the guided tour on sample data', () => {
  const AUDIT = '/api/norv/healing/audit';
  const QUEUE = '/api/norv/healing/queue';

  async function decideInTour(page: Page) {
    const writes = recordWrites(page);
    const auditBefore = await suite.bridge.control('GET', AUDIT);
    const queueBefore = await suite.bridge.control('GET', QUEUE);
    await page.getByRole('dialog', { name: 'Proposed fixes land here' }).waitFor();
    // The coach mark's third step points at this button.
    await page.getByTestId('approve-rule-201').click();
    await page.getByTestId('review-item-rule-201').getByText('approved', { exact: true }).waitFor();
    await page.getByTestId('reject-rule-202').click();
    const dialog = page.getByRole('dialog', { name: 'Reject this rule' });
    await dialog.getByRole('textbox').fill('Not for the lab feed');
    await dialog.getByRole('button', { name: 'Reject', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByTestId('review-item-rule-202').getByText('rejected', { exact: true }).waitFor();
    expect(await page.getByText('Recently Resolved (2)').count()).toBe(1);

    expect(writes).toEqual([]);
    expect(suite.bridge.output()).not.toMatch(/POST \/api\/norv\/healing\/rules\//);
    expect(await suite.bridge.control('GET', AUDIT)).toEqual(auditBefore);
    expect(await suite.bridge.control('GET', QUEUE)).toEqual(queueBefore);
  }

  it('keeps the decisions of a tour started from the palette in the sample', async () => {
    const page = await suite.open('/');
    await page.locator('[data-layout]').waitFor();
    await page.keyboard.press('Control+k');
    await page.getByRole('dialog', { name: 'Command palette' }).getByRole('combobox').fill('Guided tour');
    await page.getByRole('option', { name: /Guided tour: Deviations & Remediation/ }).click();
    await poll(() => new URL(page.url()).pathname).toBe('/review');
    await decideInTour(page);
  });

  it('keeps the decisions of a tour started from the welcome with sample data in the sample', async () => {
    const fresh = await suite.open();
    // The suite marks the welcome as seen; this page starts as a first visit.
    await fresh.addInitScript(() => window.localStorage.removeItem('corvane:norv:first-visit-seen'));
    await fresh.goto(`${suite.server.origin}/`);
    const welcome = fresh.getByRole('dialog', { name: 'Welcome to Norv' });
    await welcome.waitFor();
    expect(await welcome.getByRole('checkbox', { name: 'Use sample data' }).isChecked()).toBe(true);
    await welcome.getByRole('button', { name: 'Review a finding' }).click();
    await poll(() => new URL(fresh.url()).pathname).toBe('/review');
    await decideInTour(fresh);
  });

  it('shows the sample queue when the tour is resumed on the review queue itself', async () => {
    const page = await suite.open('/review');
    await page.getByTestId('review-item-rule-203').waitFor();
    await page.keyboard.press('Control+k');
    await page.getByRole('dialog', { name: 'Command palette' }).getByRole('combobox').fill('Guided tour');
    await page.getByRole('option', { name: /Guided tour: Deviations & Remediation/ }).click();
    // The Bridge's third proposal is not part of the sample.
    await page.getByTestId('review-item-rule-203').waitFor({ state: 'detached' });
    await decideInTour(page);
  });
});
