import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { emitShellEvent } from './support/shell-stand-in';
import { defineStandInSuite } from './support/standin-suite';

// Every control of the console that writes, double clicked in Chromium against the
// stand-in Bridge while its write is slow: one request reaches the Bridge, one file is
// saved, and nothing on screen calls the write a failure.

const suite = defineStandInSuite({
  NORV_STANDIN_ALERTS_PER_HOUR: '0',
  NORV_STANDIN_TICK_MS: '0',
  NORV_STANDIN_ALERT_CASES: '27',
});

const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 15_000 });
const HOUR_MS = 3_600_000;
const SLOW_MS = 800;

interface WriteControl {
  /** The screen and the control, as the closing list names them. */
  control: string;
  /** Where the control is, or how to find out once the Bridge has been read. */
  route: string | (() => Promise<string>);
  /** What the Bridge must hold before the page opens. */
  seed?: () => Promise<void>;
  /** Brings the control on screen once the route has opened. */
  reach?: (page: Page) => Promise<void>;
  press: (page: Page) => Locator;
  /** The one request the press sends, as "METHOD /path". */
  sends?: string;
  /** Whether the press saves a file. */
  saves?: boolean;
}

const button = (page: Page, name: string | RegExp) => page.getByRole('button', { name, exact: true });

