// Line parser and tokenizer for HL7 v2 text. Display only: nothing is validated and
// escape sequences stay as written. The delimiters come from the nearest header line
// (MSH, BHS or FHS) above each line, or the defaults before any header.

export interface HL7Delimiters {
  field: string;
  component: string;
  repetition: string;
  escape: string;
  subcomponent: string;
}

export const DEFAULT_HL7_DELIMITERS: Readonly<HL7Delimiters> = Object.freeze({
  field: '|',
  component: '^',
  repetition: '~',
  escape: '\\',
  subcomponent: '&',
});

export interface HL7SegmentLine {
  raw: string;
  segmentName: string;
  fields: string[];
  /** 1-based position among the non-empty lines. */
  lineNumber: number;
  /** The delimiters this line is read with. */
  delimiters: HL7Delimiters;
}

export type HL7TokenType =
  'segment-name' | 'separator' | 'value' | 'component' | 'repetition' | 'subcomponent';

export interface HL7Token {
  type: HL7TokenType;
  value: string;
  fieldIndex: number;
}

export const TOKEN_COLORS: Readonly<Record<HL7TokenType, string>> = Object.freeze({
  'segment-name': '#93C5FD',
  separator: '#6B7280',
  value: '#D1D5DB',
  component: '#C084FC',
  repetition: '#F9A8D4',
  subcomponent: '#818CF8',
});

export interface FieldAnnotation {
  segment: string;
  field?: number;
  severity: 'error' | 'warning' | 'info';
  message: string;
}

/** Segments whose first separator is itself field 1, so their fields count from 2. */
const HEADER_SEGMENTS = new Set(['MSH', 'BHS', 'FHS']);

const LINE_BREAK = /\r\n|\r|\n/;
const VT = '\u000b';
const FS = '\u001c';
const UNUSABLE_DELIMITER = /[A-Za-z0-9\s]/;

export function isHeaderSegment(name: string): boolean {
  return HEADER_SEGMENTS.has(name);
}

/**
 * The delimiters a header line declares: its 4th character is the field separator and
 * the characters up to the next separator are component, repetition, escape and
 * subcomponent (a 5th, truncation, is plain text). Characters a short list leaves out
 * keep their defaults. Null when the declaration cannot be used: the line is too
 * short, or a character repeats or is a letter, digit or blank.
 */
export function declaredDelimiters(line: string): HL7Delimiters | null {
  if (line.length < 4 || !HEADER_SEGMENTS.has(line.slice(0, 3))) return null;
  const field = line.charAt(3);
  const end = line.indexOf(field, 4);
  const encoding = line.slice(4, end < 0 ? line.length : end);
  const declared: HL7Delimiters = {
    field,
    component: encoding[0] ?? DEFAULT_HL7_DELIMITERS.component,
    repetition: encoding[1] ?? DEFAULT_HL7_DELIMITERS.repetition,
    escape: encoding[2] ?? DEFAULT_HL7_DELIMITERS.escape,
    subcomponent: encoding[3] ?? DEFAULT_HL7_DELIMITERS.subcomponent,
  };
  const used = [
    declared.field,
    declared.component,
    declared.repetition,
    declared.escape,
    declared.subcomponent,
  ];
  if (new Set(used).size !== used.length) return null;
  if (used.some((character) => UNUSABLE_DELIMITER.test(character))) return null;
  return declared;
}

function sameDelimiters(a: HL7Delimiters, b: HL7Delimiters): boolean {
  return (
    a.field === b.field &&
    a.component === b.component &&
    a.repetition === b.repetition &&
    a.escape === b.escape &&
    a.subcomponent === b.subcomponent
  );
}

/** Removes a byte-order mark and MLLP framing (VT before a message, FS after it). */
function unframe(line: string, isFirst: boolean): string {
  const first = line.charCodeAt(0);
  const last = line.charCodeAt(line.length - 1);
  if (first !== 0xfeff && first !== 0x0b && last !== 0x1c) return line;
  let start = 0;
  let end = line.length;
  if (isFirst && line.charCodeAt(0) === 0xfeff) start = 1;
  while (start < end && line[start] === VT) start += 1;
  while (end > start && line[end - 1] === FS) end -= 1;
  return start === 0 && end === line.length ? line : line.slice(start, end);
}

/** Splits a line at the field separator of the delimiters it is read with. */
export function splitHL7Line(raw: string, lineNumber: number, delimiters: HL7Delimiters): HL7SegmentLine {
  const at = raw.indexOf(delimiters.field);
  if (at < 0) return { raw, segmentName: raw.slice(0, 3), fields: [], lineNumber, delimiters };
  return {
    raw,
    segmentName: raw.slice(0, at),
    fields: raw.slice(at + 1).split(delimiters.field),
    lineNumber,
    delimiters,
  };
}

/**
 * Visits the non-empty lines of a text in order, each with its number (from 1) and the
 * delimiters it is read with, until the visitor returns false. A reader that needs only
 * the first lines stops there, without splitting or even finding the rest.
 */
export function eachHL7Line(
  text: string,
  visit: (raw: string, lineNumber: number, delimiters: HL7Delimiters) => boolean | void,
): void {
  // Blanks include a byte-order mark, so a text of nothing else has no lines.
  if (text.trim() === '') return;
  const breaks = new RegExp(LINE_BREAK.source, 'g');
  let current: HL7Delimiters = DEFAULT_HL7_DELIMITERS;
  let lineNumber = 0;
  let start = 0;
  for (;;) {
    const found = breaks.exec(text);
    const end = found ? found.index : text.length;
    const raw = unframe(text.slice(start, end), start === 0);
    if (raw.length > 0) {
      if (HEADER_SEGMENTS.has(raw.slice(0, 3))) {
        const declared = declaredDelimiters(raw);
        // An unusable declaration starts a message read with the defaults.
        current =
          declared && !sameDelimiters(declared, DEFAULT_HL7_DELIMITERS) ? declared : DEFAULT_HL7_DELIMITERS;
      }
      lineNumber += 1;
      if (visit(raw, lineNumber, current) === false) return;
    }
    if (!found) return;
    start = breaks.lastIndex;
  }
}

