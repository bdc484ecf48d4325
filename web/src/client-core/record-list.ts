import type { z, ZodTypeAny } from 'zod';
import { malformedErr, type BridgeEnvelope } from './bridge-envelope';

/**
 * A list answer checked record by record: the records that have the expected shape,
 * in the Bridge's order, and how many were left out because they did not.
 */
export interface RecordList<T> {
  records: T[];
  skipped: number;
}

/** What names a record among the others of its list; a record without a name is its own. */
export type RecordIdentity<T> = (record: T) => string | null | undefined;

/** The identity of the records that carry an `id`. */
export const recordId = <T extends { id: string }>(record: T): string => record.id;

/**
 * The records of a list with each identity once. A list that names one record twice
 * holds it once: the first keeps its place and its content, and the later ones are left
 * out. Every figure that counts a list's records counts what this answers, so that one
 * interface listed twice is one interface. A list without repeats comes back as it is.
 */
export function distinctRecords<T>(records: readonly T[], identity: RecordIdentity<T>): T[] {
  const seen = new Set<string>();
  let kept: T[] | null = null;
  for (let index = 0; index < records.length; index += 1) {
    const record = records[index]!;
    const id = identity(record);
    if (id === null || id === undefined || !seen.has(id)) {
      if (id !== null && id !== undefined) seen.add(id);
      kept?.push(record);
    } else if (kept === null) {
      kept = records.slice(0, index);
    }
  }
  return kept ?? (records as T[]);
}

/**
 * Checks each element of a list on its own, so that one malformed record costs only
 * itself and never the whole list. Answers null when the value is not a list at all.
 * With `identity`, a record listed again under the same identity is kept once.
 */
export function parseRecords<S extends ZodTypeAny>(
  items: unknown,
  schema: S,
  identity?: RecordIdentity<z.output<S>>,
): RecordList<z.output<S>> | null {
  if (!Array.isArray(items)) return null;
  const records: z.output<S>[] = [];
  let skipped = 0;
  for (const item of items) {
    const parsed = schema.safeParse(item);
    if (parsed.success) records.push(parsed.data);
    else skipped += 1;
  }
  return { records: identity ? distinctRecords(records, identity) : records, skipped };
}

/**
 * The envelope of a list call with each record checked on its own. A payload that is
 * not a list is still the "MALFORMED_RESPONSE" envelope; a list with bad records keeps
 * the good ones and counts the others.
 */
export function withRecordList<S extends ZodTypeAny>(
  envelope: BridgeEnvelope<unknown>,
  schema: S,
  identity?: RecordIdentity<z.output<S>>,
): BridgeEnvelope<RecordList<z.output<S>>> {
  if (!envelope.success || envelope.data === undefined) {
    return envelope.error
      ? { success: envelope.success, error: envelope.error }
      : { success: envelope.success };
  }
  const list = parseRecords(envelope.data, schema, identity);
  return list ? { success: true, data: list } : malformedErr('payload does not match the expected shape');
}

/**
 * The one line a list shows under itself when records were left out, or null when none
 * were: "1 Alert could not be read and is left out." The noun is given in the singular
 * and the plural.
 */
export function skippedRecordsNote(skipped: number, singular: string, plural: string): string | null {
  if (skipped <= 0) return null;
  return skipped === 1
    ? `1 ${singular} could not be read and is left out.`
    : `${skipped} ${plural} could not be read and are left out.`;
}