const CONTROLS: WriteControl[] = [
  {
    control: 'Silence windows · Create window',
    route: '/silences',
    reach: async (page) => {
      await page.getByRole('textbox', { name: 'Window name' }).fill('night-works');
    },
    press: (page) => button(page, 'Create window'),
    sends: 'POST /api/norv/silences',
  },
  {
    control: 'Silence windows · Remove',
    route: '/silences',
    seed: async () => {
      await suite.bridge.control('POST', '/api/norv/silences', {
        name: 'ward-7-works',
        startUtc: new Date(Date.now() - HOUR_MS).toISOString(),
        endUtc: new Date(Date.now() + HOUR_MS).toISOString(),
      });
    },
    press: (page) => button(page, 'Remove ward-7-works'),
    sends: 'DELETE /api/norv/silences/ward-7-works',
  },
  {
    control: 'Alert queue · Save view · Save as new',
    route: '/alerts',
    reach: async (page) => {
      await button(page, 'Save view').click();
      await page.getByRole('textbox', { name: 'View name' }).fill('Night shift');
    },
    press: (page) => button(page, 'Save as new'),
    sends: 'POST /api/norv/workspaces/local/alert-views',
  },
  {
    control: 'Alert queue · Save view · Delete',
    route: '/alerts',
    seed: async () => {
      await suite.bridge.control('POST', '/api/norv/workspaces/local/alert-views', {
        name: 'Day shift',
        visibility: 'Private',
        query: {},
      });
    },
    reach: async (page) => {
      await page.getByRole('combobox', { name: 'Saved view' }).click();
      await page.getByRole('option', { name: 'Day shift' }).click();
      await button(page, 'Save view').click();
    },
    press: (page) => button(page, 'Delete'),
    sends: 'DELETE /api/norv/workspaces/local/alert-views/',
  },
  {
    control: 'Alert queue · peek · Acknowledge',
    route: '/alerts',
    reach: async (page) => {
      const unacknowledged = page
        .locator('[data-cv-row-id]')
        .filter({ has: page.getByTitle(/^Unacknowledged/) });
      await unacknowledged.first().click();
    },
    press: (page) => page.locator('[data-slot="inline-peek"]').getByRole('button', { name: 'Acknowledge' }),
    sends: 'POST /api/norv/alerts/',
  },
  {
    control: 'Alert case · Acknowledge',
    route: '/alert?alertId=case-seed-00006',
    press: (page) => button(page, 'Acknowledge'),
    sends: 'POST /api/norv/alerts/case-seed-00006/acknowledge',
  },
  {
    control: 'Alert queue · Acknowledge N (selected cases)',
    route: '/alerts',
    reach: async (page) => {
      await page.locator('[data-cv-row-id]').first().waitFor();
      await button(page, 'Select all on page').click();
    },
    press: (page) => page.getByRole('button', { name: /^Acknowledge \d+$/ }),
    sends: 'POST /api/norv/alerts/bulk',
  },
  {
    control: 'Alert case · Investigate',
    route: '/alert?alertId=case-seed-00003',
    press: (page) => button(page, /^(Investigate|Return to open)$/),
    sends: 'POST /api/norv/alerts/case-seed-00003/status',
  },
  {
    control: 'Alert case · Assign to me',
    route: '/alert?alertId=case-seed-00004',
    press: (page) => button(page, /^(Assign to me|Unassign)$/),
    sends: 'POST /api/norv/alerts/case-seed-00004/assign',
  },
  {
    control: 'Alert case · Add note · Add note',
    route: '/alert?alertId=case-seed-00005',
    reach: async (page) => {
      await button(page, 'Add note').click();
      await page.getByRole('dialog', { name: 'Add note' }).getByRole('textbox').fill('Checked the feed');
    },
    press: (page) => page.getByRole('dialog', { name: 'Add note' }).getByRole('button', { name: 'Add note' }),
    sends: 'POST /api/norv/alerts/case-seed-00005/notes',
  },
  {
    control: 'Alert case · Silence · Silence for one hour',
    route: '/alert?alertId=case-seed-00009',
    reach: async (page) => {
      await button(page, 'Silence').click();
      await page.getByRole('dialog', { name: 'Silence' }).getByRole('textbox').fill('Planned downtime');
    },
    press: (page) =>
      page.getByRole('dialog', { name: 'Silence' }).getByRole('button', { name: 'Silence for one hour' }),
    sends: 'POST /api/norv/alerts/case-seed-00009/silences',
  },
  {
    control: 'Alert case · Resolve · Resolve',
    route: '/alert?alertId=case-seed-00010',
    reach: async (page) => {
      await button(page, 'Resolve').click();
      await page.getByRole('dialog', { name: 'Resolve' }).getByRole('textbox').fill('Fixed at the sender');
    },
    press: (page) =>
      page.getByRole('dialog', { name: 'Resolve' }).getByRole('button', { name: 'Resolve', exact: true }),
    sends: 'POST /api/norv/alerts/case-seed-00010/resolve',
  },
  {
    control: 'Alert detail · Triage this alert',
    route: async () => {
      const feed = (await suite.bridge.control('GET', '/api/norv/alerts')) as {
        id: string;
        alertKind: string;
        structuredDetails?: unknown;
      }[];
      const alert = feed.find((entry) => entry.alertKind === 'content-validation' && entry.structuredDetails);
      if (!alert) throw new Error('The feed holds no alert that can be triaged.');
      return `/alerts/${encodeURIComponent(alert.id)}`;
    },
    press: (page) => button(page, 'Triage this alert'),
    sends: 'POST /api/norv/triage',
  },
  {
    control: 'Review queue · Approve',
    route: '/review',
    press: (page) => page.getByTestId('approve-rule-201'),
    sends: 'POST /api/norv/healing/rules/rule-201/approve',
  },
  {
    control: 'Review queue · Reject · Reject',
    route: '/review',
    reach: async (page) => {
      await page.getByTestId('reject-rule-202').click();
      await page
        .getByRole('dialog', { name: 'Reject this rule' })
        .getByRole('textbox')
        .fill('Not for this feed');
    },
    press: (page) =>
      page.getByRole('dialog', { name: 'Reject this rule' }).getByRole('button', { name: 'Reject' }),
    sends: 'POST /api/norv/healing/rules/rule-202/reject',
  },
  {
    control: 'Circuit breakers · Reset',
    route: '/circuit-breakers',
    press: (page) => page.getByRole('button', { name: /^Reset / }).first(),
    sends: 'POST /api/norv/healing/circuit-breakers/',
  },
  {
    control: 'First-catch evidence · CSV',
    route: '/evidence',
    press: (page) => button(page, 'CSV'),
    saves: true,
  },
  {
    control: 'First-catch evidence · HTML',
    route: '/evidence',
    press: (page) => button(page, 'HTML'),
    saves: true,
  },
  {
    control: 'Query builder · Export CSV',
    route: '/query',
    press: (page) => button(page, 'Export CSV'),
    sends: 'GET /api/norv/analytics/export/csv',
    saves: true,
  },
  {
    control: 'Sources · Reload config',
    route: '/sources',
    press: (page) => button(page, 'Reload config'),
    sends: 'POST /api/norv/sources/reload',
  },
  {
    control: 'Sources · Configure · Save and apply',
    route: '/sources',
    reach: async (page) => {
      await button(page, 'Configure').first().click();
    },
    press: (page) => button(page, 'Save and apply'),
    sends: 'PUT /api/norv/sources/',
  },
  {
    control: 'Report schedules · Create Schedule',
    route: '/reports',
    reach: async (page) => {
      await button(page, 'New Schedule').click();
      await page.getByPlaceholder('Weekly Overview Report').fill('Morning digest');
    },
    press: (page) => button(page, 'Create Schedule'),
    sends: 'POST /api/norv/analytics/reports/schedule',
  },
  {
    control: 'Settings · Brisa · Test connection',
    route: '/settings?tab=ai',
    press: (page) => button(page, 'Test connection'),
    sends: 'POST /api/ai/config/providers/',
  },
  {
    control: 'Settings · Brisa · Save operations',
    route: '/settings?tab=ai',
    press: (page) => button(page, 'Save operations'),
    sends: 'PUT /api/ai/config/operations',
  },
  {
    control: 'Settings · Brisa · Export Norv history · Export with PHI',
    route: '/settings?tab=ai',
    reach: async (page) => {
      await button(page, 'Export Norv history').click();
    },
    press: (page) => button(page, 'Export with PHI'),
    saves: true,
  },
  {
    control: 'Settings · Brisa · Stop all runs',
    route: '/settings?tab=ai',
    press: (page) => button(page, 'Stop all runs'),
    sends: 'POST /api/ai/agent-runs/stop-all',
  },
  {
    control: 'Settings · Brisa · Export redacted support bundle',
    route: '/settings?tab=ai',
    press: (page) => button(page, 'Export redacted support bundle'),
    sends: 'POST /api/ai/settings/support-bundle',
    saves: true,
  },
];

