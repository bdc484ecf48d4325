'use client';

import { BookOpen, ChevronsDownUp, ChevronsUpDown, WrapText } from 'lucide-react';
import {
  useCallback,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
  type ReactNode,
} from 'react';
import { SegmentSparkleTrigger } from '@/assistant';
import {
  caretAtPoint,
  cn,
  foldedSourceOffset,
  PlainTextView,
  useDrawnRows,
  displayText,
} from '@/design-system';
import { HL7DiffView } from './hl7-diff-view';
import { FieldMenu, RefineSegmentDialog, type FieldMenuItem, type PointerPlace } from './hl7-field-menu';
import {
  describeHL7Input,
  parseHL7Lines,
  tokenizeLine,
  type FieldAnnotation,
  type HL7Token,
} from './hl7-lines';
import { HL7Row, PlainRows, type SegmentAnnotations } from './hl7-row';
import { hl7TextRefusal } from './hl7-size';

export interface ReferenceField {
  segment: string;
  position: number;
}

export interface HL7MessageViewerProps {
  message: string;
  annotations?: readonly FieldAnnotation[];
  diffMessage?: string;
  onFieldClick?: (segment: string, fieldIndex: number) => void;
  showLineNumbers?: boolean;
  wordWrap?: boolean;
  collapsedSegments?: readonly string[];
  readOnly?: boolean;
  refiningLineIndex?: number | null;
  onRefineMessage?: (instruction: string) => void;
  onRefineSegment?: (lineIndex: number, segmentText: string, instruction: string) => void;
  onSegmentEdit?: (lineIndex: number, lineText: string) => void;
  pinnedFieldPaths?: readonly string[];
  highlightPinned?: boolean;
  showReferenceTool?: boolean;
  referenceOpen?: boolean;
  referenceActiveField?: ReferenceField | null;
  onReferenceToggle?: () => void;
  onReferenceFieldActivate?: (field: ReferenceField) => void;
  referencePaneSlot?: ReactNode;
  getFieldLabel?: (segment: string, fieldIndex: number) => string;
  className?: string;
}

const NO_ANNOTATIONS: readonly FieldAnnotation[] = [];
const NO_PATHS: readonly string[] = [];
const NO_TOKENS: HL7Token[] = [];
// Rows drawn in full on the first paint, before the view reports what it shows; the
// others are plain text until they come near the view.
const FIRST_ROWS = 40;
const FIRST_ROW_INDEXES = Array.from({ length: FIRST_ROWS }, (_, index) => index);
// The stretch of lines one run of rows not drawn yet may span.
const PLAIN_STRETCH = 100;

interface TokenTarget {
  lineIndex: number;
  tokenIndex: number;
  /** Where a tooltip for the token is placed. */
  rect: { left: number; bottom: number };
  /** True when the row was still plain text, so it must be drawn now. */
  isPlain: boolean;
}

function tokenAtOffset(tokens: readonly HL7Token[], offset: number): number {
  let end = 0;
  for (let index = 0; index < tokens.length; index += 1) {
    end += tokens[index]?.value.length ?? 0;
    if (offset < end) return index;
  }
  return tokens.length - 1;
}

/**
 * Where in its line the pointer is over a row not drawn yet: the row holds its line as
 * one text, or as pieces of text and folded runs of marks when it has long ones.
 */
function plainLineOffset(
  plain: HTMLElement,
  tokens: readonly HL7Token[],
  x: number,
  y: number,
): number | null {
  const caret = caretAtPoint(x, y, plain);
  if (!caret) return null;
  const source = tokens.map((token) => token.value).join('');
  return foldedSourceOffset(plain, source, caret.node, caret.offset);
}

