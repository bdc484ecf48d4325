import { describe, expect, it } from 'vitest';
import { HL7_FIELD_VIEW_LIMITS, hl7FieldViewRefusal, hl7TextRefusal, measureHL7Text } from './hl7-size';

const HEADER = 'MSH|^~\\&|LAB|UH';

describe('measureHL7Text', () => {
  it.each([
    ['an empty text', '', { segments: 0, delimiters: 0 }],
    [
      'a typical message, blank lines skipped',
      `${HEADER}\r\n\r\nPID|1||12^^^MRN\n`,
      { segments: 2, delimiters: 12 },
    ],
    [
      'MLLP framing and a byte-order mark',
      `\u000b\ufeff${HEADER}\rPID|1\u001c`,
      { segments: 2, delimiters: 7 },
    ],
    ['a line without separators', 'ZZZ', { segments: 1, delimiters: 0 }],
    // Declared delimiters count, and so do the defaults, whichever a view reads with.
    ['declared delimiters', 'MSH#$*!@#A$B|C', { segments: 1, delimiters: 7 }],
  ])('counts %s', (_label, text, expected) => {
    expect(measureHL7Text(text)).toMatchObject({ characters: text.length, ...expected });
  });

  it('names the segment holding the most separators', () => {
    const size = measureHL7Text(`${HEADER}\rPID|1\rOBX|${'^'.repeat(30)}\rNTE|1`);
    expect(size.widestSegment).toEqual({ lineNumber: 3, delimiters: 31 });
  });

  it('measures a megabyte of separators and a million segments without splitting them', () => {
    expect(measureHL7Text('|'.repeat(1 << 20)).delimiters).toBe(1 << 20);
    expect(measureHL7Text('Z\r'.repeat(1_000_000)).segments).toBe(1_000_000);
  });
});

describe('hl7FieldViewRefusal', () => {
  const limits = HL7_FIELD_VIEW_LIMITS;
  it.each([
    ['a typical message', `${HEADER}\rPID|1||12^^^MRN`, null],
    [
      'too many characters',
      `${HEADER}\rNTE|1|${'x'.repeat(limits.characters)}`,
      /characters, more than the 262,144/,
    ],
    [
      'too many segments',
      `${HEADER}\r${'Z\r'.repeat(limits.segments)}`,
      /5,001 segments, more than the 5,000/,
    ],
    [
      'too many separators',
      `${HEADER}\r${`OBX|${'|'.repeat(999)}\r`.repeat(51)}`,
      /separators, more than the 50,000/,
    ],
    [
      'one segment too wide',
      `${HEADER}\rOBX|${'^'.repeat(limits.delimitersPerSegment)}`,
      /^Line 2 holds 2,001 field/,
    ],
  ])('%s', (_label, text, note) => {
    const refusal = hl7FieldViewRefusal(measureHL7Text(text));
    if (note === null) expect(refusal).toBeNull();
    else {
      expect(refusal).toMatch(note);
      expect(refusal).toMatch(/it is shown as plain text\.$/);
    }
  });
});

describe('hl7TextRefusal', () => {
  it.each([
    ['a typical message', `${HEADER}\rPID|1||12^^^MRN`],
    ['a million segments', `${HEADER}\r${'Z\r'.repeat(1_000_000)}`],
    ['too many segments', `${HEADER}\r${'Z\r'.repeat(HL7_FIELD_VIEW_LIMITS.segments)}`],
    ['one segment too wide', `${HEADER}\rOBX|${'^'.repeat(HL7_FIELD_VIEW_LIMITS.delimitersPerSegment)}`],
  ])('gives the note of the measured text for %s', (_label, text) => {
    expect(hl7TextRefusal(text)).toBe(hl7FieldViewRefusal(measureHL7Text(text)));
  });
});
