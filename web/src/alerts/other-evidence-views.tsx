import { Fragment, useMemo } from 'react';
import { cn, PlainTextView, useRowWindow, type TextMark, displayText } from '@/design-system';
import { hl7TextRefusal } from '@/investigation';
import type { EvidenceHighlight } from './alert-case-records';
import { decodedTable, HIGHLIGHTS_MARKED, reindentNote, validHighlights } from './hl7-evidence';
import { beginsWithHeader, sharedHl7Reading } from './hl7-evidence';
import { FieldValue, Hl7Notes } from './hl7-raw-view';

const count = (value: number) => value.toLocaleString('en-US');

/** The marks of the raw view: the highlights up to the cap, or the observed value's first place. */
function rawMarks(
  text: string,
  highlights: readonly EvidenceHighlight[],
  observed: string | undefined,
): { marks: TextMark[]; valid: number } {
  if (highlights.length > 0) {
    const valid = validHighlights(text, highlights);
    return { marks: valid.slice(0, HIGHLIGHTS_MARKED), valid: valid.length };
  }
  const at = observed ? text.indexOf(observed) : -1;
  return { marks: observed && at >= 0 ? [{ start: at, length: observed.length }] : [], valid: 0 };
}

export interface OtherRawViewProps {
  /** The text as shown: the content, or the JSON document re-indented when it has no highlights. */
  text: string;
  highlights: readonly EvidenceHighlight[];
  observed: string | undefined;
  isWrapped: boolean;
  /** True when a JSON document was too long to re-indent and is shown as it stands. */
  isTooLongToReindent: boolean;
}

/**
 * A document that is not HL7: its highlights, or else indented JSON with the observed
 * value marked. A long document keeps only the text near the view in the page.
 */
export function OtherRawView(props: OtherRawViewProps) {
  const { text, highlights, observed, isWrapped } = props;
  const { marks, valid } = useMemo(() => rawMarks(text, highlights, observed), [text, highlights, observed]);
  const notes: string[] = [];
  if (props.isTooLongToReindent) notes.push(reindentNote(text));
  if (valid > marks.length)
    notes.push(`This document has ${count(valid)} highlights; the first ${count(marks.length)} are marked.`);
  return (
    <div>
      <p className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-text-tertiary">
        Raw message or document
      </p>
      {notes.map((note) => (
        <p
          key={note}
          role="note"
          className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-status-warning"
        >
          {note}
        </p>
      ))}
      <div data-testid="evidence-raw" className="max-h-[360px] overflow-auto p-3 text-[12px]">
        <PlainTextView text={text} isWrapped={isWrapped} marks={marks} />
      </div>
    </div>
  );
}

// A decoded row is one line of text in its cells at first; wrapped values and
// descriptions make it taller, which the window measures as it draws.
const DECODED_ROW_ESTIMATE = 40;

export interface DecodedViewProps {
  content: string;
  locatorPath: string | undefined;
  isWrapped: boolean;
}

/** One row per field, drawn only near the view: a long message has tens of thousands. */
export function DecodedView({ content, locatorPath, isWrapped }: DecodedViewProps) {
  const refusal = useMemo(() => hl7TextRefusal(content), [content]);
  const table = useMemo(
    () => decodedTable(refusal === null ? content : '', locatorPath),
    [refusal, content, locatorPath],
  );
  const { scrollRef, rows, before, after } = useRowWindow({
    source: table,
    count: table.count,
    estimate: DECODED_ROW_ESTIMATE,
    keyOf: (index) => table.rowAt(index).key,
  });
  if (refusal !== null && beginsWithHeader(content)) {
    return (
      <div>
        <p
          role="note"
          className="border-b border-border-subtle px-3 py-1 text-desktop-xs text-status-warning"
        >
          {refusal}
        </p>
        <div className="max-h-[360px] overflow-auto p-3 text-[12px]">
          <PlainTextView text={content} isWrapped={isWrapped} />
        </div>
      </div>
    );
  }
  if (table.count === 0) {
    return (
      <p className="p-3 text-desktop-sm text-text-secondary">This content has no HL7 fields to decode.</p>
    );
  }
  return (
    <div>
      <Hl7Notes notes={sharedHl7Reading(content).notes} />
      <div ref={scrollRef} data-testid="hl7-decoded" className="max-h-[360px] overflow-auto">
        <table aria-rowcount={table.count + 1} className="w-full table-fixed text-desktop-xs">
          <colgroup>
            <col className="w-24" />
            <col className="w-44" />
            <col />
            <col className="w-[35%]" />
          </colgroup>
          <thead className="sticky top-0 bg-surface-panel text-left text-text-tertiary">
            <tr>
              <th className="px-3 py-1 font-medium">Field</th>
              <th className="px-3 py-1 font-medium">Name</th>
              <th className="px-3 py-1 font-medium">Description</th>
              <th className="px-3 py-1 font-medium">Value</th>
            </tr>
          </thead>
          <tbody>
            {before > 0 && (
              <tr aria-hidden style={{ height: before }}>
                <td colSpan={4} />
              </tr>
            )}
            {rows.map(({ index, gap }) => {
              const row = table.rowAt(index);
              return (
                <Fragment key={row.key}>
                  {gap > 0 && (
                    <tr aria-hidden style={{ height: gap }}>
                      <td colSpan={4} />
                    </tr>
                  )}
                  <tr
                    data-window-row={index}
                    aria-rowindex={index + 2}
                    data-decoded-marked={row.isMarked || undefined}
                    className={cn(
                      'border-t border-border-subtle align-top',
                      row.isMarked && 'bg-status-error/10 font-semibold',
                    )}
                  >
                    <td className="px-3 py-1 font-mono">{displayText(row.path)}</td>
                    <td className="px-3 py-1">{displayText(row.name)}</td>
                    <td className="px-3 py-1 text-text-secondary">{displayText(row.description)}</td>
                    <td className="px-3 py-1 font-mono break-all">
                      <FieldValue value={row.value} />
                    </td>
                  </tr>
                </Fragment>
              );
            })}
            {after > 0 && (
              <tr aria-hidden style={{ height: after }}>
                <td colSpan={4} />
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}
