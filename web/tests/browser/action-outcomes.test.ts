import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { emitShellEvent } from './support/shell-stand-in';
import { defineStandInSuite } from './support/standin-suite';

// Each action says what became of it, in Chromium against the stand-in Bridge: the
// query builder's export, the case workspace's copies, its assignment and a write the
// Bridge refuses with a body that is not JSON.

const suite = defineStandInSuite({ NORV_STANDIN_ALERTS_PER_HOUR: '0', NORV_STANDIN_ALERT_CASES: '27' });

const EXPORT_NAME = 'norv-analytics-messages_total-24h.csv';
const SAVED_PATH = `/home/ops/Downloads/${EXPORT_NAME}`;

/** Makes the page's clipboard take or refuse every write, before the page's scripts run. */
async function clipboard(page: Page, refuses: boolean): Promise<void> {
  await page.addInitScript((isRefused) => {
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        writeText: async () => {
          if (isRefused) throw new DOMException('Write permission denied.', 'NotAllowedError');
        },
      },
    });
  }, refuses);
}

/** Presses "Export CSV" and answers the download as the shell would. */
async function exportAnswered(page: Page, settle: (url: string) => [string, unknown]): Promise<void> {
  await page.getByRole('button', { name: 'Run Query' }).waitFor();
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Export CSV' }).click();
  const url = (await download).url();
  await emitShellEvent(page, 'download-started', { url });
  const [event, payload] = settle(url);
  await emitShellEvent(page, event, payload);
}

async function openCase(page: Page, id: string): Promise<void> {
  await page.goto(`${suite.server.origin}/alert?alertId=${id}`);
  await page.getByTestId('alert-workspace').waitFor();
}

interface OutcomeCase {
  action: string;
  run: (page: Page) => Promise<void>;
  shows: string;
}

const CASES: OutcomeCase[] = [
  {
    action: 'an export the shell saved',
    run: async (page) => {
      await page.goto(`${suite.server.origin}/query`);
      await exportAnswered(page, (url) => [
        'download-finished',
        { url, fileName: EXPORT_NAME, path: SAVED_PATH },
      ]);
    },
    shows: `Saved ${EXPORT_NAME} to ${SAVED_PATH}.`,
  },
  {
    action: 'an export the shell could not save',
    run: async (page) => {
      await page.goto(`${suite.server.origin}/query`);
      await exportAnswered(page, (url) => ['download-failed', { url, message: 'No space left on device' }]);
    },
    shows: `Could not save ${EXPORT_NAME}: No space left on device`,
  },
  {
    action: 'a copied link',
    run: async (page) => {
      await clipboard(page, false);
      await openCase(page, 'case-seed-00011');
      await page.getByRole('button', { name: 'Copy link' }).click();
    },
    shows: 'Link copied.',
  },
  {
    action: 'a link the clipboard refused',
    run: async (page) => {
      await clipboard(page, true);
      await openCase(page, 'case-seed-00011');
      await page.getByRole('button', { name: 'Copy link' }).click();
    },
    shows: 'The link could not be copied: Write permission denied.',
  },
  {
    action: 'evidence the clipboard refused',
    run: async (page) => {
      await clipboard(page, true);
      // A case whose evidence the stand-in keeps.
      await openCase(page, 'case-seed-00007');
      await page.getByRole('button', { name: 'Copy', exact: true }).click();
    },
    shows: 'The evidence could not be copied: Write permission denied.',
  },
  {
    action: 'an assignment whose members read failed',
    run: async (page) => {
      await openCase(page, 'case-seed-00012');
      await suite.bridge.armFault({
        kind: 'http-error',
        path: '/api/norv/workspaces/',
        status: 502,
        times: 1,
      });
      await page.getByRole('button', { name: 'Assign to me' }).click();
    },
    shows:
      'The workspace members could not be read, so the owner was not changed: ' +
      'The Bridge returned an unexpected response (HTTP 502 body is not JSON)',
  },
  {
    action: 'a write refused with a body that is not JSON',
    run: async (page) => {
      await openCase(page, 'case-seed-00013');
      await suite.bridge.armFault({
        kind: 'http-error',
        path: '/api/norv/alerts/case-seed-00013/',
        method: 'POST',
        status: 503,
        times: 1,
      });
      await page.getByRole('button', { name: /^(Investigate|Return to open)$/ }).click();
    },
    shows: 'The Bridge returned an unexpected response (HTTP 503 body is not JSON)',
  },
];

describe('the outcome of an action', () => {
  it.each(CASES)('is shown for $action', async ({ run, shows }) => {
    const page = await suite.open();
    const uncaught: string[] = [];
    page.on('pageerror', (error) => uncaught.push(error.message));
    try {
      await run(page);
      await page.getByText(shows, { exact: true }).waitFor({ timeout: 15_000 });
      expect(uncaught).toEqual([]);
    } finally {
      await suite.bridge.clearFaults();
    }
  });
});
