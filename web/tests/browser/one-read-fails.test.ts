import type { Locator, Page } from 'playwright-core';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { FaultKind } from './support/standin-bridge';
import { defineStandInSuite } from './support/standin-suite';

// A screen that reads several things must say in place of each section whose own read
// failed that it could not be read, with the reason and a Retry that reads it again, while
// the other sections show what did answer; a read that never answers ends the same way
// once the read time limit passes.

const suite = defineStandInSuite({
  NORV_STANDIN_ALERTS_PER_HOUR: '0',
  NORV_STANDIN_ALERT_CASES: '4',
});

// The page's read time limit in these tests, instead of half a minute.
const READ_LIMIT_MS = 4_000;

// The reason each fault gives the client.
const REASONS: Partial<Record<FaultKind, RegExp>> = {
  'http-error': /HTTP 502 body is not JSON/,
  latency: /The Bridge did not answer/,
};

interface Row {
  route: string;
  /** The one path whose GET fails. */
  path: string;
  kind: 'http-error' | 'latency';
  /** The title of the section's failed state, or its sentence where it has no heading. */
  failed: string | RegExp;
  /** What the sections whose reads answered show meanwhile. */
  present: (string | RegExp)[];
  /** What the section shows once its read answers again. */
  after: string | RegExp;
  /** What the operator does first to reach the section, when it is not shown at once. */
  prepare?: (page: Page) => Promise<void>;
  /** Texts that must not be shown: claims about unread data, a raw id for a title. */
  claims: (string | RegExp)[];
}

// The assistant's pane, opened beside the screen (it stays open once opened).
async function openAssistantPane(page: Page): Promise<void> {
  await page.getByRole('button', { name: /^(Show|Hide) right panel$/ }).waitFor();
  const show = page.getByRole('button', { name: 'Show right panel', exact: true });
  if ((await show.count()) > 0) await show.click();
  await page.getByTestId('assistant-pane').waitFor();
}

// The pair sections read for one interface and message type, picked by the operator.
async function pickPair(page: Page): Promise<void> {
  await page.getByRole('combobox', { name: 'Interface' }).click();
  await page.getByRole('option').nth(1).click();
  const mix = page.locator('section[aria-labelledby="network-message-mix"]');
  await mix.getByRole('row').nth(1).click();
}

// A listed case whose latest occurrence kept its evidence, for the peek's two reads.
let peeked = { id: '', occurrence: '' };

// The peek of that case, opened by a click on its row.
async function openPeek(page: Page): Promise<void> {
  await page.locator(`[data-cv-row-id="${peeked.id}"]`).click();
}

// A partner with traffic, so both its totals and its interfaces have something to show.
let partner = { id: '', name: '' };