function tokenTarget(
  event: MouseEvent<HTMLElement>,
  tokensOf: (lineIndex: number) => readonly HL7Token[] | undefined,
): TokenTarget | null {
  const target = event.target as HTMLElement | null;
  const row = target?.closest?.<HTMLElement>('[data-line]');
  if (!target || !row) return null;
  const lineIndex = Number(row.dataset.line);
  const element = target.closest<HTMLElement>('[data-token]');
  if (element)
    return {
      lineIndex,
      tokenIndex: Number(element.dataset.token),
      rect: element.getBoundingClientRect(),
      isPlain: false,
    };
  // A row not drawn yet holds its line as one text: find the token under the pointer.
  const plain = target.closest<HTMLElement>('[data-plain-line]');
  const tokens = tokensOf(lineIndex);
  if (!plain || !tokens) return null;
  const offset = plainLineOffset(plain, tokens, event.clientX, event.clientY);
  if (offset === null) return null;
  return {
    lineIndex,
    tokenIndex: tokenAtOffset(tokens, offset),
    rect: { left: event.clientX, bottom: event.clientY + 8 },
    isPlain: true,
  };
}

function groupAnnotations(annotations: readonly FieldAnnotation[]): Map<string, SegmentAnnotations> {
  const bySegment = new Map<string, SegmentAnnotations>();
  for (const annotation of annotations) {
    let entry = bySegment.get(annotation.segment);
    if (!entry) {
      entry = { line: [], fields: new Map() };
      bySegment.set(annotation.segment, entry);
    }
    if (annotation.field === undefined) entry.line.push(annotation);
    else entry.fields.set(annotation.field, [...(entry.fields.get(annotation.field) ?? []), annotation]);
  }
  return bySegment;
}

function ToolbarToggle({
  title,
  pressed,
  onClick,
  children,
}: {
  title: string;
  pressed?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-pressed={pressed}
      onClick={onClick}
      className={cn(
        'inline-flex h-7 items-center gap-1 rounded-data px-2 text-desktop-xs text-text-secondary hover:bg-surface-elevated hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
        pressed && 'bg-accent-current/15 text-text-primary',
      )}
    >
      {children}
    </button>
  );
}

function WrapToggle({ wrap, onToggle }: { wrap: boolean; onToggle: () => void }) {
  return (
    <ToolbarToggle title={wrap ? 'Disable word wrap' : 'Enable word wrap'} pressed={wrap} onClick={onToggle}>
      <WrapText aria-hidden size={12} />
      Wrap
    </ToolbarToggle>
  );
}

export function HL7MessageViewer(props: HL7MessageViewerProps) {
  if (props.diffMessage !== undefined) return <DiffHost left={props.message} right={props.diffMessage} />;
  // Editing is offered only to a host that turns read-only off; a read-only viewer (the
  // default) drops the edit handler, so its menu never offers "Edit value".
  return (
    <MessageView {...props} onSegmentEdit={props.readOnly === false ? props.onSegmentEdit : undefined} />
  );
}

function DiffHost({ left, right }: { left: string; right: string }) {
  const [wrap, setWrap] = useState(false);
  return <HL7DiffView left={left} right={right} wordWrap={wrap} setWrap={() => setWrap((on) => !on)} />;
}

function MessageView(props: HL7MessageViewerProps) {
  const refusal = useMemo(() => hl7TextRefusal(props.message), [props.message]);
  if (refusal !== null)
    return <PlainMessageView message={props.message} note={refusal} className={props.className} />;
  return <FieldsView {...props} />;
}

/** A message past the field view's limits: its text as it stands, under a note saying why. */
function PlainMessageView({
  message,
  note,
  className,
}: {
  message: string;
  note: string;
  className?: string;
}) {
  const [wrap, setWrap] = useState(false);
  return (
    <div data-slot="hl7-viewer" className={cn('relative flex min-h-0 flex-col text-desktop-sm', className)}>
      <div
        role="toolbar"
        aria-label="Message view"
        className="console-divider-b flex items-center gap-1 px-2 py-1"
      >
        <WrapToggle wrap={wrap} onToggle={() => setWrap((on) => !on)} />
      </div>
      <p
        role="note"
        className="console-divider-b bg-status-warning/10 px-3 py-1.5 text-desktop-xs text-status-warning"
      >
        {note}
      </p>
      <div className="min-h-0 flex-1 overflow-auto px-3 py-1 text-text-primary">
        <PlainTextView text={message} isWrapped={wrap} lineHeight={24} />
      </div>
    </div>
  );
}

