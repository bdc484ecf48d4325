import { describe, expect, it } from 'vitest';
import { CONTRACT_DIGEST } from './contract';
import { classifyCatchKind } from './norv-value-history';
import { createValueLedger, type LedgerStorage } from './value-ledger';

const KEY = 'corvane:norv:paid-value-history-v1';
const ACTOR = '11111111-1111-4111-8111-111111111111';
const WORKSPACE = '22222222-2222-4222-9222-222222222222';

function memoryStorage(initial: Record<string, string> = {}, options: { refuseWrites?: boolean } = {}) {
  const items = new Map(Object.entries(initial));
  const storage: LedgerStorage = {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => {
      if (options.refuseWrites) throw new DOMException('full', 'QuotaExceededError');
      items.set(key, value);
    },
    removeItem: (key) => void items.delete(key),
  };
  return { storage, items };
}

function sequentialIds() {
  let counter = 0;
  return () => `00000000-0000-4000-8000-${String(++counter).padStart(12, '0')}`;
}

function receipt(eventId: string, members: Record<string, unknown> = {}) {
  return {
    schemaVersion: 1,
    contractVersion: '2026-08-paid-value.v1',
    contractDigest: CONTRACT_DIGEST,
    eventId,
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
    ...members,
  };
}

const ID_A = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa';
const ID_B = 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb';

function ledgerWith(receipts: unknown[]) {
  const document = JSON.stringify({
    schemaVersion: 1,
    identity: { distinctId: ACTOR, workspaceId: WORKSPACE },
    receipts,
  });
  const { storage, items } = memoryStorage({ [KEY]: document });
  return { ledger: createValueLedger({ namespace: 'norv', storage, idFactory: sequentialIds() }), items };
}

describe('creating a ledger', () => {
  it.each(['Norv', '9lives', '', 'a'.repeat(41), 'with space'])('refuses the namespace %j', (namespace) => {
    expect(() => createValueLedger({ namespace, storage: memoryStorage().storage })).toThrow(
      'paid-value history namespace must be a stable lowercase key',
    );
  });

  it('refuses an identifier factory that does not make UUIDs', () => {
    expect(() =>
      createValueLedger({ namespace: 'norv', storage: memoryStorage().storage, idFactory: () => 'user-42' }),
    ).toThrow('paid-value history idFactory must return an opaque UUID');
  });

  it('keeps the stored identity and the first of receipts sharing an event id', () => {
    const { ledger } = ledgerWith([
      receipt(ID_A),
      receipt(ID_A, { occurredAt: '2026-06-30T11:00:00.000Z' }),
      receipt(ID_B),
    ]);
    expect(ledger.getIdentity()).toEqual({ distinctId: ACTOR, workspaceId: WORKSPACE });
    expect(ledger.getSnapshot().map((r) => [r.eventId, r.occurredAt])).toEqual([
      [ID_A, '2026-06-30T10:00:00.000Z'],
      [ID_B, '2026-06-30T10:00:00.000Z'],
    ]);
  });

  it.each([
    ['an extra member', receipt(ID_A, { note: 'x' })],
    ['another contract digest', receipt(ID_A, { contractDigest: 'f'.repeat(64) })],
    ['a time without milliseconds', receipt(ID_A, { occurredAt: '2026-06-30T10:00:00Z' })],
    [
      'an unknown enum value',
      receipt(ID_A, { properties: { ...receipt(ID_A).properties, catchKind: 'luck' } }),
    ],
    ['a non-object', 'receipt'],
  ])('drops a stored receipt with %s', (_name, stored) => {
    const { ledger } = ledgerWith([stored, receipt(ID_B)]);
    expect(ledger.getSnapshot().map((r) => r.eventId)).toEqual([ID_B]);
  });

  it('starts empty with a new identity from unreadable storage', () => {
    const { storage } = memoryStorage({ [KEY]: '{not json' });
    const ledger = createValueLedger({ namespace: 'norv', storage, idFactory: sequentialIds() });
    expect(ledger.getSnapshot()).toEqual([]);
    expect(ledger.getIdentity().distinctId).toBe('00000000-0000-4000-8000-000000000001');
  });
});