const ROWS: (() => Row)[] = [
  () => ({
    route: '/metrics',
    path: '/api/norv/interfaces',
    kind: 'http-error',
    failed: 'Interface breakdown unavailable',
    present: ['Total Messages', 'Avg Latency'],
    after: 'Interface Breakdown',
    claims: ['No interface data available'],
  }),
  () => ({
    route: '/sources',
    path: '/api/norv/sources/config',
    kind: 'http-error',
    failed: 'Monitoring configuration unavailable',
    present: ['Consecutive failures'],
    after: 'Monitoring configuration',
    claims: ['No source configurations'],
  }),
  () => ({
    route: `/partners/${encodeURIComponent(partner.id)}`,
    path: `/api/norv/partners/${partner.id}/metrics`,
    kind: 'http-error',
    failed: 'Partner totals unavailable',
    present: [partner.name, /^Interfaces \(\d+\)$/],
    after: 'Total messages',
    claims: ['No traffic yet'],
  }),
  () => ({
    route: `/partners/${encodeURIComponent(partner.id)}`,
    path: `/api/norv/partners/${partner.id}/scorecard`,
    kind: 'http-error',
    failed: 'Partner interfaces unavailable',
    present: ['Total messages', 'Error rate'],
    after: /^Interfaces \(\d+\)$/,
    claims: ['No traffic yet', partner.id],
  }),
  () => ({
    route: '/evidence',
    path: '/api/norv/healing/audit',
    kind: 'http-error',
    failed: 'Remediation audit trail unavailable',
    present: ['Recommended action'],
    after: 'Actor',
    claims: ['No remediation actions recorded yet'],
  }),
  () => ({
    route: '/evidence',
    path: '/api/norv/intelligence/impact-reports',
    kind: 'http-error',
    failed: 'Impact reports unavailable',
    present: ['Actor'],
    after: 'Recommended action',
    claims: ['No first-catch evidence yet', '$0'],
  }),
  () => ({
    route: '/sources',
    path: '/api/norv/sources',
    kind: 'http-error',
    failed: 'Source registry unavailable',
    present: ['Monitoring configuration'],
    after: 'Consecutive failures',
    claims: ['No sources configured'],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/throughput',
    kind: 'http-error',
    failed: 'Throughput per interface could not be read.',
    present: ['Share of total'],
    after: 'Hours with traffic',
    claims: [],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/message-mix',
    kind: 'http-error',
    failed: 'Message-mix, cumulative share could not be read.',
    present: ['Hours with traffic'],
    after: 'Share of total',
    claims: [],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/alerts',
    kind: 'http-error',
    failed: 'Alert history per interface x kind could not be read.',
    present: ['Hours with traffic'],
    after: 'Raised',
    claims: [],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/allowlisted-leaves',
    kind: 'http-error',
    failed: 'Allowlisted leaves unavailable',
    prepare: pickPair,
    present: ['Share of total'],
    after: 'Share of occurrences',
    claims: [],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/drift',
    kind: 'http-error',
    failed: 'Drift timeline per interface could not be read.',
    prepare: pickPair,
    present: ['Share of total', 'Share of occurrences'],
    after: /learned bucket holds/,
    claims: [],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/code-distribution',
    kind: 'http-error',
    failed: 'Coded-value distribution could not be read.',
    prepare: pickPair,
    present: ['Share of total', /learned bucket holds/],
    after: 'Share of occurrences',
    claims: [],
  }),
  () => ({
    route: '/query',
    path: '/api/norv/interfaces',
    kind: 'http-error',
    failed: /^Interfaces could not be read\. /,
    present: ['Run Query'],
    after: 'All interfaces',
    claims: [],
  }),
  () => ({
    route: '/alerts',
    path: '/api/norv/workspaces/local/alert-views',
    kind: 'http-error',
    failed: /^Saved views could not be read\. /,
    present: ['Active Alerts', 'Severity / status'],
    after: 'No saved view',
    claims: [],
  }),
  () => ({
    route: '/alerts',
    path: '/api/norv/alerts/workbench',
    kind: 'http-error',
    failed: 'Alert queue unavailable',
    present: ['No saved view'],
    after: 'Severity / status',
    claims: [/^No alerts/, 'Active Alerts'],
  }),
  () => ({
    route: '/alerts',
    path: '/api/norv/alerts',
    kind: 'http-error',
    failed: 'Alert feed unavailable',
    present: ['Severity / status'],
    after: 'Severity / status',
    claims: [],
  }),
  () => ({
    route: '/alerts',
    path: `/api/norv/alerts/${encodeURIComponent(peeked.id)}`,
    kind: 'http-error',
    failed: 'Alert details unavailable',
    prepare: openPeek,
    present: ['Severity / status'],
    after: 'Observed',
    claims: ['Not established', 'Evidence is not available for this occurrence.'],
  }),
  () => ({
    route: '/alerts',
    path: `/api/norv/alert-occurrences/${encodeURIComponent(peeked.occurrence)}/evidence`,
    kind: 'http-error',
    failed: 'Evidence unavailable',
    prepare: openPeek,
    present: ['Observed', 'Raw HL7 excerpt'],
    after: /^MSH\|/,
    claims: ['Evidence is not available for this occurrence.'],
  }),
  () => ({
    route: '/healing',
    path: '/api/norv/healing/queue',
    kind: 'http-error',
    failed: 'Remediation review unavailable',
    present: ['Per-Interface Status'],
    after: 'Review Outcomes',
    claims: [],
  }),
  () => ({
    route: '/healing',
    path: '/api/norv/healing/audit',
    kind: 'http-error',
    failed: 'Remediation review unavailable',
    present: ['Per-Interface Status'],
    after: 'Review Outcomes',
    claims: [],
  }),
  () => ({
    route: '/metrics',
    path: '/api/norv/interfaces',
    kind: 'latency',
    failed: 'Interface breakdown unavailable',
    present: ['Total Messages'],
    after: 'Interface Breakdown',
    claims: ['No interface data available'],
  }),
  () => ({
    route: '/sources',
    path: '/api/norv/sources/config',
    kind: 'latency',
    failed: 'Monitoring configuration unavailable',
    present: ['Consecutive failures'],
    after: 'Monitoring configuration',
    claims: [],
  }),
  () => ({
    route: '/metrics',
    path: '/api/norv/dashboard',
    kind: 'latency',
    failed: 'Metrics unavailable',
    present: [],
    after: 'Total Messages',
    claims: [/No messages in the last/],
  }),
  () => ({
    route: '/',
    path: '/api/norv/interfaces',
    kind: 'latency',
    failed: 'Interfaces unavailable',
    present: ['Fleet overview'],
    after: 'Monitoring topology',
    claims: ['No interfaces configured'],
  }),
  () => ({
    route: '/alerts',
    path: '/api/norv/alerts/workbench',
    kind: 'latency',
    failed: 'Alert queue unavailable',
    present: ['No saved view'],
    after: 'Severity / status',
    claims: [/^No alerts/],
  }),
  () => ({
    route: '/alerts',
    path: '/api/norv/alerts',
    kind: 'latency',
    failed: 'Alert feed unavailable',
    present: ['Severity / status'],
    after: 'Severity / status',
    claims: [],
  }),
  () => ({
    route: '/alerts',
    path: `/api/norv/alerts/${encodeURIComponent(peeked.id)}`,
    kind: 'latency',
    failed: 'Alert details unavailable',
    prepare: openPeek,
    present: ['Severity / status'],
    after: 'Observed',
    claims: ['Not established', 'Evidence is not available for this occurrence.'],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/drift',
    kind: 'latency',
    failed: 'Drift timeline per interface could not be read.',
    prepare: pickPair,
    present: ['Share of total', 'Share of occurrences'],
    after: /learned bucket holds/,
    claims: [],
  }),
  () => ({
    route: '/network',
    path: '/api/norv/network/code-distribution',
    kind: 'latency',
    failed: 'Coded-value distribution could not be read.',
    prepare: pickPair,
    present: ['Share of total', /learned bucket holds/],
    after: 'Share of occurrences',
    claims: [],
  }),
  () => ({
    route: '/evidence',
    path: '/api/norv/healing/audit',
    kind: 'latency',
    failed: 'Remediation audit trail unavailable',
    present: ['Recommended action'],
    after: 'Actor',
    claims: ['No remediation actions recorded yet'],
  }),
  () => ({
    route: '/sources',
    path: '/api/ai/config',
    kind: 'http-error',
    failed: /^Where inference runs could not be read\. /,
    prepare: openAssistantPane,
    present: ['Consecutive failures'],
    after: 'No PHI leaves this device',
    claims: ['Checking where inference runs'],
  }),
  () => ({
    route: '/sources',
    path: '/api/ai/models/status',
    kind: 'http-error',
    failed: /^The on-device model status could not be read\. /,
    prepare: openAssistantPane,
    present: ['No PHI leaves this device'],
    after: 'Ask about interface health, traffic patterns, alerts, or the current view.',
    claims: [/^No usable model provider is ready\./],
  }),
];

