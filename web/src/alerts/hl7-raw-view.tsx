'use client';

import {
  Fragment,
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  type KeyboardEvent,
  type MouseEvent,
  type ReactNode,
} from 'react';
import {
  caretAtPoint,
  cn,
  drawnCells,
  foldedSourceOffset,
  foldedString,
  PlainTextView,
  useDrawnRows,
} from '@/design-system';
import { hl7TextRefusal } from '@/investigation';
import type { SelectedField } from './assistant-context';
import { hl7FieldDefinition } from './hl7-dictionary';
import {
  isLocatedLine,
  parseLocator,
  sharedHl7Reading,
  type Hl7Field,
  type Hl7Line,
  type Locator,
} from './hl7-evidence';

export interface Hl7RawViewProps {
  content: string;
  locatorPath: string | undefined;
  isWrapped: boolean;
  selectedField: SelectedField | null;
  onSelectField: (field: SelectedField) => void;
}

const DIM = 'text-text-tertiary';
const BOX = 'max-h-[360px] overflow-auto p-2 font-mono text-[12px] leading-5';
// Rows drawn in full before the view reports what it shows: the first screen and the
// rows around the marked line, which the box scrolls to at once.
const FIRST_ROWS = 40;
const AROUND_MARKED = 20;
// How far beyond the box's edges rows are drawn ahead of scrolling: unwrapped rows are
// one line each, so this bounds how many are drawn at once.
const DRAW_MARGIN_PX = 240;
// The stretch of lines one run of rows not drawn yet may span: a run is one text, so a
// message of thousands of segments is a few elements until its rows come near the view.
// A stretch ends at this many lines or characters, whichever comes first: drawing a row
// lays out its stretch's text again.
const STRETCH_LINES = 500;
const STRETCH_CHARACTERS = 4 * 1024;
// The separators drawn at once: rows near the view past this wait for the next frame,
// so that no single task lays out more than a few long rows.
export const SEPARATORS_PER_SLICE = 200;
// A row is drawn field by field up to this many separators, a component's "^" counted
// like a field's "|". A longer row draws its first fields up to that count and the
// fields around the marked and the selected field; the rest stay text, which a click
// still reads field by field.
export const ROW_SEPARATORS_DRAWN = 100;
export const FIELDS_AROUND_DRAWN = 10;
// A field of more components shows them as one text, only the marked one apart.
export const FIELD_COMPONENTS_DRAWN = 32;
const ROW_CLASS = 'flex gap-3 rounded-[2px] px-1';
const GUTTER_CLASS = 'w-6 shrink-0 text-right text-text-tertiary select-none';

function fieldOf(line: Hl7Line, field: Hl7Field): SelectedField {
  const definition = hl7FieldDefinition(line.segment, field.number);
  return {
    path: `${line.segment}.${field.number}`,
    label: definition.name,
    description: definition.description,
    value: field.text === '' ? 'Empty' : field.text,
  };
}

/** The field of a line at a character offset of its text, the separator before it included. */
function fieldAtOffset(line: Hl7Line, offset: number): Hl7Field | null {
  let end = line.segment.length;
  if (offset < end) return null;
  for (const field of line.fields) {
    end += 1 + field.text.length;
    if (offset < end) return field;
  }
  return null;
}

/** The notes on the headers a message was read by: other delimiters, or unusable ones. */
export function Hl7Notes({ notes }: { notes: readonly string[] }) {
  if (notes.length === 0) return null;
  return (
    <div role="note" className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-status-warning">
      {notes.map((note) => (
        <p key={note}>{note}</p>
      ))}
    </div>
  );
}

// A value longer than this (an embedded document, say) is cut into rows one line tall,
// only those near the view in the page, in a box of its own that scrolls them: WebKit
// takes about a second to wrap a word of 250 KiB, and a box of a set height keeps the
// decoded row that holds it one height while its rows are cut and drawn.
const VALUE_WHOLE_UP_TO = 8 * 1024;
const VALUE_LINE_PX = 16;

/** A field's value wrapped, runs of marks folded; a long one in a box, only near the view. */
export function FieldValue({ value }: { value: string }) {
  if (value.length <= VALUE_WHOLE_UP_TO) return foldedString(value);
  return (
    <div data-long-value className="h-60 overflow-auto">
      <PlainTextView text={value} isWrapped wholeUpTo={0} lineHeight={VALUE_LINE_PX} />
    </div>
  );
}