export function parseHL7Lines(text: string): HL7SegmentLine[] {
  const lines: HL7SegmentLine[] = [];
  eachHL7Line(text, (raw, lineNumber, delimiters) => {
    lines.push(splitHL7Line(raw, lineNumber, delimiters));
  });
  return lines;
}

function pushFieldTokens(
  tokens: HL7Token[],
  field: string,
  fieldIndex: number,
  delimiters: HL7Delimiters,
): void {
  const length = field.length;
  if (length === 0) {
    tokens.push({ type: 'value', value: '', fieldIndex });
    return;
  }
  const component = delimiters.component.charCodeAt(0);
  const repetition = delimiters.repetition.charCodeAt(0);
  const subcomponent = delimiters.subcomponent.charCodeAt(0);
  let start = 0;
  for (let at = 0; at < length; at += 1) {
    const code = field.charCodeAt(at);
    let type: HL7TokenType;
    if (code === component) type = 'component';
    else if (code === repetition) type = 'repetition';
    else if (code === subcomponent) type = 'subcomponent';
    else continue;
    if (at > start) tokens.push({ type: 'value', value: field.slice(start, at), fieldIndex });
    tokens.push({ type, value: field[at] as string, fieldIndex });
    start = at + 1;
  }
  if (start < length)
    tokens.push({ type: 'value', value: start === 0 ? field : field.slice(start), fieldIndex });
}

export function tokenizeLine(line: HL7SegmentLine): HL7Token[] {
  const delimiters = line.delimiters ?? DEFAULT_HL7_DELIMITERS;
  const tokens: HL7Token[] = [{ type: 'segment-name', value: line.segmentName, fieldIndex: 0 }];
  if (line.fields.length === 0 && !line.raw.includes(delimiters.field)) {
    // A line without separators keeps its text: whatever follows the name is one value.
    const rest = line.raw.slice(line.segmentName.length);
    if (rest.length > 0) tokens.push({ type: 'value', value: rest, fieldIndex: 0 });
    return tokens;
  }
  const offset = HEADER_SEGMENTS.has(line.segmentName) ? 1 : 0;
  tokens.push({ type: 'separator', value: delimiters.field, fieldIndex: offset });
  for (let k = 0; k < line.fields.length; k += 1) {
    const fieldIndex = k + 1 + offset;
    if (k > 0) tokens.push({ type: 'separator', value: delimiters.field, fieldIndex });
    pushFieldTokens(tokens, line.fields[k] ?? '', fieldIndex, delimiters);
  }
  return tokens;
}

export function fieldPath(segment: string, fieldIndex: number): string {
  return `${segment}.${fieldIndex}`;
}

export function formatDelimiters(delimiters: HL7Delimiters): string {
  const { field, component, repetition, escape, subcomponent } = delimiters;
  return `${field} ${component} ${repetition} ${escape} ${subcomponent}`;
}

// Characters that do not belong in message text: controls other than tab, CR, LF and
// the MLLP frame bytes.
const BINARY = /[\u0000-\u0008\u000e-\u001b\u001d-\u001f\ufffd]/;
const SEGMENT_NAME = /^[A-Z][A-Z0-9]{2}$/;

/**
 * The note on a header line that does not declare the default delimiters: a truncated
 * header, one whose delimiters cannot be used, or the delimiters it declares. Null for
 * any other line.
 */
export function describeHL7Header(raw: string, lineNumber: number, delimiters: HL7Delimiters): string | null {
  const name = raw.slice(0, 3);
  if (!HEADER_SEGMENTS.has(name)) return null;
  const assumedDefaults = `assuming the default delimiters ${formatDelimiters(DEFAULT_HL7_DELIMITERS)}`;
  if (raw.length < 4) return `Line ${lineNumber}: the ${raw} header is truncated; ${assumedDefaults}.`;
  if (!declaredDelimiters(raw))
    return `Line ${lineNumber}: the ${name} header declares unusable delimiters; ${assumedDefaults}.`;
  if (!sameDelimiters(delimiters, DEFAULT_HL7_DELIMITERS))
    return `Line ${lineNumber}: the ${name} header declares the delimiters ${formatDelimiters(delimiters)}.`;
  return null;
}

/**
 * Notes on input that is not a well-formed message, each naming the delimiters the
 * view assumed. Empty for a well-formed message.
 */
export function describeHL7Input(text: string, lines: readonly HL7SegmentLine[]): string[] {
  if (lines.length === 0) return [];
  const notes: string[] = [];
  const assumedDefaults = `assuming the default delimiters ${formatDelimiters(DEFAULT_HL7_DELIMITERS)}`;
  if (BINARY.test(text)) notes.push(`The text holds binary data; shown as text, ${assumedDefaults}.`);
  if (!lines.some((line) => HEADER_SEGMENTS.has(line.segmentName))) {
    notes.push(`No MSH header; ${assumedDefaults}.`);
  }
  for (const line of lines) {
    const note = describeHL7Header(line.raw, line.lineNumber, line.delimiters);
    if (note !== null) notes.push(note);
  }
  const odd = lines.find((line) => !SEGMENT_NAME.test(line.segmentName));
  if (odd) {
    notes.push(
      `Line ${odd.lineNumber} does not start with a segment name; read with the delimiters ${formatDelimiters(odd.delimiters)}.`,
    );
  }
  return notes;
}