/** The one drawn element whose own text is exactly `text`, or matches it. */
function shown(page: Page, text: string | RegExp): Locator {
  return page.getByText(text, { exact: true }).first();
}

// A failed state is an alert holding its title, as a heading or as the section's sentence.
const failedState = (page: Page, title: string | RegExp) =>
  page
    .getByRole('alert')
    .filter({ has: page.getByText(title, { exact: true }) })
    .filter({ has: page.getByRole('button', { name: 'Retry', exact: true }) });

beforeAll(async () => {
  const partners = (await suite.bridge.control('GET', '/api/norv/partners')) as {
    id: string;
    name: string;
    totalMessages: number;
  }[];
  const busy = partners.find((entry) => entry.totalMessages > 0);
  if (!busy) throw new Error('the stand-in has no partner with traffic');
  partner = { id: busy.id, name: busy.name };
  const cases = (await suite.bridge.control(
    'GET',
    '/api/norv/alerts/workbench?status=Open%2CInvestigating&limit=50',
  )) as { items: { id: string }[] };
  for (const { id } of cases.items) {
    const detail = (await suite.bridge.control('GET', `/api/norv/alerts/${encodeURIComponent(id)}`)) as {
      latestOccurrence: { id: string; evidenceAvailable: boolean };
    };
    if (!detail.latestOccurrence.evidenceAvailable) continue;
    peeked = { id, occurrence: detail.latestOccurrence.id };
    break;
  }
  if (!peeked.id) throw new Error('the stand-in lists no case with evidence');
});

afterEach(async () => {
  await suite.bridge.clearFaults();
});

