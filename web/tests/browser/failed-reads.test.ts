import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { installShell } from './support/shell-stand-in';
import type { FaultKind } from './support/standin-bridge';
import { defineStandInSuite, SIGNED_IN_SESSION } from './support/standin-suite';

// Every route of the console with the Bridge's API failing while its health check still
// passes, so the gate lets the page through: each screen must say in view that its read
// failed, with the reason and a Retry, and must not claim anything about the data it
// could not read (an empty list, a zero tile, an empty graph).

const suite = defineStandInSuite({
  NORV_STANDIN_ALERTS_PER_HOUR: '0',
  NORV_STANDIN_ALERT_CASES: '4',
});

// The API families the page reads; the health check stays out of them.
const API_PREFIXES = ['/api/norv/', '/api/ai/'];

const FAULTS: FaultKind[] = ['http-error', 'malformed-json', 'refuse'];

// The reason each fault gives the client; a screen may also name the Bridge in words of its own.
const REASONS: Record<string, RegExp> = {
  'http-error': /body is not JSON|HTTP 502|Bridge/i,
  'malformed-json': /body is not JSON|not valid JSON|unexpected response|malformed|Bridge/i,
  refuse: /reach the Bridge|network|failed to fetch|Bridge/i,
};

interface Route {
  path: string;
  /**
   * False for a screen that reads nothing from the Bridge when it opens (a launcher, a
   * tool that reads on demand, a list kept by the page); it must still not crash.
   */
  reads?: false;
  /** The label of the failed state's button that reads again, when it is not "Retry". */
  retry?: string;
  /** Texts that claim something about data the screen could not read. */
  claims: (string | RegExp)[];
}

// Every screen of the console and the claims it makes when its data is empty.
const ROUTES: Route[] = [
  { path: '/', claims: ['No interfaces configured', /^0$/] },
  { path: '/dashboards', reads: false, claims: [/No .* yet/, /^0$/] },
  { path: '/sources', claims: ['No sources configured', 'No source configurations'] },
  { path: '/metrics', claims: [/No messages in the last/, 'No interface data available'] },
  { path: '/alerts', claims: [/No alerts/, /^\$0$/, /^0$/] },
  { path: '/alert?alertId=case-seed-00001', claims: [/not retained/i, /No evidence/i] },
  { path: '/alerts/%5F', claims: [/No alerts/, 'Alert not found'] },
  { path: '/silences', claims: [/No silence windows/] },
  { path: '/drift', claims: ['No commissioned endpoints'] },
  { path: '/traces', reads: false, claims: [/No traces/i] },
  { path: '/inspect', reads: false, claims: [/No messages/i] },
  // A message is not yet served by the Bridge: the inspector always ends in its load failure.
  { path: '/inspect/%5F', reads: false, claims: [/No messages/i, /not found/i] },
  { path: '/deviations', reads: false, claims: [/No deviations/i] },
  { path: '/query', claims: [/No saved queries/i, /No schedules/i, /No report schedules/i] },
  { path: '/review', claims: ['No rules awaiting review'] },
  { path: '/healing', claims: ['No playbooks configured.', /^0$/] },
  { path: '/circuit-breakers', claims: ['No circuit breakers tracked'] },
  { path: '/evidence', claims: ['No first-catch evidence yet', /^\$0$/, /^0$/] },
  { path: '/reports', reads: false, claims: [/No reports/i, /No .* yet/] },
  { path: '/analytics', reads: false, claims: [/No .* yet/, /No data/i, /^0$/] },
  { path: '/analytics/adt', claims: [/No .* yet/, /No data/i, /^0$/] },
  { path: '/analytics/errors', claims: [/No .* yet/, /No data/i, /No errors/i, /^0$/] },
  { path: '/analytics/fleet', claims: [/No .* yet/, /No data/i, /^0$/] },
  { path: '/analytics/labs', claims: [/No .* yet/, /No data/i, /^0$/] },
  { path: '/analytics/pharmacy', claims: [/No .* yet/, /No data/i, /^0$/] },
  { path: '/analytics/query', claims: [/No .* yet/, /No data/i] },
  { path: '/analytics/reports', reads: false, claims: [/No reports/i, /No .* yet/] },
  { path: '/network', claims: [/No .* leaves/i, /No .* yet/] },
  { path: '/partners', claims: ['No trading partners'] },
  { path: '/partners/%5F', claims: [/No .* yet/, /No messages/i, /^0$/] },
  { path: '/vendor-comms', reads: false, claims: [/No vendor/i, /No .* yet/] },
  { path: '/playbooks', reads: false, claims: [/No playbooks/i] },
  { path: '/remediation', reads: false, claims: [/No remediation/i, /No .* yet/] },
  // The monitoring form is kept for the session only (the Bridge has no settings yet), the
  // value history and the suggestions are kept on this device.
  { path: '/settings?tab=monitoring', reads: false, claims: [/No .* configured/i] },
  { path: '/settings?tab=ai', retry: 'Try again', claims: [/No .* configured/i] },
  { path: '/settings?tab=value', reads: false, claims: [/No .* yet/, /^\$0$/] },
  { path: '/settings?tab=suggestions', reads: false, claims: [/No suggestions/i, /No .* yet/] },
];

