import { declaredDelimiters, DEFAULT_HL7_DELIMITERS } from './hl7-lines';

// Message text comes from outside senders and can hold anything. The field views draw
// an element for every token or field, so past these limits a message is shown as
// plain text instead: a megabyte of "|" would otherwise be a million elements.
export const HL7_FIELD_VIEW_LIMITS = Object.freeze({
  /** Characters of the whole text. */
  characters: 256 * 1024,
  /** Non-empty lines. */
  segments: 5_000,
  /** Field, component, repetition and subcomponent separators of the whole text. */
  delimiters: 50_000,
  /** The same separators within one segment, since a segment is drawn at once. */
  delimitersPerSegment: 2_000,
});

export interface HL7TextSize {
  characters: number;
  segments: number;
  delimiters: number;
  /** The most separators any one segment holds, and that segment's line number. */
  widestSegment: { lineNumber: number; delimiters: number };
}

const CR = 13;
const LF = 10;
const VT = 11;
const BOM = 0xfeff;
// Long enough for a header's segment id, field separator and four encoding characters.
const HEADER_PREFIX = 16;

function delimiterCodes(line: string): Set<number> {
  const codes = new Set<number>();
  const { field, component, repetition, subcomponent } = DEFAULT_HL7_DELIMITERS;
  for (const character of [field, component, repetition, subcomponent]) codes.add(character.charCodeAt(0));
  const declared = declaredDelimiters(line);
  if (declared) {
    for (const character of [declared.field, declared.component, declared.repetition, declared.subcomponent])
      codes.add(character.charCodeAt(0));
  }
  return codes;
}

const DEFAULT_CODES = delimiterCodes('');

/**
 * Counts what the field views would draw, in one pass and without splitting the text.
 * Separators are counted with the default delimiters and any a header declares, so
 * the count bounds every view of the message whichever delimiters it reads.
 */
export function measureHL7Text(text: string): HL7TextSize {
  const size: HL7TextSize = {
    characters: text.length,
    segments: 0,
    delimiters: 0,
    widestSegment: { lineNumber: 0, delimiters: 0 },
  };
  let codes = DEFAULT_CODES;
  let at = 0;
  while (at < text.length) {
    let start = at;
    while (start < text.length) {
      const code = text.charCodeAt(start);
      if (code !== VT && code !== BOM) break;
      start += 1;
    }
    let inLine = 0;
    let end = start;
    for (; end < text.length; end += 1) {
      const code = text.charCodeAt(end);
      if (code === CR || code === LF) break;
      if (end === start) {
        const prefix = text.slice(start, start + HEADER_PREFIX);
        if (prefix.startsWith('MSH') || prefix.startsWith('BHS') || prefix.startsWith('FHS'))
          codes = delimiterCodes(prefix);
      }
      if (codes.has(code)) inLine += 1;
    }
    if (end > start) {
      size.segments += 1;
      size.delimiters += inLine;
      if (inLine > size.widestSegment.delimiters)
        size.widestSegment = { lineNumber: size.segments, delimiters: inLine };
    }
    at = end + 1;
  }
  return size;
}

const count = (value: number) => value.toLocaleString('en-US');

/**
 * The one-line note of a message past the field views' limits, naming the first limit
 * it passes; null for a message the field views can draw.
 */
export function hl7FieldViewRefusal(
  size: HL7TextSize,
  limits: typeof HL7_FIELD_VIEW_LIMITS = HL7_FIELD_VIEW_LIMITS,
): string | null {
  const tail = 'it is shown as plain text.';
  if (size.characters > limits.characters)
    return `This message holds ${count(size.characters)} characters, more than the ${count(limits.characters)} shown field by field; ${tail}`;
  if (size.segments > limits.segments)
    return `This message holds ${count(size.segments)} segments, more than the ${count(limits.segments)} shown field by field; ${tail}`;
  if (size.delimiters > limits.delimiters)
    return `This message holds ${count(size.delimiters)} field and component separators, more than the ${count(limits.delimiters)} shown field by field; ${tail}`;
  if (size.widestSegment.delimiters > limits.delimitersPerSegment)
    return `Line ${count(size.widestSegment.lineNumber)} holds ${count(size.widestSegment.delimiters)} field and component separators, more than the ${count(limits.delimitersPerSegment)} shown field by field in one segment; ${tail}`;
  return null;
}

/**
 * The refusal note of a message text, or null when the field views can draw it. A text
 * past the character limit is refused on its length alone, without reading it: that
 * limit is the first the note names.
 */
export function hl7TextRefusal(
  text: string,
  limits: typeof HL7_FIELD_VIEW_LIMITS = HL7_FIELD_VIEW_LIMITS,
): string | null {
  if (text.length > limits.characters)
    return hl7FieldViewRefusal(
      {
        characters: text.length,
        segments: 0,
        delimiters: 0,
        widestSegment: { lineNumber: 0, delimiters: 0 },
      },
      limits,
    );
  return hl7FieldViewRefusal(measureHL7Text(text), limits);
}
