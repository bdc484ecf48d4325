'use client';

import { Fragment, memo, useLayoutEffect, useMemo, useRef, type MouseEvent } from 'react';
import { cn, PlainTextView, textOffsetAtPoint, useDrawnRows } from '@/design-system';
import { hl7TextRefusal } from '@/investigation';
import type { SelectedField } from './assistant-context';
import { hl7FieldDefinition } from './hl7-dictionary';
import {
  hl7Lines,
  isLocatedLine,
  parseLocator,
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
// A row not drawn yet is skipped by layout until it nears the view.
const PLAIN_ROW_STYLE = { contentVisibility: 'auto', containIntrinsicSize: 'auto 20px' } as const;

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
  const lines = useMemo(() => hl7Lines(content), [content]);
  const locator = useMemo(() => parseLocator(locatorPath), [locatorPath]);
  const markedIndex = useMemo(
    () => lines.findIndex((line) => isLocatedLine(line, locator)),
    [lines, locator],
  );
  const initial = useMemo(() => {
    const rows = Array.from({ length: Math.min(FIRST_ROWS, lines.length) }, (_, index) => index);
    for (let index = markedIndex - AROUND_MARKED; index <= markedIndex + AROUND_MARKED; index += 1)
      if (markedIndex >= 0 && index >= 0 && index < lines.length) rows.push(index);
    return rows;
  }, [lines.length, markedIndex]);
  const boxRef = useRef<HTMLDivElement>(null);
  const rows = useDrawnRows({ source: lines, initial, rootRef: boxRef });
  const widest = useMemo(
    () => lines.reduce((most, line) => Math.max(most, lineText(line).length), 0),
    [lines],
  );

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
    const text = plain?.firstChild;
    if (!plain || !row || !text) return;
    const index = Number(row.dataset.rowIndex);
    const line = lines[index];
    const offset = textOffsetAtPoint(event.clientX, event.clientY, text);
    rows.draw(index);
    const field = line && offset !== null ? fieldAtOffset(line, offset) : null;
    if (line && field) onSelectField(fieldOf(line, field));
  };

  return (
    <div>
      <p className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-text-tertiary">
        HL7 message
      </p>
      <div
        ref={boxRef}
        data-testid="hl7-raw"
        onClick={handlePlainClick}
        className={cn(BOX, isWrapped ? 'break-all whitespace-pre-wrap' : 'whitespace-pre')}
      >
        {/* Rows not laid out yet do not widen the box, so it takes the widest line's width. */}
        <div style={isWrapped ? undefined : { minWidth: `calc(${widest}ch + 3rem)` }}>
          {lines.map((line, index) => (
            <RawLine
              key={line.number}
              line={line}
              index={index}
              isDrawn={rows.isDrawn(index)}
              pendingRef={rows.pendingRowRef}
              isWrapped={isWrapped}
              locator={index === markedIndex ? locator : null}
              locatorPath={locatorPath}
              selectedPath={selectedField?.path.startsWith(`${line.segment}.`) ? selectedField : null}
              onSelectField={onSelectField}
            />
          ))}
        </div>
      </div>
      {selectedField && (
        <div data-testid="field-strip" className="border-t border-border-subtle px-3 py-2 text-desktop-xs">
          <p>
            <span className="font-mono font-semibold">{selectedField.path}</span> · {selectedField.label}
          </p>
          <p className="text-text-secondary">{selectedField.description}</p>
          <p className="mt-1 font-mono break-all">{selectedField.value}</p>
        </div>
      )}
    </div>
  );
}

function lineText(line: Hl7Line): string {
  let text = line.segment;
  for (const field of line.fields) text += `|${field.text}`;
  return text;
}

interface RawLineProps {
  line: Hl7Line;
  index: number;
  isDrawn: boolean;
  pendingRef: (element: HTMLElement | null) => void;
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
  isDrawn,
  pendingRef,
  isWrapped,
  locator,
  locatorPath,
  selectedPath,
  onSelectField,
}: RawLineProps) {
  const isMarkedLine = locator !== null;
  return (
    <div
      ref={isDrawn ? undefined : pendingRef}
      data-row-index={index}
      data-evidence-line={isMarkedLine ? locatorPath : undefined}
      style={isDrawn ? undefined : PLAIN_ROW_STYLE}
      className={cn('flex gap-3 rounded-[2px] px-1', isMarkedLine && 'bg-status-warning/10')}
    >
      <span aria-hidden className="w-6 shrink-0 text-right text-text-tertiary select-none">
        {line.number}
      </span>
      {!isDrawn ? (
        <span data-plain-line className={cn(!isWrapped && 'whitespace-pre')}>
          {lineText(line)}
        </span>
      ) : (
        <span className={cn(!isWrapped && 'whitespace-pre')}>
          <span className="font-semibold text-accent-current">{line.segment}</span>
          {line.fields.map((field) => {
            const isMarked = isMarkedLine && locator?.field === field.number;
            const definition = hl7FieldDefinition(line.segment, field.number);
            const path = `${line.segment}.${field.number}`;
            const isSelected = selectedPath?.path === path && selectedPath.value === (field.text || 'Empty');
            return (
              <Fragment key={field.number}>
                <span className={DIM}>|</span>
                <button
                  type="button"
                  title={`${path} · ${definition.name}`}
                  data-evidence-field={isMarked ? 'marked' : undefined}
                  onClick={(event) => {
                    event.stopPropagation();
                    onSelectField(fieldOf(line, field));
                  }}
                  className={cn(
                    'rounded-[2px] font-mono hover:bg-surface-overlay focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
                    isMarked && 'bg-status-error/20 font-semibold text-status-error',
                    isSelected && 'ring-1 ring-accent-current',
                  )}
                >
                  {field.text.split('^').map((component, position) => (
                    <Fragment key={position}>
                      {position > 0 && <span className={DIM}>^</span>}
                      <span
                        className={cn(
                          isMarked && locator?.component === position + 1 && 'underline decoration-2',
                        )}
                      >
                        {component}
                      </span>
                    </Fragment>
                  ))}
                </button>
              </Fragment>
            );
          })}
        </span>
      )}
    </div>
  );
});
