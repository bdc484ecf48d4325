import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { installShell, type StandInAnswer } from './support/shell-stand-in';
import { startStandInBridge, type StandInBridge } from './support/standin-bridge';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

// The alert pages in Chromium against the stand-in Bridge seeded with open cases.

const SESSION = {
  access_token: 'token',
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: { id: 'u1', email: 'ops@example.org', email_verified: true, created_at: '2025-01-01T00:00:00Z' },
};

let server: StaticServer;
let bridge: StandInBridge;
let browser: ChromiumSession;
const pages: Page[] = [];

beforeAll(async () => {
  [server, bridge, browser] = await Promise.all([
    startStaticServer(WEB_OUT),
    startStandInBridge({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '27' }),
    launchChromium(),
  ]);
});

afterEach(async () => {
  await bridge.clearFaults();
  for (const page of pages.splice(0)) await page.close();
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
  await server?.close();
});

function signedIn(apiBase: string): Record<string, StandInAnswer> {
  return {
    get_session: { value: SESSION },
    get_bridge_connection: { value: { mode: 'sidecar', apiBase } },
    retry_bridge: { value: null },
    append_diagnostics_log: { value: null },
  };
}

async function open(path: string, apiBase = bridge.base): Promise<Page> {
  const page = await browser.context.newPage();
  pages.push(page);
  await page.addInitScript(() => window.localStorage.setItem('corvane:norv:first-visit-seen', '1'));
  await installShell(page, { answers: signedIn(apiBase) });
  // The export holds one page for every alert id, as the shell serves it.
  await page.route(/\/alerts\/[^/?]+$/, (route) =>
    route.continue(
      route.request().resourceType() === 'document' ? { url: `${server.origin}/alerts/_` } : undefined,
    ),
  );
  await page.goto(server.origin + path);
  return page;
}

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });
/** Resolves after the page has drawn a few more frames. */
const nextFrames = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<void>((resolve) => {
        let left = 3;
        const next = () => (--left === 0 ? resolve() : requestAnimationFrame(next));
        requestAnimationFrame(next);
      }),
  );
const rows = (page: Page) => page.locator('[data-cv-row-id]');

async function caseVersion(id: string): Promise<unknown> {
  const answer = (await (await fetch(`${bridge.base}/api/norv/alerts/${id}`)).json()) as {
    data: { alert: { version: unknown } };
  };
  return answer.data.alert.version;
}