describe('recording', () => {
  const clock = () => new Date('2026-06-30T12:34:56.789Z');

  it('records a receipt with the system properties and stores the whole document', () => {
    const { storage, items } = memoryStorage();
    const ledger = createValueLedger({ namespace: 'norv', storage, idFactory: sequentialIds(), clock });
    const result = ledger.record('norv/paid_investigation_time_reduction_recorded', {
      surface: 'desktop',
      reductionBucket: '1h_to_4h',
    });
    expect(result).toEqual({
      ok: true,
      duplicate: false,
      receipt: {
        schemaVersion: 1,
        contractVersion: '2026-08-paid-value.v1',
        contractDigest: CONTRACT_DIGEST,
        eventId: '00000000-0000-4000-8000-000000000003',
        occurredAt: '2026-06-30T12:34:56.789Z',
        event: 'norv/paid_investigation_time_reduction_recorded',
        distinctId: '00000000-0000-4000-8000-000000000001',
        workspaceId: '00000000-0000-4000-8000-000000000002',
        properties: {
          surface: 'desktop',
          reductionBucket: '1h_to_4h',
          corvaneContractVersion: '2026-08-paid-value.v1',
          corvaneProduct: 'norv',
          corvaneValueMoment: 'repeat',
        },
      },
    });
    const stored = JSON.parse(items.get(KEY) ?? '{}');
    expect(Object.keys(stored)).toEqual(['schemaVersion', 'identity', 'receipts']);
    expect(stored.receipts).toHaveLength(1);
  });

  it.each<[string, unknown, string]>([
    ['norv/unknown', { surface: 'desktop' }, 'paid-value receipt event is unknown'],
    [
      'norv/paid_actionable_catch_recorded',
      { surface: 'desktop' },
      "required paid-value property 'catchKind' is missing",
    ],
    [
      'norv/paid_investigation_time_reduction_recorded',
      { surface: 'desktop', reductionBucket: '2h' },
      "paid-value property 'reductionBucket' has an unknown enum value",
    ],
    [
      'quillet/paid_regression_caught',
      { surface: 'desktop', extra: 'x' },
      "paid-value property 'extra' is not in the contract",
    ],
    [
      'quillet/paid_regression_caught',
      { surface: 1 },
      "paid-value property 'surface' must be an enum string",
    ],
    ...['constructor', 'toString', 'hasOwnProperty'].map((name): [string, unknown, string] => [
      'quillet/paid_regression_caught',
      { surface: 'desktop', [name]: 'x' },
      `paid-value property '${name}' is not in the contract`,
    ]),
    [
      'quillet/paid_regression_caught',
      JSON.parse('{"surface":"desktop","__proto__":"x"}'),
      "paid-value property '__proto__' is not in the contract",
    ],
    ['quillet/paid_regression_caught', null, "required paid-value property 'surface' is missing"],
  ])('refuses %s with %j', (event, properties, reason) => {
    const { storage, items } = memoryStorage();
    const ledger = createValueLedger({ namespace: 'norv', storage, idFactory: sequentialIds(), clock });
    // Properties as a caller outside the type checker might hand them in.
    expect(ledger.record(event, properties as Record<string, unknown>)).toEqual({ ok: false, reason });
    expect(items.has(KEY)).toBe(false);
  });

  it('reports storage that refuses the write and keeps the snapshot', () => {
    const { storage } = memoryStorage({}, { refuseWrites: true });
    const ledger = createValueLedger({ namespace: 'norv', storage, idFactory: sequentialIds(), clock });
    const before = ledger.getSnapshot();
    expect(ledger.record('quillet/paid_regression_caught', { surface: 'cli' })).toEqual({
      ok: false,
      reason: 'paid-value history could not be persisted',
    });
    expect(ledger.getSnapshot()).toBe(before);
  });
});

describe('appending, deleting and exporting', () => {
  it('treats the same receipt twice as a duplicate and a changed one as a conflict', () => {
    const { ledger } = ledgerWith([]);
    let notified = 0;
    ledger.subscribe(() => (notified += 1));
    expect(ledger.append(receipt(ID_A))).toMatchObject({ ok: true, duplicate: false });
    expect(ledger.append(receipt(ID_A))).toMatchObject({ ok: true, duplicate: true });
    expect(ledger.append(receipt(ID_A, { occurredAt: '2026-06-30T10:00:01.000Z' }))).toEqual({
      ok: false,
      reason: 'paid-value eventId conflicts with an existing receipt',
    });
    expect(ledger.getSnapshot()).toHaveLength(1);
    expect(notified).toBe(1);
  });

  it('deletes by actor, workspace or all', () => {
    const OTHER = '33333333-3333-4333-a333-333333333333';
    const { ledger } = ledgerWith([receipt(ID_A), receipt(ID_B, { distinctId: OTHER })]);
    expect(ledger.delete({ scope: 'actor', distinctId: OTHER })).toEqual({ deletedCount: 1, ok: true });
    expect(ledger.delete({ scope: 'workspace', workspaceId: OTHER })).toEqual({ deletedCount: 0, ok: true });
    expect(ledger.delete({ scope: 'all' })).toEqual({ deletedCount: 1, ok: true });
    expect(ledger.getSnapshot()).toEqual([]);
  });

  it('exports newest first as indented JSON with a final line feed', () => {
    const { ledger } = ledgerWith([receipt(ID_A), receipt(ID_B, { occurredAt: '2026-07-01T00:00:00.000Z' })]);
    const text = ledger.exportJson(new Date('2026-07-02T00:00:00Z'));
    expect(text.endsWith('}\n')).toBe(true);
    const exported = JSON.parse(text);
    expect(exported).toMatchObject({
      schemaVersion: 1,
      contractVersion: '2026-08-paid-value.v1',
      contractDigest: CONTRACT_DIGEST,
      exportedAt: '2026-07-02T00:00:00.000Z',
      source: 'norv',
    });
    expect(exported.receipts.map((r: { eventId: string }) => r.eventId)).toEqual([ID_B, ID_A]);
  });
});

describe('classifyCatchKind', () => {
  it.each([
    ['Schema drift', 'shape'],
    ['Delivery timeout', 'delivery'],
    [undefined, 'other'],
    ['  HL7 Validation failure ', 'conformance'],
    ['Terminology mismatch', 'code'],
    ['Interface down', 'availability'],
    ['Route missing', 'delivery'],
    ['Value drift', 'drift'],
    ['Surprise', 'other'],
  ])('classifies %j as %s', (kind, expected) => {
    expect(classifyCatchKind(kind)).toBe(expected);
  });
});
