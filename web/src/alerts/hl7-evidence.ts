import { onSessionEnd } from '@/client-core';
import {
  describeHL7Header,
  eachHL7Line,
  isHeaderSegment,
  splitHL7Line,
  type HL7Delimiters,
} from '@/investigation';
import { hl7FieldDefinition } from './hl7-dictionary';
import type { EvidenceHighlight } from './alert-case-records';
import { reindentJson } from './json-layout';

// How the evidence viewer reads an HL7 v2 message: lines, field numbers, the
// finding's locator, and the rows of the decoded view.

export interface Locator {
  segment: string;
  repetition: number;
  field: number;
  component: number | null;
}

/** Reads "OBX[2].6.1" or "PID.3"; any other form marks nothing. */
export function parseLocator(path: string | null | undefined): Locator | null {
  const match = /^([A-Za-z0-9]{2,4})(?:\[(\d+)\])?\.(\d+)(?:\.(\d+))?$/.exec((path ?? '').trim());
  if (!match) return null;
  return {
    segment: (match[1] ?? '').toUpperCase(),
    repetition: match[2] ? Number(match[2]) : 1,
    field: Number(match[3]),
    component: match[4] ? Number(match[4]) : null,
  };
}

export interface Hl7Field {
  number: number;
  text: string;
}

export interface Hl7Line {
  number: number;
  /** The segment id in upper case; empty for a line that is not a segment. */
  segment: string;
  repetition: number;
  fields: Hl7Field[];
  /** The line as shown: as sent, with its segment id in upper case. */
  text: string;
  /** The delimiters the line is read with: those its header declares, else the defaults. */
  delimiters: HL7Delimiters;
}

// A segment id as the standard shapes it: a letter and two letters or digits. Other
// lines, such as clinical text wrapped onto a line of its own, are shown as sent.
const SEGMENT_ID = /^[A-Za-z][A-Za-z0-9]{2}$/;

/** The segment id a line begins with, in upper case, or null when it begins with none. */
function segmentIdOf(raw: string, delimiters: HL7Delimiters): string | null {
  const at = raw.indexOf(delimiters.field);
  const id = at < 0 ? raw : raw.slice(0, at);
  return SEGMENT_ID.test(id) ? id.toUpperCase() : null;
}

export interface Hl7Reading {
  lines: Hl7Line[];
  /** Notes on headers that declare other delimiters than the defaults, or unusable ones. */
  notes: string[];
}

/**
 * The message's lines with their fields numbered, read with the delimiters each header
 * declares. In MSH, BHS and FHS the piece after the id is field 2, since field 1 is the
 * separator itself and is never shown.
 */
export function readHl7(content: string): Hl7Reading {
  const seen = new Map<string, number>();
  const lines: Hl7Line[] = [];
  const notes: string[] = [];
  eachHL7Line(content, (raw, number, delimiters) => {
    const note = describeHL7Header(raw, number, delimiters);
    if (note !== null) notes.push(note);
    const segment = segmentIdOf(raw, delimiters);
    if (segment === null) {
      lines.push({ number, segment: '', repetition: 0, fields: [], text: raw, delimiters });
      return;
    }
    const repetition = (seen.get(segment) ?? 0) + 1;
    seen.set(segment, repetition);
    const offset = isHeaderSegment(segment) ? 2 : 1;
    lines.push({
      number,
      segment,
      repetition,
      fields: splitHL7Line(raw, number, delimiters).fields.map((text, position) => ({
        number: position + offset,
        text,
      })),
      text: segment + raw.slice(segment.length),
      delimiters,
    });
  });
  return { lines, notes };
}

export function hl7Lines(content: string): Hl7Line[] {
  return readHl7(content).lines;
}

let lastContent: string | null = null;
let lastReading: Hl7Reading = { lines: [], notes: [] };
// The kept lines are a message the ended session read; they are not kept for the next.
onSessionEnd(() => {
  lastContent = null;
  lastReading = { lines: [], notes: [] };
});

/**
 * `readHl7` of the last message asked for, read once: the raw and decoded views of
 * one message share it, so switching views does not read the message again.
 */
export function sharedHl7Reading(content: string): Hl7Reading {
  if (content !== lastContent) {
    lastReading = readHl7(content);
    lastContent = content;
  }
  return lastReading;
}

export function sharedHl7Lines(content: string): Hl7Line[] {
  return sharedHl7Reading(content).lines;
}

/**
 * Whether the content's first line is a header (MSH, BHS or FHS) followed by the field
 * separator it is read with. Only that line is read.
 */
export function beginsWithHeader(content: string): boolean {
  let isHeader = false;
  eachHL7Line(content, (raw, _number, delimiters) => {
    isHeader = isHeaderSegment(raw.slice(0, 3)) && raw.charAt(3) === delimiters.field;
    return false;
  });
  return isHeader;
}

export function isLocatedLine(line: Hl7Line, locator: Locator | null): boolean {
  return locator !== null && line.segment === locator.segment && line.repetition === locator.repetition;
}