describe('the alert queue', () => {
  it('lists the open cases with the hero, tiles and detector kinds', async () => {
    const page = await open('/alerts');
    await poll(() => rows(page).count()).toBe(27);
    expect(await page.getByText('27 active alerts', { exact: true }).count()).toBe(1);
    const summary = page.getByRole('region', { name: 'Alert operational summary' });
    expect(await summary.textContent()).toContain('Active Alerts27');
    await page.getByRole('button', { name: 'Identity check suspended' }).click();
    await poll(() => rows(page).count()).toBe(3);
    expect(await rows(page).first().textContent()).toContain('mpi.uh.example.org:8443');
  });

  it('applies only the latest search when an earlier answer arrives late', async () => {
    const page = await open('/alerts');
    await poll(() => rows(page).count()).toBe(27);
    await bridge.armFault({ kind: 'latency', path: '/api/norv/alerts/workbench', latencyMs: 1500 });
    const earlier = page.waitForResponse(
      (response) => response.url().includes('/alerts/workbench') && response.url().includes('potassium'),
    );
    const search = page.getByRole('searchbox', { name: 'Search alerts' });
    await search.fill('potassium');
    await search.press('Enter');
    await search.fill('sending facility');
    await search.press('Enter');
    await poll(() => page.getByRole('status').filter({ hasText: 'matching' }).textContent()).toBe(
      '3 matching Alerts',
    );
    // The earlier answer has landed and the page has had frames to show it, had it kept it.
    await (await earlier).finished();
    await nextFrames(page);
    expect(await rows(page).count()).toBe(3);
    expect(await rows(page).first().textContent()).toContain('Sending facility');
    expect(await page.locator('mark').first().textContent()).toBe('Sending facility');
  });

  it('comes back from a case with its search, filters, selection and focus, and no peek', async () => {
    const page = await open('/alerts');
    await poll(() => rows(page).count()).toBe(27);
    await page.getByRole('button', { name: 'Field drift' }).click();
    await poll(() => rows(page).count()).toBe(3);
    await page
      .getByRole('checkbox', { name: /^Select / })
      .first()
      .click();
    await rows(page).nth(1).click();
    await page.getByRole('button', { name: 'Open Alert' }).click();
    await page.getByTestId('alert-workspace').waitFor();
    await page.keyboard.press('Backspace');
    await page.getByTestId('alert-workbench').waitFor();
    await poll(() => rows(page).count()).toBe(3);
    expect(await page.getByRole('button', { name: 'Field drift' }).getAttribute('aria-pressed')).toBe('true');
    expect(await page.getByRole('status').filter({ hasText: 'selected' }).textContent()).toBe('1 selected');
    await poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-cv-row-id'))).toBe(
      await rows(page).nth(1).getAttribute('data-cv-row-id'),
    );
    expect(await page.locator('[data-slot="inline-peek"]').count()).toBe(0);
    expect(await page.evaluate(() => sessionStorage.getItem('norv:alert-queue-state'))).toBeNull();
  });

  it('saves a view and applies it again', async () => {
    const page = await open('/alerts');
    await poll(() => rows(page).count()).toBe(27);
    await page.getByRole('button', { name: 'Clinical advisory' }).click();
    await page.getByRole('button', { name: 'Save view' }).click();
    expect(await page.getByText('Captures Clinical advisory alerts.').count()).toBe(1);
    await page.getByRole('button', { name: 'Save as new' }).click();
    await page.getByText('Name this view before saving it.').waitFor();
    await page.getByRole('textbox', { name: 'View name' }).fill('Advisories');
    await page.getByRole('button', { name: 'Save as new' }).click();
    await poll(() => page.getByRole('combobox', { name: 'Saved view' }).textContent()).toBe('Advisories');
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Reset view' }).click();
    await poll(() => rows(page).count()).toBe(27);
    await page.getByRole('combobox', { name: 'Saved view' }).click();
    await page.getByRole('option', { name: 'No saved view' }).click();
    await page.getByRole('combobox', { name: 'Saved view' }).click();
    await page.getByRole('option', { name: 'Advisories' }).click();
    await poll(() => rows(page).count()).toBe(3);
  });

  it('keeps the selection and reads fresh versions when a bulk acknowledge is refused', async () => {
    const page = await open('/alerts');
    await poll(() => rows(page).count()).toBe(27);
    await page.getByRole('button', { name: 'Duplicate delivery' }).click();
    await poll(() => rows(page).count()).toBe(3);
    await page.getByRole('button', { name: 'Select all on page' }).click();
    await bridge.armFault({ kind: 'version-conflict', path: '/api/norv/alerts/bulk' });
    await page.getByRole('button', { name: 'Acknowledge 3' }).click();
    await page.getByRole('alert').filter({ hasText: 'changed since it was read' }).waitFor();
    expect(await page.getByRole('status').filter({ hasText: 'selected' }).textContent()).toBe('3 selected');
    await page.getByRole('button', { name: 'Acknowledge 3' }).click();
    await poll(() => page.getByRole('status').filter({ hasText: 'active Alerts' }).count()).toBe(1);
    expect(await page.getByText('Stale ·').count()).toBe(0);
  });

  it('lists every readable case when one record of the answer is malformed, and says so', async () => {
    const page = await open('/alerts');
    await page.route(/\/api\/norv\/alerts\/workbench/, async (route) => {
      const response = await route.fetch();
      const body = (await response.json()) as { data: { items: Record<string, unknown>[] } };
      body.data.items[3]!.occurrenceCount = null;
      await route.fulfill({ response, json: body });
    });
    await page.reload();
    await poll(() => rows(page).count()).toBe(26);
    expect(await page.getByTestId('alert-queue-skipped').textContent()).toBe(
      '1 Alert could not be read and is left out.',
    );
    expect(await page.getByText('Alert queue unavailable').count()).toBe(0);
  });

  it('shows a malformed answer as the unavailable state with a retry', async () => {
    await bridge.armFault({ kind: 'malformed-json', path: '/api/norv/alerts/workbench' });
    const page = await open('/alerts');
    await page.getByText('Alert queue unavailable').waitFor();
    await page.getByRole('button', { name: 'Retry' }).click();
    await poll(() => rows(page).count()).toBeGreaterThan(0);
  });
});

