import {
  CONTRACT_DIGEST,
  CONTRACT_VERSION,
  SYSTEM_PROPERTIES,
  isCanonicalInstant,
  isOpaqueUuid,
  valueEventContract,
} from './contract';

export interface ValueReceipt {
  schemaVersion: 1;
  contractVersion: string;
  contractDigest: string;
  eventId: string;
  occurredAt: string;
  event: string;
  distinctId: string;
  workspaceId: string;
  properties: Record<string, string>;
}

export type ReceiptCheck = { ok: true; receipt: ValueReceipt } | { ok: false; reason: string };

export interface ReceiptParts {
  eventId: unknown;
  occurredAt: unknown;
  event: unknown;
  distinctId: unknown;
  workspaceId: unknown;
  properties: Record<string, unknown>;
}

const RECEIPT_MEMBERS = [
  'schemaVersion',
  'contractVersion',
  'contractDigest',
  'eventId',
  'occurredAt',
  'event',
  'distinctId',
  'workspaceId',
  'properties',
];

const fail = (reason: string): ReceiptCheck => ({ ok: false, reason });

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function sameMembers(value: Record<string, unknown>, expected: readonly string[]): boolean {
  const keys = Object.keys(value);
  return (
    keys.length === expected.length &&
    expected.every((key) => Object.prototype.hasOwnProperty.call(value, key))
  );
}

/** Builds a receipt from its parts, checking each against the contract in turn. */
export function buildReceipt(parts: ReceiptParts): ReceiptCheck {
  if (!isOpaqueUuid(parts.eventId)) return fail('eventId must be an opaque UUID');
  if (!isOpaqueUuid(parts.distinctId)) return fail('distinctId must be an opaque UUID');
  if (!isOpaqueUuid(parts.workspaceId)) return fail('workspaceId must be an opaque UUID');
  if (!isCanonicalInstant(parts.occurredAt))
    return fail('occurredAt must be a canonical UTC ISO-8601 instant');
  const contract = valueEventContract(parts.event);
  if (!contract || typeof parts.event !== 'string') return fail('paid-value receipt event is unknown');
  // Properties from a caller outside the type checker may be anything; none of it may throw.
  const given = isPlainObject(parts.properties) ? parts.properties : {};
  for (const name of Object.keys(contract.properties)) {
    if (!Object.prototype.hasOwnProperty.call(given, name)) {
      return fail(`required paid-value property '${name}' is missing`);
    }
  }
  for (const [name, value] of Object.entries(given)) {
    // Own members only: "constructor" or "toString" would otherwise find the object's prototype.
    const allowed = Object.prototype.hasOwnProperty.call(contract.properties, name)
      ? contract.properties[name]
      : undefined;
    if (!allowed) return fail(`paid-value property '${name}' is not in the contract`);
    if (typeof value !== 'string') return fail(`paid-value property '${name}' must be an enum string`);
    if (!allowed.includes(value)) return fail(`paid-value property '${name}' has an unknown enum value`);
  }
  const properties: Record<string, string> = {};
  for (const name of Object.keys(contract.properties)) properties[name] = String(given[name]);
  properties.corvaneContractVersion = CONTRACT_VERSION;
  properties.corvaneProduct = contract.product;
  properties.corvaneValueMoment = contract.moment;
  return {
    ok: true,
    receipt: {
      schemaVersion: 1,
      contractVersion: CONTRACT_VERSION,
      contractDigest: CONTRACT_DIGEST,
      eventId: parts.eventId,
      occurredAt: parts.occurredAt,
      event: parts.event,
      distinctId: parts.distinctId,
      workspaceId: parts.workspaceId,
      properties,
    },
  };
}

/** Checks a stored or handed-in receipt and rebuilds it in its canonical form. */
export function validateReceipt(value: unknown): ReceiptCheck {
  if (!isPlainObject(value)) return fail('paid-value receipt must be an object');
  if (!sameMembers(value, RECEIPT_MEMBERS))
    return fail('paid-value receipt envelope does not match schema version 1');
  if (value.schemaVersion !== 1) return fail('unsupported paid-value receipt schema');
  if (value.contractVersion !== CONTRACT_VERSION)
    return fail('paid-value receipt contract version is stale or unknown');
  if (value.contractDigest !== CONTRACT_DIGEST)
    return fail('paid-value receipt contract digest does not match');
  const contract = valueEventContract(value.event);
  if (!contract) return fail('paid-value receipt event is unknown');
  const properties = value.properties;
  if (!isPlainObject(properties)) return fail('paid-value receipt properties must be an object');
  const eventProperties = Object.keys(contract.properties);
  if (!sameMembers(properties, [...eventProperties, ...SYSTEM_PROPERTIES])) {
    return fail('paid-value receipt properties do not match the event contract');
  }
  if (
    properties.corvaneContractVersion !== CONTRACT_VERSION ||
    properties.corvaneProduct !== contract.product ||
    properties.corvaneValueMoment !== contract.moment
  ) {
    return fail('paid-value receipt system properties do not match the event contract');
  }
  for (const name of eventProperties) {
    if (typeof properties[name] !== 'string')
      return fail(`paid-value property '${name}' must be an enum string`);
  }
  const { eventId, occurredAt, distinctId, workspaceId } = value;
  if ([eventId, occurredAt, distinctId, workspaceId].some((member) => typeof member !== 'string')) {
    return fail('paid-value receipt identifiers and time must be strings');
  }
  const eventValues: Record<string, unknown> = {};
  for (const name of eventProperties) eventValues[name] = properties[name];
  return buildReceipt({
    eventId,
    occurredAt,
    event: value.event,
    distinctId,
    workspaceId,
    properties: eventValues,
  });
}