interface Shown {
  /** The Retry buttons inside an alert, with where they lie. */
  retries: { top: number; bottom: number; left: number; right: number; alert: string }[];
  /** The texts of the drawn elements that hold no other element, trimmed. */
  texts: string[];
  /** Empty states drawn on the screen. */
  emptyStates: string[];
  crashed: boolean;
}

// Runs in the page: what the screen shows now, with the labels a read-again button may carry.
function readScreen(labels: string[]): Shown {
  const drawn = (el: Element) => {
    if (el.closest('[inert], [aria-hidden="true"]')) return false;
    const rect = el.getBoundingClientRect();
    return rect.width > 0 && rect.height > 0 && getComputedStyle(el).visibility === 'visible';
  };
  const retries = [...document.querySelectorAll('[role="alert"] button')]
    .filter((b) => labels.includes(b.textContent?.trim() ?? '') && drawn(b))
    .map((b) => {
      const r = b.getBoundingClientRect();
      return {
        top: r.top,
        bottom: r.bottom,
        left: r.left,
        right: r.right,
        alert: (b.closest('[role="alert"]')?.textContent ?? '').replace(/\s+/g, ' ').trim(),
      };
    });
  const texts: string[] = [];
  for (const el of document.querySelectorAll('body *')) {
    if (el.children.length > 0 || !drawn(el)) continue;
    const text = el.textContent?.replace(/\s+/g, ' ').trim();
    if (text) texts.push(text);
  }
  const emptyStates = [...document.querySelectorAll('[data-slot="empty-state"]')]
    .filter(drawn)
    .map((el) => (el.textContent ?? '').replace(/\s+/g, ' ').trim());
  const crashed =
    !!document.querySelector('[data-testid="route-error"]') ||
    /Something went wrong/.test(document.body.innerText);
  return { retries, texts, emptyStates, crashed };
}

const VIEWPORT = { width: 1280, height: 800 };

function inView(r: { top: number; bottom: number; left: number; right: number }) {
  return r.top >= 0 && r.left >= 0 && r.bottom <= VIEWPORT.height && r.right <= VIEWPORT.width;
}

const matches = (text: string, claim: string | RegExp) =>
  typeof claim === 'string' ? text === claim || text.includes(claim) : claim.test(text);

const claimsShown = (shown: Shown, claims: Route['claims']) =>
  shown.texts.filter((text) => claims.some((claim) => matches(text, claim)));

/**
 * Waits only as long as the screen needs: until it shows a failed state in view, or a claim,
 * or the cap runs out; then gives late reads a moment to land before the final reading.
 */
async function settle(page: Page, route: Route): Promise<Shown> {
  const labels = [route.retry ?? 'Retry'];
  await page.waitForSelector('body[data-ready="true"]');
  const deadline = Date.now() + (route.reads === false ? 0 : 6_000);
  while (Date.now() < deadline) {
    const shown = await page.evaluate(readScreen, labels);
    if (shown.crashed || shown.retries.some(inView)) break;
    if (shown.emptyStates.length > 0 || claimsShown(shown, route.claims).length > 0) break;
    await page.waitForTimeout(150);
  }
  await page.waitForTimeout(400);
  return page.evaluate(readScreen, labels);
}

describe.each(FAULTS)('with the API failing (%s)', (kind) => {
  let page: Page;
  const errors: string[] = [];

  beforeAll(async () => {
    for (const path of API_PREFIXES) await suite.bridge.armFault({ kind, path, times: 0 });
    page = await suite.browser.context.newPage();
    await page.setViewportSize(VIEWPORT);
    page.on('pageerror', (error) => errors.push(error.message));
    await page.addInitScript(() => window.localStorage.setItem('corvane:norv:first-visit-seen', '1'));
    // One page walks every route, as a user would within one session.
    await installShell(page, {
      answers: {
        get_session: { value: SIGNED_IN_SESSION },
        get_bridge_connection: { value: { mode: 'sidecar', apiBase: suite.bridge.base } },
        retry_bridge: { value: null },
        append_diagnostics_log: { value: null },
      },
    });
  });

  afterAll(async () => {
    await page?.close();
    await suite.bridge.clearFaults();
  });

  it.each(ROUTES)('$path says its read failed and claims nothing', async (route) => {
    const { path, reads, claims } = route;
    errors.length = 0;
    await page.goto(suite.server.origin + path);
    const shown = await settle(page, route);
    expect(shown.crashed, 'the screen crashed').toBe(false);
    expect(errors, 'the page threw').toEqual([]);
    if (reads === false) return;
    const visible = shown.retries.filter(inView);
    expect(
      visible.length,
      `no failed state with ${route.retry ?? 'Retry'} in view; such buttons: ${JSON.stringify(shown.retries)}`,
    ).toBeGreaterThan(0);
    expect(
      visible.some((r) => REASONS[kind]!.test(r.alert)),
      `no reason given: ${visible.map((r) => r.alert).join(' | ')}`,
    ).toBe(true);
    expect(shown.emptyStates, 'an empty state claims the data is empty').toEqual([]);
    const claimed = claimsShown(shown, claims);
    expect(claimed, 'texts that claim something about unread data').toEqual([]);
  });
});