describe('the alert workspace', () => {
  it('says why a stale write was refused and takes the next press', async () => {
    const page = await open('/alert?alertId=case-seed-00004');
    await page.getByTestId('alert-workspace').waitFor();
    await bridge.armFault({ kind: 'version-conflict', path: '/api/norv/alerts/case-seed-00004/status' });
    await page.getByRole('button', { name: 'Investigate' }).click();
    await page.getByRole('alert').filter({ hasText: 'changed since it was read' }).waitFor();
    await page.getByRole('button', { name: 'Investigate' }).click();
    await page.getByRole('button', { name: 'Return to open' }).waitFor();
    expect(await page.getByText('changed since it was read', { exact: false }).count()).toBe(0);
  });

  it('sends one write for a double click on "Assign to me" and shows it busy until the answer', async () => {
    const page = await open('/alert?alertId=case-seed-00006');
    await page.getByTestId('alert-workspace').waitFor();
    const writes: string[] = [];
    page.on('request', (request) => {
      if (request.method() === 'POST') writes.push(new URL(request.url()).pathname);
    });
    await bridge.armFault({
      kind: 'latency',
      path: '/api/norv/alerts/case-seed-00006/assign',
      latencyMs: 800,
    });
    await page.getByRole('button', { name: 'Assign to me' }).dblclick();
    await poll(() =>
      page.locator('button[aria-busy="true"]').filter({ hasText: 'Assign to me' }).count(),
    ).toBe(1);
    await page.getByRole('button', { name: 'Unassign' }).waitFor();
    expect(writes).toEqual(['/api/norv/alerts/case-seed-00006/assign']);
    expect(await page.getByText('changed since it was read', { exact: false }).count()).toBe(0);
    await page.getByRole('button', { name: 'Unassign' }).click();
    await page.getByRole('button', { name: 'Assign to me' }).waitFor();
  });

  it('goes back to the queue from a case opened by its link', async () => {
    const page = await open('/alert?alertId=case-seed-00004');
    await page.getByTestId('alert-workspace').waitFor();
    await page.getByTitle('Back to Alerts (Backspace)').click();
    await page.getByTestId('alert-workbench').waitFor();
    expect(new URL(page.url()).pathname).toBe('/alerts');
  });

  it('copies JSON evidence as the re-indented text on screen', async () => {
    const page = await open('/alerts');
    await page.addInitScript(() => {
      const copied: string[] = [];
      (window as unknown as { __copied: string[] }).__copied = copied;
      Object.defineProperty(navigator, 'clipboard', {
        configurable: true,
        value: { writeText: async (text: string) => void copied.push(text) },
      });
    });
    // A FHIR document: no HL7 standard on the occurrences, JSON evidence without highlights.
    await page.route(/\/api\/norv\/alerts\/case-seed-00004(\/occurrences)?$/, async (route) => {
      const response = await route.fetch();
      const text = (await response.text()).replace(/"standard":"[^"]*",?/g, '');
      await route.fulfill({ response, body: text });
    });
    await page.route(/\/api\/norv\/alert-occurrences\/[^/]+\/evidence$/, (route) =>
      route.fulfill({
        json: {
          success: true,
          data: {
            occurrenceId: 'occ',
            content: '{"resourceType":"Observation","status":"final"}',
            format: 'fhir-json',
            highlights: [],
            isMasked: false,
            dataClassification: 'Synthetic',
          },
        },
      }),
    );
    await page.goto(`${server.origin}/alert?alertId=case-seed-00004`);
    await page.getByText('Raw message or document').waitFor();
    await page.getByRole('button', { name: 'Copy', exact: true }).click();
    expect(await page.evaluate(() => (window as unknown as { __copied: string[] }).__copied)).toEqual([
      '{\n  "resourceType": "Observation",\n  "status": "final"\n}',
    ]);
  });

  it('opens a case whose occurrence lacks its delivery state', async () => {
    const page = await open('/alerts');
    await page.route(/\/api\/norv\/alerts\/case-seed-00004$/, async (route) => {
      const response = await route.fetch();
      const body = (await response.json()) as { data: { latestOccurrence: Record<string, unknown> } };
      delete body.data.latestOccurrence.deliveryState;
      await route.fulfill({ response, json: body });
    });
    await page.goto(`${server.origin}/alert?alertId=case-seed-00004`);
    await page.getByTestId('alert-workspace').waitFor();
    expect(await page.getByText('Alert not found').count()).toBe(0);
  });

  it('reopens a refused note with its text', async () => {
    const page = await open('/alert?id=case-seed-00005');
    await page.getByTestId('alert-workspace').waitFor();
    await bridge.armFault({ kind: 'version-conflict', path: '/api/norv/alerts/case-seed-00005/notes' });
    await page.getByRole('button', { name: 'Add note' }).click();
    await page.getByRole('textbox', { name: 'Add an operator note' }).fill('Vendor paged');
    await page.getByRole('dialog').getByRole('button', { name: 'Add note' }).click();
    await page.getByRole('dialog').getByText('changed since it was read', { exact: false }).waitFor();
    expect(await page.getByRole('textbox', { name: 'Add an operator note' }).inputValue()).toBe(
      'Vendor paged',
    );
    await page.getByRole('dialog').getByRole('button', { name: 'Add note' }).click();
    await page.getByRole('tab', { name: 'Activity' }).click();
    await page.getByText('body: Vendor paged').waitFor();
  });

  it('reveals masked evidence, records it, and keeps the revealed text', async () => {
    const page = await open('/alert?alertId=case-seed-00007');
    await page.getByTestId('alert-workspace').waitFor();
    const raw = page.getByTestId('hl7-raw');
    expect(await raw.textContent()).toContain('***');
    expect(await page.locator('[data-evidence-line="PID.3"]').count()).toBe(1);
    const before = await caseVersion('case-seed-00007');
    await page.getByRole('button', { name: 'Reveal' }).click();
    await poll(() => page.getByRole('button', { name: 'Reveal' }).count()).toBe(0);
    await poll(async () => (await raw.textContent())?.includes('***')).toBe(false);
    await poll(() => caseVersion('case-seed-00007')).not.toBe(before);
    await page.getByRole('tab', { name: 'Activity' }).click();
    await page.getByText('evidence revealed').waitFor();
    await page.getByRole('tab', { name: 'Evidence' }).click();
    expect(await raw.textContent()).not.toContain('***');
    expect(
      await page.evaluate(() => JSON.stringify(sessionStorage) + JSON.stringify(localStorage)),
    ).not.toContain('^^^UH^MR');
  });

  it('says when evidence was not retained', async () => {
    // Every third case keeps no message for its older occurrences.
    const page = await open('/alert?alertId=case-seed-00005');
    await page.getByRole('tab', { name: 'Occurrences (3)' }).click();
    await page.getByText('Not retained').first().click();
    await page.getByText('Evidence was not retained for this historical occurrence.').waitFor();
  });
});