/** The message line by line, fields as buttons, the finding's line and field marked and centred. */
export function Hl7RawView(props: Hl7RawViewProps) {
  const refusal = useMemo(() => hl7TextRefusal(props.content), [props.content]);
  if (refusal !== null) {
    return (
      <div>
        <p className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-text-tertiary">
          HL7 message
        </p>
        <p
          role="note"
          className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-status-warning"
        >
          {refusal}
        </p>
        <div data-testid="hl7-raw" className={BOX}>
          <PlainTextView text={props.content} isWrapped={props.isWrapped} />
        </div>
      </div>
    );
  }
  return <FieldsRawView {...props} />;
}

function FieldsRawView({ content, locatorPath, isWrapped, selectedField, onSelectField }: Hl7RawViewProps) {
  const { lines, notes } = useMemo(() => sharedHl7Reading(content), [content]);
  const locator = useMemo(() => parseLocator(locatorPath), [locatorPath]);
  const markedIndex = useMemo(
    () => lines.findIndex((line) => isLocatedLine(line, locator)),
    [lines, locator],
  );
  const initial = useMemo(() => {
    // The marked line's neighbours first, where the box opens.
    const rows: number[] = [];
    for (let index = markedIndex - AROUND_MARKED; index <= markedIndex + AROUND_MARKED; index += 1)
      if (markedIndex >= 0 && index >= 0 && index < lines.length) rows.push(index);
    for (let index = 0; index < Math.min(FIRST_ROWS, lines.length); index += 1) rows.push(index);
    return rows;
  }, [lines.length, markedIndex]);
  const boxRef = useRef<HTMLDivElement>(null);
  const weight = useCallback((index: number) => rowWeight(lines[index]), [lines]);
  const rows = useDrawnRows({
    source: lines,
    initial,
    rootRef: boxRef,
    marginPx: DRAW_MARGIN_PX,
    weight,
    sliceWeight: SEPARATORS_PER_SLICE,
  });
  const { widest, stretchEnds } = useMemo(() => lineStretches(lines), [lines]);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const line = box.querySelector<HTMLElement>('[data-evidence-line]');
    if (!line) return;
    const boxRect = box.getBoundingClientRect();
    const lineRect = line.getBoundingClientRect();
    const lineTop = lineRect.top - boxRect.top + box.scrollTop;
    const top = Math.max(0, lineTop - (box.clientHeight - lineRect.height) / 2);
    const field = box.querySelector<HTMLElement>('[data-evidence-field="marked"]');
    let left = box.scrollLeft;
    if (field) {
      const fieldRect = field.getBoundingClientRect();
      const fieldLeft = fieldRect.left - boxRect.left + box.scrollLeft;
      left = Math.max(0, fieldLeft - box.clientWidth / 2 + fieldRect.width / 2);
    }
    box.scrollTo({ top, left });
  }, [content, locatorPath]);

  // A click can reach a row before the view has reported it: its field is found from
  // the character under the pointer.
  const handlePlainClick = (event: MouseEvent<HTMLDivElement>) => {
    const plain = (event.target as HTMLElement).closest<HTMLElement>('[data-plain-line]');
    const row = plain?.closest<HTMLElement>('[data-row-index]');
    if (!plain || !row) return;
    const caret = caretAtPoint(event.clientX, event.clientY, plain);
    if (!caret) return;
    let index = Number(row.dataset.rowIndex);
    const isRun = row.dataset.rowEnd !== undefined;
    // What the stretch draws, in pieces and folded runs: a run of rows is their lines
    // joined by line feeds; a stretch of a row is its line from where it starts.
    const source = isRun
      ? lines
          .slice(index, Number(row.dataset.rowEnd))
          .map((line) => line.text)
          .join('\n')
      : (lines[index]?.text ?? '').slice(Number(plain.dataset.offset ?? 0));
    let offset = foldedSourceOffset(plain, source, caret.node, caret.offset);
    if (offset === null) return;
    if (isRun) {
      const lineStart = source.lastIndexOf('\n', offset - 1) + 1;
      for (let at = source.indexOf('\n'); at >= 0 && at < lineStart; at = source.indexOf('\n', at + 1))
        index += 1;
      offset -= lineStart;
    }
    const line = lines[index];
    rows.draw(index);
    // A row drawn in part holds stretches of text, each knowing where it starts.
    const start = Number(plain.dataset.offset ?? 0);
    const field = line ? fieldAtOffset(line, start + offset) : null;
    if (line && field) onSelectField(fieldOf(line, field));
  };

  return (
    <div>
      <p className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-text-tertiary">
        HL7 message
      </p>
      <Hl7Notes notes={notes} />
      <div
        ref={boxRef}
        data-testid="hl7-raw"
        onClick={handlePlainClick}
        className={cn(BOX, isWrapped ? 'break-all whitespace-pre-wrap' : 'whitespace-pre')}
      >
        {/* Rows not laid out yet do not widen the box, so it takes the widest line's width. */}
        <div style={isWrapped ? undefined : { minWidth: `calc(${widest}ch + 3rem)` }}>
          {rowRuns(stretchEnds, (index) => rows.isDrawn(index) || index === markedIndex).map(
            ({ first, end, isPlain }) => {
              const line = lines[first];
              if (isPlain)
                return (
                  <PlainRows
                    key={`plain-${first}`}
                    lines={lines}
                    first={first}
                    end={end}
                    pendingRef={rows.pendingRowRef}
                  />
                );
              if (!line) return null;
              return (
                <RawLine
                  key={line.number}
                  line={line}
                  index={first}
                  isWrapped={isWrapped}
                  locator={first === markedIndex ? locator : null}
                  locatorPath={locatorPath}
                  selectedPath={selectedField?.path.startsWith(`${line.segment}.`) ? selectedField : null}
                  onSelectField={onSelectField}
                />
              );
            },
          )}
        </div>
      </div>
      {selectedField && (
        <div data-testid="field-strip" className="border-t border-border-subtle px-3 py-2 text-desktop-xs">
          <p>
            <span className="font-mono font-semibold">{selectedField.path}</span> · {selectedField.label}
          </p>
          <p className="text-text-secondary">{selectedField.description}</p>
          <div className="mt-1 font-mono break-all">
            <FieldValue value={selectedField.value} />
          </div>
        </div>
      )}
    </div>
  );
}

