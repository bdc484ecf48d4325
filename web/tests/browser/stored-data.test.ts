import { CONTRACT_DIGEST, CONTRACT_VERSION } from '@/client-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium, type ChromiumSession } from './support/chromium';
import { bundleClientCore } from './support/client-core-bundle';
import { openCorePage, type CorePage, type CoreWindow } from './support/core-page';
import { startStaticServer, type StaticServer } from './support/static-server';
import { WEB_OUT } from './support/web-out';

// What the page finds in local storage when it loads is whatever an earlier
// build, another tool or a damaged profile left there. The client core is
// loaded into a page whose storage already holds it.

let server: StaticServer;
let browser: ChromiumSession;
let bundle: string;
const opened: CorePage[] = [];

// No Bridge is needed; the shell points at an address nothing listens on.
const NO_BRIDGE = 'http://127.0.0.1:1';
const LEDGER_KEY = 'corvane:norv:paid-value-history-v1';
const ACTOR = '11111111-1111-4111-8111-111111111111';
const WORKSPACE = '22222222-2222-4222-9222-222222222222';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

beforeAll(async () => {
  [bundle, server, browser] = await Promise.all([
    bundleClientCore(),
    startStaticServer(WEB_OUT),
    launchChromium(),
  ]);
});

afterEach(async () => {
  for (const { page, errors } of opened.splice(0)) {
    expect(errors).toEqual([]);
    await page.close();
  }
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

async function openWithStorage(entries: Record<string, string>) {
  const corePage = await openCorePage(browser, server.origin, bundle, NO_BRIDGE, entries);
  opened.push(corePage);
  return corePage.page;
}

function receipt(eventId: string, members: Record<string, unknown> = {}) {
  return {
    schemaVersion: 1,
    contractVersion: CONTRACT_VERSION,
    contractDigest: CONTRACT_DIGEST,
    eventId,
    occurredAt: '2026-06-30T10:00:00.000Z',
    event: 'norv/paid_actionable_catch_recorded',
    distinctId: ACTOR,
    workspaceId: WORKSPACE,
    properties: {
      surface: 'desktop',
      catchKind: 'drift',
      corvaneContractVersion: CONTRACT_VERSION,
      corvaneProduct: 'norv',
      corvaneValueMoment: 'first',
    },
    ...members,
  };
}

const KEPT = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa';
const OTHER = 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb';
const document = (value: unknown) => JSON.stringify(value);

interface LedgerCase {
  name: string;
  stored: string;
  /** Whether the stored identity survives. */
  keepsIdentity: boolean;
  /** The event ids of the receipts that survive loading, in stored order. */
  kept: string[];
}

const LEDGER_CASES: LedgerCase[] = [
  { name: 'text that is not JSON', stored: '{"schemaVersion":1,"identity":', keepsIdentity: false, kept: [] },
  { name: 'a list instead of a document', stored: document([receipt(KEPT)]), keepsIdentity: false, kept: [] },
  { name: 'JSON null', stored: 'null', keepsIdentity: false, kept: [] },
  {
    name: 'an identity that is not an object, and receipts that are not a list',
    stored: document({ schemaVersion: 1, identity: 'me', receipts: { 0: receipt(KEPT) } }),
    keepsIdentity: false,
    kept: [],
  },
  {
    name: 'identifiers that are not UUIDs',
    stored: document({ schemaVersion: 1, identity: { distinctId: 'user-7', workspaceId: 42 }, receipts: [] }),
    keepsIdentity: false,
    kept: [],
  },
  {
    name: 'foreign, damaged and repeated receipts beside a good one',
    stored: document({
      schemaVersion: 1,
      identity: { distinctId: ACTOR, workspaceId: WORKSPACE },
      receipts: [
        receipt(KEPT),
        receipt(KEPT, { occurredAt: '2026-07-01T10:00:00.000Z' }),
        receipt(OTHER, { extra: true }),
        receipt(OTHER, { contractDigest: '0'.repeat(64) }),
        receipt(OTHER, { occurredAt: '2026-06-30T10:00:00Z' }),
        receipt(OTHER, { properties: { surface: 'desktop', catchKind: 'drift' } }),
        'a receipt',
        null,
      ],
    }),
    keepsIdentity: true,
    kept: [KEPT],
  },
];

describe('a damaged value ledger in storage', () => {
  it.each(LEDGER_CASES)('$name is loaded without what is wrong, then repaired', async (testCase) => {
    const page = await openWithStorage({ [LEDGER_KEY]: testCase.stored });
    const seen = await page.evaluate(() => {
      const core = (window as unknown as CoreWindow).__clientCore;
      const history = core.norvValueHistory;
      const atLoad = { identity: history.getIdentity(), ids: history.getSnapshot().map((r) => r.eventId) };
      const recorded = core.recordNorvCatch('Schema drift');
      return { atLoad, recorded, stored: window.localStorage.getItem('corvane:norv:paid-value-history-v1') };
    });

    expect(seen.atLoad.ids).toEqual(testCase.kept);
    if (testCase.keepsIdentity) {
      expect(seen.atLoad.identity).toEqual({ distinctId: ACTOR, workspaceId: WORKSPACE });
    } else {
      expect(seen.atLoad.identity.distinctId).toMatch(UUID);
      expect(seen.atLoad.identity.workspaceId).toMatch(UUID);
      expect(seen.atLoad.identity.distinctId).not.toBe(ACTOR);
    }
    expect(seen.recorded).toMatchObject({ ok: true, duplicate: false });

    // The next write leaves a clean document: the identity in use and only valid receipts.
    const stored = JSON.parse(seen.stored ?? 'null') as {
      schemaVersion: number;
      identity: unknown;
      receipts: { eventId: string; properties: Record<string, string> }[];
    };
    expect(stored.schemaVersion).toBe(1);
    expect(stored.identity).toEqual(seen.atLoad.identity);
    expect(stored.receipts.map((r) => r.eventId)).toEqual([
      ...testCase.kept,
      seen.recorded.ok ? seen.recorded.receipt.eventId : '',
    ]);
    expect(stored.receipts.at(-1)?.properties.catchKind).toBe('shape');
  });
});

describe('damaged preferences in storage', () => {
  it('fall back to their defaults and are replaced by the next save', async () => {
    const cases = [
      { appearance: '{"alertPeekMessageLayout":', contrast: 'TRUE' },
      { appearance: 'null', contrast: '1' },
      { appearance: '["wrap"]', contrast: '{"on":true}' },
      { appearance: '{"alertPeekMessageLayout":"WRAP"}', contrast: 'true ' },
      { appearance: '"wrap"', contrast: '' },
    ];
    for (const { appearance, contrast } of cases) {
      const page = await openWithStorage({
        'norv:appearance': appearance,
        'corvane:shell:high-contrast': contrast,
        'norv:fleet:density': '{"broken',
      });
      const seen = await page.evaluate(() => {
        const core = (window as unknown as CoreWindow).__clientCore;
        const read = {
          appearance: core.getNorvAppearancePreferences(),
          highContrast: core.getHighContrast(),
          density: core.kvStore.getJSON('norv:fleet:density'),
          densityText: core.kvStore.getString('norv:fleet:density'),
        };
        core.applyPersistedHighContrast();
        const attribute = window.document.documentElement.getAttribute('data-contrast');
        core.saveNorvAppearancePreferences({ alertPeekMessageLayout: 'wrap' });
        core.setHighContrast(true);
        return {
          read,
          attribute,
          after: {
            appearance: core.getNorvAppearancePreferences(),
            highContrast: core.getHighContrast(),
            stored: window.localStorage.getItem('corvane:shell:high-contrast'),
          },
        };
      });
      expect(seen.read, appearance).toEqual({
        appearance: { alertPeekMessageLayout: 'scroll' },
        highContrast: false,
        density: null,
        densityText: '{"broken',
      });
      expect(seen.attribute).toBeNull();
      expect(seen.after).toEqual({
        appearance: { alertPeekMessageLayout: 'wrap' },
        highContrast: true,
        stored: 'true',
      });
    }
  });
});