describe("a case's reads, each on its own", () => {
  const CASE = 'case-seed-00014';

  // A note gives the case an activity entry to show once the activity is read.
  beforeAll(async () => {
    const answer = await fetch(`${bridge.base}/api/norv/alerts/${CASE}/notes`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ body: 'Vendor paged', expectedVersion: await caseVersion(CASE) }),
    });
    expect(answer.ok).toBe(true);
  });

  const LISTS = [
    { list: 'occurrences', tab: /^Occurrences/, title: 'Occurrences unavailable' },
    { list: 'activity', tab: /^Activity/, title: 'Activity unavailable' },
  ];
  const FAULTS = [
    { kind: 'http-error', reason: /HTTP 502 body is not JSON/ },
    { kind: 'malformed-json', reason: /body is not JSON/ },
    // Refused unread: the words depend on whether the link's first probe has reached the
    // Bridge by then.
    { kind: 'refuse', reason: /Can't reach the Bridge|The Bridge refused this request/ },
  ] as const;
  const EMPTY_CLAIMS = ['Occurrences (0)', 'No data', 'No activity recorded for this Alert yet.'];

  async function claimsShown(page: Page): Promise<string[]> {
    const shown: string[] = [];
    for (const claim of EMPTY_CLAIMS)
      if ((await page.getByText(claim, { exact: true }).count()) > 0) shown.push(claim);
    return shown;
  }

  it.each(LISTS.flatMap((list) => FAULTS.map((fault) => ({ ...list, ...fault }))))(
    'shows the $list tab as unavailable on $kind, claims nothing, and Retry reads it again',
    async ({ list, tab, title, kind, reason }) => {
      await bridge.armFault({ kind, path: `/api/norv/alerts/${CASE}/${list}`, method: 'GET', times: 0 });
      const page = await open(`/alert?alertId=${CASE}`);
      await page.getByTestId('alert-workspace').waitFor();
      await page.getByRole('tab', { name: tab }).click();
      const state = page.getByRole('alert').filter({ has: page.getByRole('heading', { name: title }) });
      await state.waitFor();
      expect(await state.textContent()).toMatch(reason);
      expect(await page.getByRole('tab', { name: /^Occurrences/ }).textContent()).not.toMatch(/\(0\)/);
      expect(await claimsShown(page)).toEqual([]);

      await bridge.clearFaults();
      await state.getByRole('button', { name: 'Retry' }).click();
      await poll(() => page.getByRole('heading', { name: title }).count()).toBe(0);
      if (list === 'occurrences') {
        await page.getByRole('tab', { name: 'Occurrences (3)' }).waitFor();
        expect(await rows(page).count()).toBe(3);
      } else {
        await page.getByText('body: Vendor paged').waitFor();
      }
      expect(await claimsShown(page)).toEqual([]);
    },
  );

  it.each([
    {
      read: 'occurrences',
      path: `/api/norv/alerts/${CASE}/occurrences`,
      tab: /^Occurrences/,
      loading: 'Loading occurrences…',
    },
    {
      read: 'activity',
      path: `/api/norv/alerts/${CASE}/activity`,
      tab: /^Activity/,
      loading: 'Loading activity…',
    },
    {
      read: 'evidence',
      path: '/api/norv/alert-occurrences/',
      tab: /^Evidence/,
      loading: 'Loading evidence…',
    },
  ])(
    'shows the case while its $read read has not answered, that tab loading',
    async ({ path, tab, loading }) => {
      await bridge.armFault({ kind: 'latency', latencyMs: 120_000, path, method: 'GET', times: 0 });
      const page = await open(`/alert?alertId=${CASE}`);
      await page.getByTestId('alert-workspace').waitFor();
      expect(await page.getByText('Loading Alert…').count()).toBe(0);
      await page.getByRole('tab', { name: tab }).click();
      await page.getByRole('status').filter({ hasText: loading }).waitFor();
      expect(await claimsShown(page)).toEqual([]);
      expect(await page.getByText('Evidence was not retained', { exact: false }).count()).toBe(0);
      // The other reads have answered meanwhile.
      if (!path.endsWith('/occurrences')) await page.getByRole('tab', { name: 'Occurrences (3)' }).waitFor();
      if (!path.startsWith('/api/norv/alert-occurrences/')) {
        await page.getByRole('tab', { name: /^Evidence/ }).click();
        await page.getByTestId('hl7-raw').waitFor();
      }
    },
  );
});