/** The requests of one kind the page sends from now on, and how many have ended. */
function watchRequests(page: Page, sends: string) {
  const [method, prefix] = sends.split(' ') as [string, string];
  const seen = { sent: 0, ended: 0 };
  const isCounted = (url: string, requestMethod: string) => {
    const { origin, pathname } = new URL(url);
    return (
      origin === new URL(suite.bridge.base).origin && requestMethod === method && pathname.startsWith(prefix)
    );
  };
  page.on('request', (request) => {
    if (isCounted(request.url(), request.method())) seen.sent += 1;
  });
  const end = (request: { url(): string; method(): string }) => {
    if (isCounted(request.url(), request.method())) seen.ended += 1;
  };
  page.on('requestfinished', end);
  page.on('requestfailed', end);
  return seen;
}

/** The files the page asks to save from now on; each is answered as the shell saves it. */
function watchDownloads(page: Page) {
  const urls: string[] = [];
  page.on('download', (download) => urls.push(download.url()));
  return {
    urls,
    async answerAll(answered: Set<string>) {
      for (const url of urls) {
        if (answered.has(url)) continue;
        answered.add(url);
        const fileName = `saved-${answered.size}`;
        await emitShellEvent(page, 'download-started', { url });
        await emitShellEvent(page, 'download-finished', {
          url,
          fileName,
          path: `/home/ops/Downloads/${fileName}`,
        });
      }
    },
  };
}

describe('every control that writes, double clicked while its write is slow', () => {
  it.each(CONTROLS)('$control writes once and reports no failure', async (row) => {
    await row.seed?.();
    const page = await suite.open(typeof row.route === 'string' ? row.route : await row.route());
    const uncaught: string[] = [];
    page.on('pageerror', (error) => uncaught.push(error.message));
    try {
      await row.reach?.(page);
      const control = row.press(page);
      await control.waitFor();
      await poll(() => control.isEnabled()).toBe(true);

      const requests = row.sends ? watchRequests(page, row.sends) : null;
      const downloads = row.saves ? watchDownloads(page) : null;
      if (row.sends) {
        const [method, path] = row.sends.split(' ') as [string, string];
        await suite.bridge.armFault({ kind: 'latency', path, method, latencyMs: SLOW_MS, times: 2 });
      }
      await control.dblclick();

      // The write's requests end; a file the page asked for is left unanswered for a
      // while, as a shell still writing it would, then saved.
      if (requests) await poll(() => requests.sent > 0 && requests.ended === requests.sent).toBe(true);
      if (downloads) {
        await poll(() => downloads.urls.length).toBeGreaterThan(0);
        await page.waitForTimeout(SLOW_MS);
        const answered = new Set<string>();
        await downloads.answerAll(answered);
        await page.waitForTimeout(200);
        await downloads.answerAll(answered);
      }
      // The screen has shown the outcome once nothing on it is busy any more.
      await poll(() => page.locator('[aria-busy="true"]').count()).toBe(0);
      await page.waitForTimeout(300);

      expect({
        requests: requests?.sent ?? 0,
        files: downloads?.urls.length ?? 0,
        failures: (await page.getByRole('alert').allTextContents()).filter((text) => text.trim() !== ''),
        uncaught,
      }).toEqual({
        requests: row.sends ? 1 : 0,
        files: row.saves ? 1 : 0,
        failures: [],
        uncaught: [],
      });
    } finally {
      await suite.bridge.clearFaults();
    }
  });
});

describe('a write whose screen is read again meanwhile', () => {
  it('keeps a removed silence window gone when an earlier read of the list answers last', async () => {
    await suite.bridge.control('POST', '/api/norv/silences', {
      name: 'ward-9-works',
      startUtc: new Date(Date.now() - HOUR_MS).toISOString(),
      endUtc: new Date(Date.now() + HOUR_MS).toISOString(),
    });
    const page = await suite.open('/silences');
    const remove = button(page, 'Remove ward-9-works');
    await remove.waitFor();

    // The read that follows the create is answered only after the remove's own read.
    let release: () => void = () => undefined;
    const released = new Promise<void>((resolve) => (release = resolve));
    let held = false;
    await page.route(
      (url) => url.pathname === '/api/norv/silences',
      async (route) => {
        if (route.request().method() !== 'GET' || held) return route.continue();
        held = true;
        const response = await route.fetch();
        await released;
        await route.fulfill({ response });
      },
    );
    await page.getByRole('textbox', { name: 'Window name' }).fill('late-read');
    await button(page, 'Create window').click();
    await poll(() => held).toBe(true);
    await remove.click();
    await remove.waitFor({ state: 'detached' });

    release();
    await poll(() => button(page, 'Create window').getAttribute('aria-busy')).toBeNull();
    await button(page, 'Remove late-read').waitFor();
    expect(await remove.count()).toBe(0);
    expect((await page.getByRole('alert').allTextContents()).filter((text) => text.trim() !== '')).toEqual(
      [],
    );
  });
});
