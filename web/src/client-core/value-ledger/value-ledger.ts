import { CONTRACT_DIGEST, CONTRACT_VERSION, isOpaqueUuid } from './contract';
import { buildReceipt, validateReceipt, type ValueReceipt } from './receipt';

export interface LedgerStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface LedgerIdentity {
  distinctId: string;
  workspaceId: string;
}

export type LedgerResult =
  { ok: true; receipt: ValueReceipt; duplicate: boolean } | { ok: false; reason: string };

export type LedgerSelector =
  { scope: 'all' } | { scope: 'actor'; distinctId: string } | { scope: 'workspace'; workspaceId: string };

export interface LedgerExport {
  schemaVersion: 1;
  contractVersion: string;
  contractDigest: string;
  exportedAt: string;
  source: string;
  receipts: ValueReceipt[];
}

export interface ValueLedgerOptions {
  namespace: string;
  storage: LedgerStorage;
  idFactory?: () => string;
  clock?: () => Date;
}

export interface ValueLedger {
  getIdentity(): LedgerIdentity;
  getSnapshot(): ValueReceipt[];
  subscribe(listener: () => void): () => void;
  record(event: string, properties: Record<string, unknown>): LedgerResult;
  append(receipt: unknown): LedgerResult;
  delete(selector: LedgerSelector): { deletedCount: number; ok: boolean };
  export(at?: Date): LedgerExport;
  exportJson(at?: Date): string;
  /** Reads the stored document again, for when the storage behind the ledger has changed. */
  reload(): void;
}

const NAMESPACE_PATTERN = /^[a-z][a-z0-9-]{0,39}$/;

function randomUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  if (typeof crypto !== 'undefined' && typeof crypto.getRandomValues === 'function')
    crypto.getRandomValues(bytes);
  else for (let index = 0; index < 16; index += 1) bytes[index] = Math.floor(Math.random() * 256);
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readDocument(storage: LedgerStorage, key: string): Record<string, unknown> {
  try {
    const text = storage.getItem(key);
    const parsed: unknown = text === null ? null : JSON.parse(text);
    return isRecord(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

function newestFirst(receipts: ValueReceipt[]): ValueReceipt[] {
  return [...receipts].sort((a, b) =>
    a.occurredAt < b.occurredAt ? 1 : a.occurredAt > b.occurredAt ? -1 : 0,
  );
}

/** Creates a ledger of value receipts kept under one namespace of the storage. */
export function createValueLedger(options: ValueLedgerOptions): ValueLedger {
  const { namespace, storage } = options;
  if (!NAMESPACE_PATTERN.test(namespace)) {
    throw new Error('paid-value history namespace must be a stable lowercase key');
  }
  const key = `corvane:${namespace}:paid-value-history-v1`;
  const idFactory = options.idFactory ?? randomUuid;
  const clock = options.clock ?? (() => new Date());
  const listeners = new Set<() => void>();

  const newId = (): string => {
    const id = idFactory();
    if (!isOpaqueUuid(id)) throw new Error('paid-value history idFactory must return an opaque UUID');
    return id;
  };

  let identity: LedgerIdentity = { distinctId: '', workspaceId: '' };
  let receipts: ValueReceipt[] = [];
  let snapshot: ValueReceipt[] = [];

  const load = () => {
    const stored = readDocument(storage, key);
    const storedIdentity = isRecord(stored.identity) ? stored.identity : {};
    identity = {
      distinctId: isOpaqueUuid(storedIdentity.distinctId) ? storedIdentity.distinctId : newId(),
      workspaceId: isOpaqueUuid(storedIdentity.workspaceId) ? storedIdentity.workspaceId : newId(),
    };
    const seen = new Set<string>();
    receipts = [];
    for (const candidate of Array.isArray(stored.receipts) ? stored.receipts : []) {
      const checked = validateReceipt(candidate);
      if (checked.ok && !seen.has(checked.receipt.eventId)) {
        seen.add(checked.receipt.eventId);
        receipts.push(checked.receipt);
      }
    }
    snapshot = newestFirst(receipts);
  };

  // Writes the whole document; on refusal the previous state stays.
  const commit = (next: ValueReceipt[]): boolean => {
    try {
      storage.setItem(key, JSON.stringify({ schemaVersion: 1, identity, receipts: next }));
    } catch {
      return false;
    }
    receipts = next;
    snapshot = newestFirst(next);
    for (const listener of [...listeners]) listener();
    return true;
  };

  const append = (candidate: unknown): LedgerResult => {
    const checked = validateReceipt(candidate);
    if (!checked.ok) return checked;
    const existing = receipts.find((receipt) => receipt.eventId === checked.receipt.eventId);
    if (existing) {
      return JSON.stringify(existing) === JSON.stringify(checked.receipt)
        ? { ok: true, receipt: existing, duplicate: true }
        : { ok: false, reason: 'paid-value eventId conflicts with an existing receipt' };
    }
    if (!commit([...receipts, checked.receipt])) {
      return { ok: false, reason: 'paid-value history could not be persisted' };
    }
    return { ok: true, receipt: checked.receipt, duplicate: false };
  };

  const exportDocument = (at?: Date): LedgerExport => ({
    schemaVersion: 1,
    contractVersion: CONTRACT_VERSION,
    contractDigest: CONTRACT_DIGEST,
    exportedAt: (at ?? clock()).toISOString(),
    source: namespace,
    receipts: snapshot,
  });

  load();

  return {
    getIdentity: () => ({ ...identity }),
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    record(event, properties) {
      let eventId: string;
      try {
        eventId = idFactory();
      } catch {
        return { ok: false, reason: 'eventId must be an opaque UUID' };
      }
      const built = buildReceipt({
        eventId,
        occurredAt: clock().toISOString(),
        event,
        distinctId: identity.distinctId,
        workspaceId: identity.workspaceId,
        properties,
      });
      return built.ok ? append(built.receipt) : built;
    },
    append,
    delete(selector) {
      const kept = receipts.filter((receipt) => {
        if (selector.scope === 'actor') return receipt.distinctId !== selector.distinctId;
        if (selector.scope === 'workspace') return receipt.workspaceId !== selector.workspaceId;
        return false;
      });
      const deletedCount = receipts.length - kept.length;
      return { deletedCount, ok: commit(kept) };
    },
    export: exportDocument,
    exportJson: (at) => `${JSON.stringify(exportDocument(at), null, 2)}\n`,
    reload() {
      load();
      for (const listener of [...listeners]) listener();
    },
  };
}