describe('silence windows', () => {
  it('creates and removes a window, and refuses an end in the past', async () => {
    const page = await open('/silences');
    await page.getByRole('list', { name: 'Silence windows' }).waitFor();
    const create = page.getByRole('button', { name: 'Create window' });
    await page.getByRole('textbox', { name: 'Window name' }).fill('  Lab / upgrade  ');
    expect(await create.isEnabled()).toBe(true);
    await page.locator('input[type="datetime-local"]').nth(1).fill('2020-01-01T10:00');
    await page.getByText('The window must end after it starts.').waitFor();
    expect(await create.isEnabled()).toBe(false);
    await page.locator('input[type="datetime-local"]').nth(0).fill('2019-12-31T10:00');
    await page.getByText('This window has already ended; choose an end in the future.').waitFor();
    await page.locator('input[type="datetime-local"]').nth(0).fill('2030-01-01T10:00');
    await page.locator('input[type="datetime-local"]').nth(1).fill('2030-01-01T12:00');
    await create.click();
    await page.getByText('Lab / upgrade', { exact: true }).waitFor();
    expect(await page.getByRole('textbox', { name: 'Window name' }).inputValue()).toBe('');
    await page.getByRole('button', { name: 'Remove Lab / upgrade' }).click();
    await poll(() => page.getByText('Lab / upgrade', { exact: true }).count()).toBe(0);
  });

  it('says the windows could not be read when the Bridge does not answer, and reads again on Retry', async () => {
    await bridge.armFault({ kind: 'refuse', path: '/api/norv/silences', times: 0 });
    const page = await open('/silences');
    const failed = page.getByRole('alert').filter({ hasText: 'Silence windows unavailable' });
    await failed.getByRole('button', { name: 'Retry' }).waitFor();
    expect(await failed.textContent()).toMatch(/Check that the Bridge is running/);
    expect(await page.getByText('Alerting is active for every interface.').count()).toBe(0);
    await bridge.clearFaults();
    await failed.getByRole('button', { name: 'Retry' }).click();
    await page.getByText('Silence windows unavailable').waitFor({ state: 'detached' });
  });
});