/**
 * The widest line's characters, and where each stretch of lines ends: for every line,
 * the index after the last line of its stretch.
 */
function lineStretches(lines: readonly Hl7Line[]) {
  const stretchEnds = new Uint32Array(lines.length);
  let widest = 0;
  let first = 0;
  let characters = 0;
  const close = (end: number) => stretchEnds.fill(end, first, end);
  lines.forEach((line, index) => {
    const length = line.text.length;
    // The box is as wide as the widest line drawn: marks take no cell, and a long run of
    // them is drawn as its count.
    widest = Math.max(widest, drawnCells(line.text, 0, length));
    if (index > first && (index - first >= STRETCH_LINES || characters + length > STRETCH_CHARACTERS)) {
      close(index);
      first = index;
      characters = 0;
    }
    characters += length + 1;
  });
  close(lines.length);
  return { widest, stretchEnds };
}

/**
 * Rows split into runs: each drawn row on its own, and rows not drawn yet together,
 * each run within one stretch of lines, so that drawing a row rewrites only its stretch.
 */
function rowRuns(stretchEnds: Uint32Array, isDrawn: (index: number) => boolean) {
  const runs: { first: number; end: number; isPlain: boolean }[] = [];
  for (let index = 0; index < stretchEnds.length;) {
    if (isDrawn(index)) {
      runs.push({ first: index, end: index + 1, isPlain: false });
      index += 1;
      continue;
    }
    const stretchEnd = stretchEnds[index] ?? index + 1;
    let end = index + 1;
    while (end < stretchEnd && !isDrawn(end)) end += 1;
    runs.push({ first: index, end, isPlain: true });
    index = end;
  }
  return runs;
}

interface PlainRowsProps {
  lines: readonly Hl7Line[];
  first: number;
  end: number;
  pendingRef: (element: HTMLElement | null) => void | (() => void);
}

/**
 * A run of rows not drawn yet as two texts side by side, their line numbers and their
 * lines, one line each: a message of thousands of segments would otherwise be as many
 * elements. Its text is in the page to find and select, and the view reads a click on
 * it field by field; its rows are drawn as they come near the view.
 */
