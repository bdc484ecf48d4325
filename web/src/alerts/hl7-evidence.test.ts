import { describe, expect, it } from 'vitest';
import {
  decodedRows,
  excerptLines,
  hl7Lines,
  parseLocator,
  prettyContent,
  validHighlights,
} from './hl7-evidence';
import { hl7FieldDefinition, HL7_FIELD_DICTIONARY } from './hl7-dictionary';

const MESSAGE = [
  'MSH|^~\\&|LAB|UH|EHR|UH|20260301||ORU^R01|C1|P|2.5.1',
  'PID|1||100234^^^UH^MR||DOE^JANE',
  'OBX|1|NM|2823-3^Potassium||4.1|mmol/L',
  'OBX|2|NM|2951-2^Sodium||140|mEq/L',
].join('\r');

describe('locators', () => {
  it.each([
    ['OBX[2].6.1', { segment: 'OBX', repetition: 2, field: 6, component: 1 }],
    ['pid.3', { segment: 'PID', repetition: 1, field: 3, component: null }],
    ['ZX1.4', { segment: 'ZX1', repetition: 1, field: 4, component: null }],
    ['MSH', null],
    ['OBX[2]', null],
    ['PATIENT.3', null],
    ['', null],
  ])('%s', (path, locator) => {
    expect(parseLocator(path)).toEqual(locator);
  });
});

describe('numbering', () => {
  const lines = hl7Lines(MESSAGE.replace(/\r/g, '\r\n') + '\n\n');
  it('starts MSH at field 2 and other segments at field 1, counting repetitions', () => {
    expect(lines).toHaveLength(4);
    expect(lines[0]?.fields[0]).toEqual({ number: 2, text: '^~\\&' });
    expect(lines[0]?.fields.find((f) => f.number === 9)?.text).toBe('ORU^R01');
    expect(lines[2]?.fields[4]).toEqual({ number: 5, text: '4.1' });
    expect(lines.map((l) => [l.segment, l.repetition])).toEqual([
      ['MSH', 1],
      ['PID', 1],
      ['OBX', 1],
      ['OBX', 2],
    ]);
  });
});

describe('decoded view', () => {
  const marked = (path: string) => decodedRows(MESSAGE, path).filter((r) => r.isMarked);
  it.each([
    ['OBX.5', ['4.1']],
    ['OBX[1].5', ['4.1']],
    ['OBX[2].5', ['140']],
    ['MSH.9', ['ORU^R01']],
    ['MSH.1', []],
    ['OBX[3].5', []],
  ])('%s marks %j', (path, values) => {
    expect(marked(path).map((r) => r.value)).toEqual(values);
  });

  it('names fields from the dictionary, shows empties as a dash and needs MSH first', () => {
    const rows = decodedRows(MESSAGE, null);
    expect(rows.find((r) => r.path === 'MSH.8')).toMatchObject({ name: 'Security', value: '—' });
    expect(decodedRows(' ' + MESSAGE, null)).toEqual([]);
  });
});

describe('the dictionary', () => {
  it('holds 36 fields and falls back for the rest', () => {
    expect(HL7_FIELD_DICTIONARY.size).toBe(36);
    expect(hl7FieldDefinition('obx', 5).name).toBe('Observation value');
    expect(hl7FieldDefinition('PV1', 2)).toEqual({
      name: 'Field 2',
      description: 'No field definition is loaded for this message profile.',
    });
  });
});

describe('the peek excerpt', () => {
  it.each([
    ['OBX[2].5', ['MSH|', 'OBX|1', 'OBX|2']],
    ['PID.3', ['MSH|', 'PID|1']],
    ['.5', ['MSH|']],
    [undefined, ['MSH|']],
  ])('for %s keeps MSH and the segment, three at most', (path, starts) => {
    const lines = excerptLines(MESSAGE.replace(/\r/g, '\n'), path);
    expect(lines.map((line, index) => line.startsWith(starts[index] ?? '?'))).toEqual(starts.map(() => true));
  });

  it('does not take a segment that only begins with the name', () => {
    expect(excerptLines('MSH|a\rOBXX|b\rOBX|c', 'OBX.1')).toEqual(['MSH|a', 'OBX|c']);
  });
});

describe('highlights and pretty JSON', () => {
  it('drops overlapping, empty and out-of-range marks', () => {
    const kept = validHighlights('abcdefghij', [
      { start: 5, length: 2, label: 'b' },
      { start: 0, length: 3, label: 'a' },
      { start: 2, length: 2, label: 'overlaps' },
      { start: 8, length: 3, label: 'past end' },
      { start: 9, length: 0, label: 'empty' },
      { start: -1, length: 1, label: 'negative' },
    ]);
    expect(kept.map((h) => h.label)).toEqual(['a', 'b']);
  });

  it('indents JSON by two and leaves other text', () => {
    expect(prettyContent(' {"a":[1]} ')).toBe('{\n  "a": [\n    1\n  ]\n}');
    expect(prettyContent('{not json')).toBe('{not json');
  });
});