describe('alert detail', () => {
  it('reads the feed for a link that meets an empty store, and triages', async () => {
    const feed = (await (await fetch(`${bridge.base}/api/norv/alerts`)).json()) as {
      data: { id: string; alertKind: string; structuredDetails?: unknown }[];
    };
    const alert = feed.data.find(
      (entry) => entry.alertKind === 'content-validation' && entry.structuredDetails,
    );
    const page = await open(`/alerts/${encodeURIComponent(alert!.id)}`);
    await page.getByTestId('alert-detail').waitFor();
    expect(await page.getByText('Session-only').count()).toBe(1);
    await page.getByRole('button', { name: 'Triage this alert' }).click();
    await page.getByText('Root cause').waitFor();
    expect(await page.getByText(/^Confidence: \d+%$/).count()).toBe(1);
    await page.getByRole('button', { name: '15–59 min' }).click();
    await page.getByText('Time saved recorded in your local value history.').waitFor();
    await page.getByRole('button', { name: 'Acknowledge' }).click();
    await page.getByText('Acknowledged', { exact: true }).waitFor();
  });

  it('says "Alert not found" for an id the feed does not hold', async () => {
    const page = await open('/alerts/no-such-alert');
    await page.getByText('Alert not found').waitFor();
  });
});

describe('alerts acknowledged in the page', () => {
  const badge = (page: Page) => page.getByTestId('dock-badge-live-alert-tail');
  // The alerts route's feed read, not the case endpoints that share its prefix.
  const isFeedRead = (request: { url(): string; method(): string }) =>
    request.method() === 'GET' && new URL(request.url()).pathname === '/api/norv/alerts';

  it('stay acknowledged when the queue reads the feed again, and a new alert does not', async () => {
    const page = await open('/alerts');
    await page.getByText('Alert workbench', { exact: true }).waitFor();
    await poll(async () => Number(await badge(page).textContent())).toBeGreaterThan(0);

    await page.keyboard.press('Control+Shift+A');
    await badge(page).waitFor({ state: 'detached' });
    // The new alert reaches the page through the hub, and the Bridge's feed holds it too.
    await bridge.control('POST', '/__control/alerts', { summary: 'Raised after acknowledging all' });
    await poll(() => badge(page).textContent()).toBe('1');

    // The refresh after this point reads a feed that holds every alert; the one after it
    // starts only once that one has been put into the store.
    await page.waitForRequest(isFeedRead, { timeout: 15_000 });
    await page.waitForRequest(isFeedRead, { timeout: 15_000 });
    expect(await badge(page).textContent()).toBe('1');
  });

  it('stays acknowledged from its own page when the queue reads the feed again', async () => {
    const feed = (await (await fetch(`${bridge.base}/api/norv/alerts`)).json()) as {
      data: { id: string; acknowledged?: boolean }[];
    };
    const alert = feed.data.find((entry) => !entry.acknowledged);
    const page = await open(`/alerts/${encodeURIComponent(alert!.id)}`);
    await page.getByTestId('alert-detail').waitFor();
    const before = Number(await badge(page).textContent());

    await page.getByRole('button', { name: 'Acknowledge' }).click();
    await page.getByText('Acknowledged', { exact: true }).waitFor();
    await poll(() => badge(page).textContent()).toBe(String(before - 1));
    // The queue reads the feed at once and every 10 seconds; the second read starts only
    // once the first one has been put into the store.
    const firstRead = page.waitForRequest(isFeedRead, { timeout: 15_000 });
    await page.getByRole('link', { name: 'Back to alerts' }).click();
    await page.getByText('Alert workbench', { exact: true }).waitFor();
    await firstRead;
    await page.waitForRequest(isFeedRead, { timeout: 15_000 });
    expect(await badge(page).textContent()).toBe(String(before - 1));
  });
});