const PlainRows = memo(function PlainRows({ lines, first, end, pendingRef }: PlainRowsProps) {
  const ref = useRef<HTMLDivElement>(null);
  const numbers: number[] = [];
  const texts: string[] = [];
  for (let index = first; index < end; index += 1) {
    const line = lines[index];
    numbers.push(line?.number ?? index + 1);
    texts.push(line?.text ?? '');
  }
  useLayoutEffect(() => pendingRef(ref.current) ?? undefined, [first, end, pendingRef]);
  return (
    <div
      ref={ref}
      data-row-index={first}
      data-row-end={end}
      // Laid out only near the view; until then as tall as its lines.
      style={{ contentVisibility: 'auto', containIntrinsicSize: `auto ${(end - first) * 20}px` }}
      className={ROW_CLASS}
    >
      <span aria-hidden className={GUTTER_CLASS}>
        {numbers.join('\n')}
      </span>
      <span data-plain-line>{foldedString(texts.join('\n'))}</span>
    </div>
  );
});

/** What drawing a row costs: its separators up to the row's budget, and one for the row. */
function rowWeight(line: Hl7Line | undefined): number {
  if (!line) return 1;
  const { component } = line.delimiters;
  let separators = line.fields.length;
  for (const field of line.fields) {
    if (separators >= ROW_SEPARATORS_DRAWN) break;
    for (
      let at = field.text.indexOf(component);
      at >= 0 && separators < ROW_SEPARATORS_DRAWN;
      at = field.text.indexOf(component, at + 1)
    )
      separators += 1;
  }
  return 1 + Math.min(separators, ROW_SEPARATORS_DRAWN);
}

/** What a field costs to draw: its separator, and its components' unless shown as one text. */
function fieldWeight(field: Hl7Field, component: string): number {
  let components = 1;
  for (let at = field.text.indexOf(component); at >= 0; at = field.text.indexOf(component, at + 1)) {
    components += 1;
    if (components > FIELD_COMPONENTS_DRAWN) return 1;
  }
  return components;
}

/**
 * Which fields of a line are drawn as buttons: all of them within the row's budget, else
 * the first ones within it and those around the given positions.
 */
export function drawnFields(
  fields: readonly Hl7Field[],
  around: readonly number[],
  component = '^',
): boolean[] {
  const drawn = new Array<boolean>(fields.length).fill(false);
  let spent = 0;
  for (let index = 0; index < fields.length; index += 1) {
    spent += fieldWeight(fields[index] as Hl7Field, component);
    if (spent > ROW_SEPARATORS_DRAWN) break;
    drawn[index] = true;
  }
  for (const position of around) {
    if (position < 0) continue;
    const last = Math.min(fields.length - 1, position + FIELDS_AROUND_DRAWN);
    for (let index = Math.max(0, position - FIELDS_AROUND_DRAWN); index <= last; index += 1)
      drawn[index] = true;
  }
  return drawn;
}

/** A field's components, their separator dimmed and the marked one underlined; many of them as one text. */
function fieldContent(text: string, underlined: number | null, separator: string): ReactNode {
  const components = text.split(separator);
  const underline = (component: string) => (
    <span className="underline decoration-2">{foldedString(component)}</span>
  );
  if (components.length > FIELD_COMPONENTS_DRAWN) {
    if (underlined === null || underlined > components.length) return foldedString(text);
    const before = components.slice(0, underlined - 1).join(separator);
    const after = components.slice(underlined).join(separator);
    return (
      <>
        {underlined > 1 && foldedString(`${before}${separator}`)}
        {underline(components[underlined - 1] ?? '')}
        {underlined < components.length && foldedString(`${separator}${after}`)}
      </>
    );
  }
  return components.map((component, position) => (
    <Fragment key={position}>
      {position > 0 && <span className={DIM}>{separator}</span>}
      {underlined === position + 1 ? underline(component) : foldedString(component)}
    </Fragment>
  ));
}

// A field longer than this is drawn as text that acts as a button. A button is a box of
// its own, sized to its text: WebKit measures a wrapped field of hundreds of KiB once to
// size the box and again to lay its lines out, where text in the line is laid out once.
// On one line the box is the quicker of the two, so there the text is drawn as a box.
const LONG_FIELD_UNITS = 1024;

