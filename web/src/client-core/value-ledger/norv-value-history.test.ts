import { afterEach, describe, expect, it, vi } from 'vitest';
import { removeFakeShell } from '../fixtures/shell';
import { __resetKvStoreForTests, kvStore } from '../storage/kv-store';
import { CONTRACT_DIGEST } from './contract';
import { norvValueHistory, recordInvestigationReduction, recordNorvCatch } from './norv-value-history';

const KEY = 'corvane:norv:paid-value-history-v1';
const ACTOR = '11111111-1111-4111-8111-111111111111';
const WORKSPACE = '22222222-2222-4222-9222-222222222222';

afterEach(removeFakeShell);

describe("the page's value history", () => {
  it('reads a ledger kept only in the shell store file once that file is loaded', async () => {
    window.localStorage.clear();
    __resetKvStoreForTests();
    norvValueHistory.reload();
    const storedReceipt = {
      schemaVersion: 1,
      contractVersion: '2026-08-paid-value.v1',
      contractDigest: CONTRACT_DIGEST,
      eventId: 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa',
      occurredAt: '2026-06-30T10:00:00.000Z',
      event: 'norv/paid_actionable_catch_recorded',
      distinctId: ACTOR,
      workspaceId: WORKSPACE,
      properties: {
        surface: 'desktop',
        catchKind: 'drift',
        corvaneContractVersion: '2026-08-paid-value.v1',
        corvaneProduct: 'norv',
        corvaneValueMoment: 'first',
      },
    };
    const fileEntries = new Map<string, unknown>([
      [
        KEY,
        JSON.stringify({
          schemaVersion: 1,
          identity: { distinctId: ACTOR, workspaceId: WORKSPACE },
          receipts: [storedReceipt],
        }),
      ],
    ]);
    window.__NORV_INTERNALS__ = { invoke: async () => null };
    window.__NORV__ = {
      store: {
        load: vi.fn(async () => ({
          entries: async () => [...fileEntries.entries()],
          set: async (key: string, value: unknown) => void fileEntries.set(key, value),
          save: async () => undefined,
        })) as never,
      },
    };
    expect(norvValueHistory.getSnapshot()).toEqual([]);
    await kvStore.hydrate();
    expect(norvValueHistory.getIdentity()).toEqual({ distinctId: ACTOR, workspaceId: WORKSPACE });
    expect(norvValueHistory.getSnapshot().map((r) => r.eventId)).toEqual([storedReceipt.eventId]);

    expect(recordNorvCatch('Schema drift')).toMatchObject({
      ok: true,
      receipt: { properties: { catchKind: 'shape' } },
    });
    expect(recordInvestigationReduction('2h')).toEqual({
      ok: false,
      reason: "paid-value property 'reductionBucket' has an unknown enum value",
    });
    await new Promise((resolve) => setTimeout(resolve, 0));
    const fileDocument = JSON.parse(String(fileEntries.get(KEY)));
    expect(fileDocument.receipts).toHaveLength(2);
  });
});
