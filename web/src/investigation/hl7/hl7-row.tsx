'use client';

import { ChevronDown, ChevronRight } from 'lucide-react';
import { memo, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { foldedMarkup, foldedRuns, foldedString, foldedText } from '@/design-system';
import { TOKEN_COLORS, type FieldAnnotation, type HL7SegmentLine, type HL7Token } from './hl7-lines';

export interface SegmentAnnotations {
  line: FieldAnnotation[];
  fields: Map<number, FieldAnnotation[]>;
}

const SEVERITY_ORDER: FieldAnnotation['severity'][] = ['error', 'warning', 'info'];

const UNDERLINE: Record<FieldAnnotation['severity'], string> = {
  error: 'underline decoration-wavy decoration-status-error underline-offset-4',
  warning: 'underline decoration-solid decoration-status-warning underline-offset-4',
  info: 'underline decoration-dotted decoration-status-info underline-offset-4',
};

const EMPTY_MARK: Record<FieldAnnotation['severity'], string> = {
  error: 'border-status-error',
  warning: 'border-status-warning',
  info: 'border-status-info',
};

const EMPTY_MARK_BASE = 'inline-block h-4 w-2 border-b-2 align-middle';

const TOKEN_STYLES = Object.fromEntries(
  Object.entries(TOKEN_COLORS).map(([type, color]) => [type, { color }]),
) as Record<HL7Token['type'], { color: string }>;

const LINE_MARK: Record<FieldAnnotation['severity'], string> = {
  error: 'bg-status-error/10 shadow-[inset_2px_0_0_rgb(var(--status-error))]',
  warning: 'bg-status-warning/10 shadow-[inset_2px_0_0_rgb(var(--status-warning))]',
  info: 'bg-status-info/10 shadow-[inset_2px_0_0_rgb(var(--status-info))]',
};

export function worstSeverity(annotations: readonly FieldAnnotation[]): FieldAnnotation['severity'] | null {
  for (const severity of SEVERITY_ORDER) {
    if (annotations.some((annotation) => annotation.severity === severity)) return severity;
  }
  return null;
}

export function annotationTitle(annotations: readonly FieldAnnotation[]): string {
  return annotations
    .map((annotation) => `${annotation.severity.toUpperCase()}: ${annotation.message}`)
    .join('\n');
}

export function isPinnedPath(pinned: readonly string[], path: string): boolean {
  return pinned.some((entry) => entry === path || entry.startsWith(`${path}.`));
}

interface TokenLook {
  marks: readonly FieldAnnotation[] | undefined;
  severity: FieldAnnotation['severity'] | null;
  isPinned: boolean;
  isReference: boolean;
  isEmptyMark: boolean;
  className: string;
}

/** How a token is marked: its annotations, pin, reference field and classes. */
function tokenLook(
  name: string,
  token: HL7Token,
  annotations: SegmentAnnotations | undefined,
  pinnedPaths: readonly string[],
  referenceField: number,
  isHovered: boolean,
): TokenLook {
  const isSeparator = token.type === 'separator';
  const marks =
    token.type === 'value' && token.fieldIndex > 0 ? annotations?.fields.get(token.fieldIndex) : undefined;
  const severity = marks ? worstSeverity(marks) : null;
  const isPinned =
    token.type === 'value' &&
    pinnedPaths.length > 0 &&
    isPinnedPath(pinnedPaths, `${name}.${token.fieldIndex}`);
  const isReference = token.type === 'value' && referenceField === token.fieldIndex;
  const isEmptyMark = severity !== null && token.value === '';
  // Plain concatenation: a long message has thousands of tokens, too many to merge class
  // lists one by one.
  let className = isSeparator ? '' : 'cursor-pointer';
  if (severity)
    className += ` ${isEmptyMark ? `${EMPTY_MARK_BASE} ${EMPTY_MARK[severity]}` : UNDERLINE[severity]}`;
  if (isHovered) className += ' rounded-sm bg-accent-current/15';
  if (isPinned) className += ' rounded-sm bg-status-warning/20 ring-1 ring-status-warning/50';
  if (isReference) className += ' rounded-sm ring-1 ring-accent-current';
  return { marks, severity, isPinned, isReference, isEmptyMark, className };
}

/**
 * The markup of a drawn row's tokens, attribute for attribute what a component per
 * token would render; the hovered field is marked apart.
 */
function tokensMarkup(
  name: string,
  tokens: readonly HL7Token[],
  annotations: SegmentAnnotations | undefined,
  pinnedPaths: readonly string[],
  referenceField: number,
): string {
  let markup = '';
  // A line holding a long run of marks draws each token's share of it folded, counted
  // along the whole line; any other line is written as it stands.
  const source = lineSource(tokens);
  let at = 0;
  for (let tokenIndex = 0; tokenIndex < tokens.length; tokenIndex += 1) {
    const token = tokens[tokenIndex];
    if (!token) continue;
    const start = at;
    at += token.value.length;
    const { marks, severity, isPinned, isReference, isEmptyMark, className } = tokenLook(
      name,
      token,
      annotations,
      pinnedPaths,
      referenceField,
      false,
    );
    markup += `<span data-token="${tokenIndex}" data-token-type="${token.type}" data-field="${token.fieldIndex}"`;
    if (severity) markup += ` data-severity="${severity}"`;
    if (isPinned) markup += ' data-pinned="true"';
    if (isReference) markup += ' data-reference-active="true"';
    if (marks) markup += ` title="${escapeMarkup(annotationTitle(marks))}"`;
    if (isEmptyMark)
      markup += ` aria-label="${escapeMarkup(`${name}.${token.fieldIndex} empty: ${annotationTitle(marks ?? [])}`)}"`;
    markup += ` style="color: ${TOKEN_COLORS[token.type]};"`;
    if (className) markup += ` class="${className}"`;
    markup += `>${source === null ? escapeMarkup(token.value) : foldedMarkup(source, start, at)}</span>`;
  }
  return markup;
}

/**
 * The text of a row's tokens when it holds a run of characters without a place of their
 * own long enough to be folded, else null. Laying such a run out whole stalls the page.
 */
function lineSource(tokens: readonly HL7Token[]): string | null {
  const source = tokens.map((token) => token.value).join('');
  return foldedRuns(source, 0, source.length).length > 0 ? source : null;
}

export interface HL7RowProps {
  line: HL7SegmentLine;
  /** False while the row is far from the view: it then shows its line as plain text. */
  drawn: boolean;
  pendingRef: (element: HTMLElement | null) => void | (() => void);
  tokens: HL7Token[];
  lineIndex: number;
  collapsed: boolean;
  showLineNumbers: boolean;
  wordWrap: boolean;
  annotations: SegmentAnnotations | undefined;
  pinnedPaths: readonly string[];
  referenceField: number;
  hoveredField: number;
  editingToken: number;
  refining: boolean;
  onToggleCollapse: (segmentName: string) => void;
  onCommitEdit: (lineIndex: number, tokenIndex: number, value: string | null) => void;
}

function TokenEditor({ initial, onDone }: { initial: string; onDone: (value: string | null) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <input
      aria-label="Field value"
      autoFocus
      value={value}
      size={Math.max(2, value.length)}
      onChange={(event) => setValue(event.target.value)}
      onBlur={() => onDone(value)}
      onKeyDown={(event: KeyboardEvent<HTMLInputElement>) => {
        if (event.key === 'Enter') onDone(value);
        else if (event.key === 'Escape') {
          event.stopPropagation();
          onDone(null);
        }
      }}
      className="rounded-sm border border-accent-current bg-surface-input px-0.5 font-mono text-text-primary outline-none"
    />
  );
}

// A row not drawn yet is skipped by layout until it nears the view, at the height of
// one line until it has been laid out once.
const PLAIN_ROW_STYLE = { contentVisibility: 'auto', containIntrinsicSize: 'auto 24px' } as const;
const ROW_CLASS = 'flex min-h-6 items-start font-mono';
const CHEVRON_CLASS =
  'mt-1 mr-1 flex size-4 shrink-0 items-center justify-center rounded-sm text-text-tertiary hover:bg-surface-elevated hover:text-text-primary';
const TEXT_WRAPPED = 'min-w-0 flex-1 leading-6 break-all whitespace-pre-wrap';
const TEXT_UNWRAPPED = 'min-w-0 flex-1 leading-6 whitespace-pre';
const GUTTER_CLASS = 'w-10 shrink-0 pr-2 text-right text-text-tertiary select-none';
const ROUNDED = 'rounded-sm';
const HOVERED_BACKGROUND = 'bg-accent-current/15';
const HOVERED_CLASSES = [ROUNDED, HOVERED_BACKGROUND];

function HL7RowView({
  line,
  drawn,
  pendingRef,
  tokens,
  lineIndex,
  collapsed,
  showLineNumbers,
  wordWrap,
  annotations,
  pinnedPaths,
  referenceField,
  hoveredField,
  editingToken,
  refining,
  onToggleCollapse,
  onCommitEdit,
}: HL7RowProps) {
  const name = line.segmentName;
  const lineSeverity = annotations ? worstSeverity(annotations.line) : null;
  // A drawn row's tokens are written as markup unless one is being edited: the page's
  // parser makes them far quicker than a component each.
  const markup =
    drawn && !collapsed && editingToken < 0
      ? tokensMarkup(name, tokens, annotations, pinnedPaths, referenceField)
      : null;
  const textRef = useRef<HTMLSpanElement>(null);
  const source = drawn && !collapsed && markup === null ? lineSource(tokens) : null;
  let tokenStart = 0;
  // The hovered field is marked on the tokens in place, so that pointing does not
  // rewrite the row under a selection being made.
  useLayoutEffect(() => {
    const text = textRef.current;
    if (!text || hoveredField < 0) return undefined;
    const hovered = [
      ...text.querySelectorAll<HTMLElement>(
        `[data-field="${hoveredField}"]:not([data-token-type="separator"])`,
      ),
    ];
    for (const token of hovered) token.classList.add(...HOVERED_CLASSES);
    return () => {
      for (const token of hovered) {
        token.classList.remove(HOVERED_BACKGROUND);
        if (!token.hasAttribute('data-pinned') && !token.hasAttribute('data-reference-active'))
          token.classList.remove(ROUNDED);
      }
    };
  }, [hoveredField, markup]);
  const gutter = showLineNumbers && (
    <span className={GUTTER_CLASS} aria-hidden>
      {line.lineNumber}
    </span>
  );
  if (collapsed) {
    const count = line.fields.length;
    return (
      <div data-segment={name} data-line={lineIndex} className="flex min-h-6 items-center font-mono">
        {gutter}
        <button
          type="button"
          aria-label={`Expand ${name}`}
          onClick={() => onToggleCollapse(name)}
          className="flex items-center gap-1 rounded-sm px-1 text-text-secondary hover:bg-surface-elevated"
        >
          <ChevronRight aria-hidden size={12} />
          <span style={{ color: TOKEN_COLORS['segment-name'] }}>{foldedString(name)}</span>
          <span className="text-text-tertiary">
            ({count} {count === 1 ? 'field' : 'fields'})
          </span>
        </button>
      </div>
    );
  }
  return (
    <div
      ref={drawn ? undefined : pendingRef}
      data-segment={name}
      data-line={lineIndex}
      data-row-index={lineIndex}
      data-line-severity={lineSeverity ?? undefined}
      style={drawn ? undefined : PLAIN_ROW_STYLE}
      title={annotations && annotations.line.length > 0 ? annotationTitle(annotations.line) : undefined}
      // Plain concatenation here and below: a long message has thousands of rows.
      className={
        ROW_CLASS +
        (lineSeverity ? ` ${LINE_MARK[lineSeverity]}` : '') +
        (refining ? ' animate-pulse bg-accent-current/10' : '')
      }
    >
      {gutter}
      <button
        type="button"
        aria-label={`Collapse ${name}`}
        onClick={() => onToggleCollapse(name)}
        className={CHEVRON_CLASS}
      >
        {drawn && <ChevronDown aria-hidden size={12} />}
      </button>
      {markup !== null ? (
        <span
          ref={textRef}
          className={wordWrap ? TEXT_WRAPPED : TEXT_UNWRAPPED}
          dangerouslySetInnerHTML={{ __html: markup }}
        />
      ) : (
        <span data-plain-line={drawn ? undefined : true} className={wordWrap ? TEXT_WRAPPED : TEXT_UNWRAPPED}>
          {!drawn
            ? foldedString(line.raw)
            : tokens.map((token, tokenIndex) => {
                const key = tokenIndex;
                const start = tokenStart;
                tokenStart += token.value.length;
                if (tokenIndex === editingToken) {
                  return (
                    <TokenEditor
                      key={key}
                      initial={token.value}
                      onDone={(value) => onCommitEdit(lineIndex, tokenIndex, value)}
                    />
                  );
                }
                const { marks, severity, isPinned, isReference, isEmptyMark, className } = tokenLook(
                  name,
                  token,
                  annotations,
                  pinnedPaths,
                  referenceField,
                  token.type !== 'separator' && hoveredField === token.fieldIndex,
                );
                return (
                  <span
                    key={key}
                    data-token={tokenIndex}
                    data-token-type={token.type}
                    data-field={token.fieldIndex}
                    data-severity={severity ?? undefined}
                    data-pinned={isPinned || undefined}
                    data-reference-active={isReference || undefined}
                    title={marks ? annotationTitle(marks) : undefined}
                    aria-label={
                      isEmptyMark
                        ? `${name}.${token.fieldIndex} empty: ${annotationTitle(marks ?? [])}`
                        : undefined
                    }
                    style={TOKEN_STYLES[token.type]}
                    className={className || undefined}
                  >
                    {source === null ? token.value : foldedText(source, start, tokenStart)}
                  </span>
                );
              })}
        </span>
      )}
    </div>
  );
}

export const HL7Row = memo(HL7RowView);

const ESCAPED: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** Message text written into markup: it comes from outside senders and may hold anything. */
function escapeMarkup(text: string): string {
  return text.replace(/[&<>"']/g, (character) => ESCAPED[character] ?? character);
}

/**
 * The markup of rows not drawn yet, element for element what `HL7Row` renders for
 * them, so that a long message's far rows are made by the page's parser in one go
 * instead of one component each.
 */
export function plainRowsMarkup(
  lines: readonly HL7SegmentLine[],
  first: number,
  end: number,
  showLineNumbers: boolean,
  wordWrap: boolean,
): string {
  const textClass = wordWrap ? TEXT_WRAPPED : TEXT_UNWRAPPED;
  let markup = '';
  for (let lineIndex = first; lineIndex < end; lineIndex += 1) {
    const line = lines[lineIndex];
    if (!line) continue;
    const name = escapeMarkup(line.segmentName);
    markup +=
      `<div data-segment="${name}" data-line="${lineIndex}" data-row-index="${lineIndex}" ` +
      `style="content-visibility: auto; contain-intrinsic-size: auto 24px;" class="${ROW_CLASS}">` +
      (showLineNumbers ? `<span class="${GUTTER_CLASS}" aria-hidden="true">${line.lineNumber}</span>` : '') +
      `<button type="button" aria-label="Collapse ${name}" class="${CHEVRON_CLASS}"></button>` +
      `<span data-plain-line="true" class="${textClass}">${foldedMarkup(line.raw, 0, line.raw.length)}</span></div>`;
  }
  return markup;
}

export interface PlainRowsProps {
  lines: readonly HL7SegmentLine[];
  first: number;
  end: number;
  showLineNumbers: boolean;
  wordWrap: boolean;
  pendingRef: (element: HTMLElement | null) => void | (() => void);
}

/**
 * A run of rows not drawn yet. The rows stay apart in the page, each with its line as
 * text, so that finding, selecting and copying see them; the viewer handles their
 * pointer and collapse clicks for them.
 */
export const PlainRows = memo(function PlainRows({
  lines,
  first,
  end,
  showLineNumbers,
  wordWrap,
  pendingRef,
}: PlainRowsProps) {
  const ref = useRef<HTMLDivElement>(null);
  const markup = plainRowsMarkup(lines, first, end, showLineNumbers, wordWrap);
  useLayoutEffect(() => {
    const cleanups: (() => void)[] = [];
    for (const row of ref.current?.children ?? []) {
      const cleanup = pendingRef(row as HTMLElement);
      if (cleanup) cleanups.push(cleanup);
    }
    return () => {
      for (const cleanup of cleanups) cleanup();
    };
  }, [markup, pendingRef]);
  return <div ref={ref} data-plain-rows className="contents" dangerouslySetInnerHTML={{ __html: markup }} />;
});
