import { describe, expect, it } from 'vitest';
import { z } from 'zod';
import { parseRecords, recordId, skippedRecordsNote, withRecordList } from './record-list';

const item = z.object({ id: z.string(), count: z.number().int() });

describe('a list checked record by record', () => {
  it('keeps the good records in order and counts the bad ones', () => {
    const list = parseRecords(
      [{ id: 'a', count: 1 }, { id: 'b', count: null }, 'junk', { id: 'c', count: 3 }],
      item,
    );
    expect(list).toEqual({
      records: [
        { id: 'a', count: 1 },
        { id: 'c', count: 3 },
      ],
      skipped: 2,
    });
  });

  it.each([
    [
      'a failed call stays as it was',
      { success: false, error: { code: 'X', message: 'no' } },
      { success: false, error: { code: 'X', message: 'no' } },
    ],
    [
      'a list payload keeps its good records',
      { success: true, data: [{ id: 'a', count: 1 }, {}] },
      { success: true, data: { records: [{ id: 'a', count: 1 }], skipped: 1 } },
    ],
    [
      'a payload that is no list at all is malformed',
      { success: true, data: { id: 'a' } },
      {
        success: false,
        error: {
          code: 'MALFORMED_RESPONSE',
          message: 'The Bridge returned an unexpected response (payload does not match the expected shape)',
        },
      },
    ],
  ])('%s', (_name, envelope, expected) => {
    expect(withRecordList(envelope, item)).toEqual(expected);
  });

  it('keeps a record named twice once, the first in its place, when told what names it', () => {
    const items = [
      { id: 'a', count: 1 },
      { id: 'b', count: 2 },
      { id: 'a', count: 3 },
      { id: 'b', count: null },
    ];
    expect(parseRecords(items, item, recordId)).toEqual({
      records: [
        { id: 'a', count: 1 },
        { id: 'b', count: 2 },
      ],
      skipped: 1,
    });
    // Without a name for its records, a list is kept as it came.
    expect(parseRecords(items, item)?.records).toHaveLength(3);
  });

  it.each([
    [0, null],
    [1, '1 Alert could not be read and is left out.'],
    [3, '3 Alerts could not be read and are left out.'],
  ])('the note for %i left out', (skipped, note) => {
    expect(skippedRecordsNote(skipped, 'Alert', 'Alerts')).toBe(note);
  });
});