interface FieldButtonProps {
  isLong: boolean;
  isWrapped: boolean;
  title: string;
  'data-evidence-field': string | undefined;
  onPress: () => void;
  className: string;
  children: ReactNode;
}

/** A field as a button: a button element, or for a long field, inline text with a button's role and keys. */
function FieldButton({ isLong, isWrapped, onPress, children, className, ...rest }: FieldButtonProps) {
  const handleClick = (event: MouseEvent<HTMLElement>) => {
    event.stopPropagation();
    onPress();
  };
  if (!isLong) {
    return (
      <button type="button" onClick={handleClick} className={className} {...rest}>
        {children}
      </button>
    );
  }
  const handleKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    event.stopPropagation();
    onPress();
  };
  return (
    <span
      role="button"
      tabIndex={0}
      onClick={handleClick}
      onKeyDown={handleKeyDown}
      className={cn(className, !isWrapped && 'inline-block')}
      {...rest}
    >
      {children}
    </span>
  );
}

interface RawLineProps {
  line: Hl7Line;
  index: number;
  isWrapped: boolean;
  /** The finding's locator when this is the marked line, else null. */
  locator: Locator | null;
  locatorPath: string | undefined;
  selectedPath: SelectedField | null;
  onSelectField: (field: SelectedField) => void;
}

const RawLine = memo(function RawLine({
  line,
  index,
  isWrapped,
  locator,
  locatorPath,
  selectedPath,
  onSelectField,
}: RawLineProps) {
  const isMarkedLine = locator !== null;
  const isSelected = (field: Hl7Field) =>
    selectedPath?.path === `${line.segment}.${field.number}` &&
    selectedPath.value === (field.text || 'Empty');
  const around = [
    line.fields.findIndex((field) => isMarkedLine && field.number === locator.field),
    line.fields.findIndex(isSelected),
  ];
  const { field: fieldSeparator, component } = line.delimiters;
  const drawn = drawnFields(line.fields, around, component);
  const parts: ReactNode[] = [];
  let offset = line.segment.length;
  let plain = '';
  let plainStart = offset;
  const flushPlain = () => {
    if (plain === '') return;
    parts.push(
      <span key={`plain-${plainStart}`} data-plain-line data-offset={plainStart}>
        {foldedString(plain)}
      </span>,
    );
    plain = '';
  };
  line.fields.forEach((field, position) => {
    if (!drawn[position]) {
      if (plain === '') plainStart = offset;
      plain += fieldSeparator + field.text;
      offset += 1 + field.text.length;
      return;
    }
    flushPlain();
    offset += 1 + field.text.length;
    const isMarked = isMarkedLine && locator.field === field.number;
    const definition = hl7FieldDefinition(line.segment, field.number);
    const path = `${line.segment}.${field.number}`;
    parts.push(
      <Fragment key={field.number}>
        <span className={DIM}>{fieldSeparator}</span>
        <FieldButton
          isLong={field.text.length > LONG_FIELD_UNITS}
          isWrapped={isWrapped}
          title={`${path} · ${definition.name}`}
          data-evidence-field={isMarked ? 'marked' : undefined}
          onPress={() => onSelectField(fieldOf(line, field))}
          className={cn(
            'rounded-[2px] font-mono hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
            isMarked && 'bg-status-error/20 font-semibold text-status-error',
            isSelected(field) && 'ring-1 ring-accent-current',
          )}
        >
          {fieldContent(field.text, isMarked ? locator.component : null, component)}
        </FieldButton>
      </Fragment>,
    );
  });
  flushPlain();
  return (
    <div
      data-row-index={index}
      data-evidence-line={isMarkedLine ? locatorPath : undefined}
      className={cn(ROW_CLASS, isMarkedLine && 'bg-status-warning/10')}
    >
      <span aria-hidden className={GUTTER_CLASS}>
        {line.number}
      </span>
      {line.segment === '' ? (
        // A line that is not a segment has no fields to number: it is shown as sent.
        <span className={cn(isWrapped ? 'min-w-0 flex-1 basis-0' : 'whitespace-pre')}>
          {foldedString(line.text)}
        </span>
      ) : (
        <span className={cn(isWrapped ? 'min-w-0 flex-1 basis-0' : 'whitespace-pre')}>
          <span className="font-semibold text-accent-current">{foldedString(line.segment)}</span>
          {parts}
        </span>
      )}
    </div>
  );
});