export function isHl7Content(content: string, standard: string | null | undefined): boolean {
  return /hl7/i.test(standard ?? '') || beginsWithHeader(content.trimStart());
}

export interface DecodedRow {
  key: string;
  path: string;
  name: string;
  description: string;
  value: string;
  isMarked: boolean;
}

/**
 * One row per field of every segment. A row is marked when its segment,
 * repetition and field are the locator's, so "OBX[2].5" marks the second OBX
 * only and "OBX.5" the first.
 */
export function decodedRows(content: string, locatorPath: string | null | undefined): DecodedRow[] {
  const table = decodedTable(content, locatorPath);
  return Array.from({ length: table.count }, (_, index) => table.rowAt(index));
}

export interface DecodedTable {
  count: number;
  /** The row at an index below `count`, made when asked for. */
  rowAt: (index: number) => DecodedRow;
}

/**
 * The decoded rows of a message, each made only when drawn: a message under the
 * field limits still has tens of thousands of fields, of which a screen shows a few.
 */
export function decodedTable(content: string, locatorPath: string | null | undefined): DecodedTable {
  if (!beginsWithHeader(content)) return { count: 0, rowAt: () => ({}) as DecodedRow };
  const locator = parseLocator(locatorPath);
  const lines = sharedHl7Lines(content);
  // The index of each line's first row, and the count after the last line.
  const starts = new Uint32Array(lines.length + 1);
  lines.forEach((line, index) => (starts[index + 1] = (starts[index] ?? 0) + line.fields.length));
  const rowAt = (index: number): DecodedRow => {
    let low = 0;
    let high = lines.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if ((starts[middle] ?? 0) <= index) low = middle;
      else high = middle - 1;
    }
    const line = lines[low] as Hl7Line;
    const field = line.fields[index - (starts[low] ?? 0)] as Hl7Field;
    const definition = hl7FieldDefinition(line.segment, field.number);
    return {
      key: `${line.number}.${field.number}`,
      path: `${line.segment}.${field.number}`,
      name: definition.name,
      description: definition.description,
      value: field.text === '' ? '—' : field.text,
      isMarked: isLocatedLine(line, locator) && locator?.field === field.number,
    };
  };
  return { count: starts[lines.length] ?? 0, rowAt };
}

/** The segment a locator names: the path up to its first "." or "[". */
export function locatorSegment(path: string | null | undefined): string {
  return (path ?? '').split(/[.[]/)[0]?.trim().toUpperCase() ?? '';
}

/**
 * The peek's excerpt: at most three lines that are MSH or the finding's segment, as
 * sent. A locator without a segment matches nothing beyond MSH.
 */
export function excerptLines(content: string, locatorPath: string | null | undefined): string[] {
  const segment = locatorSegment(locatorPath);
  // Stops at the third line, so a message of a million segments costs no more than a
  // short one.
  const excerpt: string[] = [];
  eachHL7Line(content, (raw, _number, delimiters) => {
    const id = segmentIdOf(raw, delimiters);
    if (id === 'MSH' || (segment !== '' && id === segment)) excerpt.push(raw);
    return excerpt.length < 3;
  });
  return excerpt;
}

// Marks drawn at most: each is an element, and a sender may attach any number.
export const HIGHLIGHTS_MARKED = 1_000;

/** The highlights that can be drawn: in range, non-empty, in order, none overlapping the one before. */
export function validHighlights(
  content: string,
  highlights: readonly EvidenceHighlight[],
): EvidenceHighlight[] {
  const candidates = highlights
    .filter((h) => h.start >= 0 && h.length > 0 && h.start + h.length <= content.length)
    .sort((a, b) => a.start - b.start);
  const kept: EvidenceHighlight[] = [];
  let end = 0;
  for (const highlight of candidates) {
    if (highlight.start < end) continue;
    kept.push(highlight);
    end = highlight.start + highlight.length;
  }
  return kept;
}

// Re-indenting lays out the whole document in one task; past this length that task
// alone would hold the page, so the document is shown as it stands.
export const REINDENTED_UP_TO = 1024 * 1024;

/** Whether content is a JSON document too long to be re-indented. */
export function isTooLongToReindent(content: string): boolean {
  if (content.length <= REINDENTED_UP_TO) return false;
  const head = content.slice(0, 64).trimStart();
  return head.startsWith('{') || head.startsWith('[');
}

/** The note over a JSON document shown as it stands because of its length. */
export function reindentNote(content: string): string {
  const count = (value: number) => value.toLocaleString('en-US');
  return `This document holds ${count(content.length)} characters, more than the ${count(REINDENTED_UP_TO)} shown re-indented; it is shown as it stands.`;
}

/**
 * JSON content re-indented by two blanks, each token as sent; other content, and JSON
 * past `REINDENTED_UP_TO`, unchanged.
 */
export function prettyContent(content: string): string {
  if (content.length > REINDENTED_UP_TO) return content;
  const trimmed = content.trim();
  if (!trimmed.startsWith('{') && !trimmed.startsWith('[')) return content;
  return reindentJson(trimmed) ?? content;
}