describe('one read of a screen failing alone', () => {
  // Named by the failed state and the read failing; the partner's id is known only later.
  it.each(
    ROWS.map((makeRow) => {
      const row = makeRow();
      return [
        String(row.failed),
        row.path
          .replace('/api/norv/partners//', '/api/norv/partners/…/')
          .replace(/^\/api\/norv\/alerts\/$/, '/api/norv/alerts/…')
          .replace('/alert-occurrences//', '/alert-occurrences/…/'),
        row.kind,
        makeRow,
      ] as const;
    }),
  )('%s when %s fails (%s)', async (_title, _path, _kind, makeRow) => {
    const row = makeRow();
    await suite.bridge.armFault({
      kind: row.kind,
      path: row.path,
      exact: true,
      method: 'GET',
      times: 0,
      ...(row.kind === 'latency' ? { latencyMs: 120_000 } : {}),
    });
    const page = await suite.open();
    await page.addInitScript((limit) => {
      (window as { __NORV_READ_TIME_LIMIT_MS__?: number }).__NORV_READ_TIME_LIMIT_MS__ = limit;
    }, READ_LIMIT_MS);
    await page.goto(suite.server.origin + row.route);
    await row.prepare?.(page);

    const failed = failedState(page, row.failed);
    await failed.waitFor({ timeout: READ_LIMIT_MS + 15_000 });
    await expect.poll(() => failed.textContent(), { timeout: 5_000 }).toMatch(REASONS[row.kind]!);
    const retry = failed.getByRole('button', { name: 'Retry', exact: true });
    expect(await retry.isVisible()).toBe(true);
    for (const text of row.present) await shown(page, text).waitFor({ timeout: 15_000 });
    for (const claim of row.claims) {
      expect(await shown(page, claim).isVisible(), `claims ${String(claim)}`).toBe(false);
    }

    await suite.bridge.clearFaults();
    await retry.click();
    await expect.poll(() => failedState(page, row.failed).count(), { timeout: 15_000 }).toBe(0);
    await shown(page, row.after).waitFor({ timeout: 15_000 });
  });
});

describe('the alert queue beside its feed', () => {
  const badge = (page: Page) => page.getByTestId('dock-badge-live-alert-tail');

  it('brings the feed to the live tail, and shows the workbench, while the interface list never answers', async () => {
    await suite.bridge.armFault({
      kind: 'latency',
      path: '/api/norv/interfaces',
      exact: true,
      method: 'GET',
      times: 0,
      latencyMs: 120_000,
    });
    const page = await suite.open('/alerts');
    await badge(page).waitFor({ timeout: 25_000 });
    expect(Number(await badge(page).textContent())).toBeGreaterThan(0);
    await page.locator('[data-cv-row-id]').first().waitFor();
    expect(await failedState(page, 'Alert feed unavailable').count()).toBe(0);
  });
});

describe('the live tail beside a feed that could not be read', () => {
  it('says so in place of an empty tail, and its Retry reads the feed again', async () => {
    await suite.bridge.armFault({
      kind: 'http-error',
      path: '/api/norv/alerts',
      exact: true,
      method: 'GET',
      times: 0,
    });
    const page = await suite.open('/alerts');
    await page.getByRole('button', { name: 'Show bottom dock', exact: true }).click();
    const tail = page.getByRole('tabpanel');
    const failed = tail
      .getByRole('alert')
      .filter({ has: page.getByText('Alert feed unavailable', { exact: true }) });
    await failed.waitFor({ timeout: 20_000 });
    expect(await failed.textContent()).toMatch(REASONS['http-error']!);
    expect(await tail.getByText('No alerts yet').count()).toBe(0);

    await suite.bridge.clearFaults();
    await failed.getByRole('button', { name: 'Retry', exact: true }).click();
    await tail.getByTestId('live-alert-row').first().waitFor({ timeout: 15_000 });
    await expect.poll(() => failed.count()).toBe(0);
  });
});

describe("the assistant's model status still being read", () => {
  it('says the provider is being checked, not that none is ready', async () => {
    await suite.bridge.armFault({
      kind: 'latency',
      path: '/api/ai/models/status',
      exact: true,
      method: 'GET',
      times: 0,
      latencyMs: 120_000,
    });
    const page = await suite.open('/sources');
    await openAssistantPane(page);
    const notice = page.getByTestId('unavailable-notice');
    await notice.getByText('Checking the model provider…', { exact: true }).waitFor();
    expect(await page.getByText(/^No usable model provider is ready\./).count()).toBe(0);
  });
});