function FieldsView({
  message,
  annotations = NO_ANNOTATIONS,
  onFieldClick,
  showLineNumbers = true,
  wordWrap: initialWrap = false,
  collapsedSegments,
  refiningLineIndex = null,
  onRefineMessage,
  onRefineSegment,
  onSegmentEdit,
  pinnedFieldPaths = NO_PATHS,
  highlightPinned = true,
  showReferenceTool = true,
  referenceOpen = false,
  referenceActiveField = null,
  onReferenceToggle,
  onReferenceFieldActivate,
  referencePaneSlot,
  getFieldLabel,
  className,
}: HL7MessageViewerProps) {
  const parsed = useMemo(() => {
    const lines = parseHL7Lines(message);
    return {
      lines,
      notes: describeHL7Input(message, lines),
      widest: lines.reduce((widest, line) => Math.max(widest, line.raw.length), 0),
    };
  }, [message]);
  const { lines } = parsed;
  // Lines are tokenised when first drawn or pointed at, not all at once.
  const tokensOf = useMemo(() => {
    const cache: (HL7Token[] | undefined)[] = [];
    return (lineIndex: number): HL7Token[] | undefined => {
      const line = lines[lineIndex];
      if (!line) return undefined;
      cache[lineIndex] ??= tokenizeLine(line);
      return cache[lineIndex];
    };
  }, [lines]);
  const grouped = useMemo(() => groupAnnotations(annotations), [annotations]);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set(collapsedSegments ?? []));
  const [wrap, setWrap] = useState(initialWrap);
  const [hover, setHover] = useState<{
    line: number;
    field: number;
    text: string;
    x: number;
    y: number;
  } | null>(null);
  const [menu, setMenu] = useState<{ place: PointerPlace; lineIndex: number; tokenIndex: number } | null>(
    null,
  );
  const [refine, setRefine] = useState<{ place: PointerPlace; lineIndex: number } | null>(null);
  const [editing, setEditing] = useState<{ lineIndex: number; tokenIndex: number } | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const rows = useDrawnRows({ source: lines, initial: FIRST_ROW_INDEXES, rootRef: scrollRef });

  const pinned = highlightPinned ? pinnedFieldPaths : NO_PATHS;
  const hasMenu = Boolean(onSegmentEdit || onRefineSegment);

  const toggleSegment = useCallback((name: string) => {
    setCollapsed((current) => {
      const next = new Set(current);
      if (next.has(name)) next.delete(name);
      else next.add(name);
      return next;
    });
  }, []);

  const commitEdit = useCallback(
    (lineIndex: number, tokenIndex: number, value: string | null) => {
      setEditing(null);
      if (value === null || !onSegmentEdit) return;
      const lineTokens = tokensOf(lineIndex);
      if (!lineTokens) return;
      const text = lineTokens.map((token, index) => (index === tokenIndex ? value : token.value)).join('');
      onSegmentEdit(lineIndex, text);
    },
    [tokensOf, onSegmentEdit],
  );

  const toggleAll = () => {
    if (collapsed.size > 0) setCollapsed(new Set());
    else setCollapsed(new Set(lines.map((line) => line.segmentName)));
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!showReferenceTool || event.key !== '/' || !(event.ctrlKey || event.metaKey)) return;
    event.preventDefault();
    event.stopPropagation();
    onReferenceToggle?.();
  };

  const handleMouseOver = (event: MouseEvent<HTMLDivElement>) => {
    const target = tokenTarget(event, tokensOf);
    if (!target) return;
    if (target.isPlain) rows.draw(target.lineIndex);
    const token = tokensOf(target.lineIndex)?.[target.tokenIndex];
    if (!token || token.type === 'separator') {
      setHover(null);
      return;
    }
    const segment = lines[target.lineIndex]?.segmentName ?? '';
    const root = rootRef.current?.getBoundingClientRect();
    const { rect } = target;
    setHover({
      line: target.lineIndex,
      field: token.fieldIndex,
      text: getFieldLabel?.(segment, token.fieldIndex) ?? `${segment}.${token.fieldIndex}`,
      x: rect.left - (root?.left ?? 0),
      y: rect.bottom - (root?.top ?? 0) + 4,
    });
  };

  const handleClick = (event: MouseEvent<HTMLDivElement>) => {
    // The collapse button of a row not drawn yet has no handler of its own.
    const chevron = (event.target as HTMLElement | null)?.closest?.<HTMLElement>('[data-plain-rows] button');
    if (chevron) {
      const name = chevron.closest<HTMLElement>('[data-line]')?.dataset.segment;
      if (name !== undefined) toggleSegment(name);
      return;
    }
    const target = tokenTarget(event, tokensOf);
    if (target?.isPlain) rows.draw(target.lineIndex);
    const token = target && tokensOf(target.lineIndex)?.[target.tokenIndex];
    if (!target || !token || token.type === 'separator') return;
    const segment = lines[target.lineIndex]?.segmentName ?? '';
    onFieldClick?.(segment, token.fieldIndex);
    if (showReferenceTool) onReferenceFieldActivate?.({ segment, position: token.fieldIndex });
  };

  const handleContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    if (!hasMenu) return;
    const target = tokenTarget(event, tokensOf);
    if (target?.isPlain) rows.draw(target.lineIndex);
    const token = target && tokensOf(target.lineIndex)?.[target.tokenIndex];
    if (!target || !token || token.type !== 'value') return;
    event.preventDefault();
    setMenu({
      place: { x: event.clientX, y: event.clientY },
      lineIndex: target.lineIndex,
      tokenIndex: target.tokenIndex,
    });
  };

  const menuItems = (): FieldMenuItem[] => {
    if (!menu) return [];
    const { lineIndex, tokenIndex, place } = menu;
    const path = pathAt(lineIndex, tokenIndex);
    const items: FieldMenuItem[] = [];
    if (onSegmentEdit)
      items.push({ label: 'Edit value', onSelect: () => setEditing({ lineIndex, tokenIndex }) });
    if (onRefineSegment)
      items.push({ label: 'Refine with AI', onSelect: () => setRefine({ place, lineIndex }) });
    items.push({
      label: 'Copy field path',
      onSelect: () => void navigator.clipboard?.writeText(path).catch(() => {}),
    });
    return items;
  };

  const pathAt = (lineIndex: number, tokenIndex: number) =>
    `${lines[lineIndex]?.segmentName ?? ''}.${tokensOf(lineIndex)?.[tokenIndex]?.fieldIndex ?? 0}`;

  const renderRow = (lineIndex: number) => {
    const line = lines[lineIndex];
    if (!line) return null;
    return (
      <HL7Row
        key={lineIndex}
        line={line}
        drawn={rows.isDrawn(lineIndex)}
        pendingRef={rows.pendingRowRef}
        tokens={rows.isDrawn(lineIndex) ? (tokensOf(lineIndex) ?? NO_TOKENS) : NO_TOKENS}
        lineIndex={lineIndex}
        collapsed={collapsed.has(line.segmentName)}
        showLineNumbers={showLineNumbers}
        wordWrap={wrap}
        annotations={grouped.get(line.segmentName)}
        pinnedPaths={pinned}
        referenceField={
          referenceActiveField?.segment === line.segmentName ? referenceActiveField.position : -1
        }
        hoveredField={hover?.line === lineIndex ? hover.field : -1}
        editingToken={editing?.lineIndex === lineIndex ? editing.tokenIndex : -1}
        refining={refiningLineIndex === lineIndex}
        onToggleCollapse={toggleSegment}
        onCommitEdit={commitEdit}
      />
    );
  };

  // Rows not drawn yet that show nothing beyond their text are written in runs, each
  // within one stretch of lines, so that drawing a row rewrites only its stretch.
  const isPlainRow = (lineIndex: number) => {
    const line = lines[lineIndex];
    return (
      line !== undefined &&
      !rows.isDrawn(lineIndex) &&
      !collapsed.has(line.segmentName) &&
      !grouped.get(line.segmentName)?.line.length &&
      refiningLineIndex !== lineIndex
    );
  };
  const rowRuns: { first: number; end: number; isPlain: boolean }[] = [];
  for (let lineIndex = 0; lineIndex < lines.length;) {
    if (!isPlainRow(lineIndex)) {
      rowRuns.push({ first: lineIndex, end: lineIndex + 1, isPlain: false });
      lineIndex += 1;
      continue;
    }
    const stretchEnd = Math.min(lines.length, (Math.floor(lineIndex / PLAIN_STRETCH) + 1) * PLAIN_STRETCH);
    let end = lineIndex + 1;
    while (end < stretchEnd && isPlainRow(end)) end += 1;
    rowRuns.push({ first: lineIndex, end, isPlain: true });
    lineIndex = end;
  }

  const closeMenu = useCallback(() => setMenu(null), []);
  const closeRefine = useCallback(() => setRefine(null), []);

  return (
    <div
      ref={rootRef}
      data-slot="hl7-viewer"
      onKeyDown={handleKeyDown}
      className={cn('relative flex min-h-0 flex-col text-desktop-sm', className)}
    >
      <div
        role="toolbar"
        aria-label="Message view"
        className="console-divider-b flex items-center gap-1 px-2 py-1"
      >
        <ToolbarToggle
          title={collapsed.size > 0 ? 'Expand all segments' : 'Collapse all segments'}
          onClick={toggleAll}
        >
          {collapsed.size > 0 ? (
            <ChevronsUpDown aria-hidden size={12} />
          ) : (
            <ChevronsDownUp aria-hidden size={12} />
          )}
          {collapsed.size > 0 ? 'Expand all' : 'Collapse all'}
        </ToolbarToggle>
        <WrapToggle wrap={wrap} onToggle={() => setWrap((on) => !on)} />
        {showReferenceTool && (
          <ToolbarToggle
            title="Toggle the HL7 reference pane (Ctrl+/)"
            pressed={referenceOpen}
            onClick={() => onReferenceToggle?.()}
          >
            <BookOpen aria-hidden size={12} />
            Reference
          </ToolbarToggle>
        )}
        {onRefineMessage && (
          <SegmentSparkleTrigger
            className="ml-auto"
            segmentLabel="message"
            alwaysVisible
            onRefine={onRefineMessage}
          />
        )}
      </div>
      {parsed.notes.length > 0 && (
        <div
          role="note"
          className="console-divider-b bg-status-warning/10 px-3 py-1.5 text-desktop-xs text-status-warning"
        >
          {parsed.notes.map((note) => (
            <p key={note}>{note}</p>
          ))}
        </div>
      )}
      <div className="flex min-h-0 flex-1">
        <div
          ref={scrollRef}
          className="min-w-0 flex-1 overflow-auto py-1"
          onMouseOver={handleMouseOver}
          onMouseLeave={() => setHover(null)}
          onClick={handleClick}
          onContextMenu={handleContextMenu}
        >
          {lines.length === 0 ? (
            <p className="px-3 py-2 text-text-tertiary">No HL7 message content</p>
          ) : (
            <div
              className="font-mono"
              // Rows not yet laid out do not widen the box, so it takes the widest line's width.
              style={wrap ? undefined : { minWidth: `calc(${parsed.widest}ch + 4rem)` }}
            >
              {rowRuns.map(({ first, end, isPlain }) =>
                isPlain ? (
                  <PlainRows
                    key={`plain-${first}`}
                    lines={lines}
                    first={first}
                    end={end}
                    showLineNumbers={showLineNumbers}
                    wordWrap={wrap}
                    pendingRef={rows.pendingRowRef}
                  />
                ) : (
                  renderRow(first)
                ),
              )}
            </div>
          )}
        </div>
        {referenceOpen && referencePaneSlot && (
          <aside className="w-72 shrink-0 overflow-auto border-l border-shell-border">
            {referencePaneSlot}
          </aside>
        )}
      </div>
      {hover && (
        <div
          role="tooltip"
          style={{ left: hover.x, top: hover.y }}
          className="pointer-events-none absolute z-dropdown rounded-data border border-border-default bg-surface-overlay px-2 py-0.5 font-mono text-desktop-xs text-text-primary shadow-console-sm"
        >
          {hover.text}
        </div>
      )}
      {menu && (
        <FieldMenu
          place={menu.place}
          title={displayText(pathAt(menu.lineIndex, menu.tokenIndex))}
          items={menuItems()}
          onClose={closeMenu}
        />
      )}
      {refine && onRefineSegment && (
        <RefineSegmentDialog
          place={refine.place}
          onClose={closeRefine}
          onSubmit={(instruction) =>
            onRefineSegment(refine.lineIndex, lines[refine.lineIndex]?.raw ?? '', instruction)
          }
        />
      )}
    </div>
  );
}
