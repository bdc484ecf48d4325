'use client';

import { WrapText } from 'lucide-react';
import { Fragment, useMemo } from 'react';
import { cn, foldedString, PlainTextView, useRowWindow, displayText } from '@/design-system';
import { diffHL7, type DiffPair, type DiffStatus } from './hl7-diff-pairs';
import { tokenizeLine, TOKEN_COLORS, type HL7SegmentLine } from './hl7-lines';
import { hl7TextRefusal } from './hl7-size';

export { diffHL7, type DiffPair, type DiffStatus } from './hl7-diff-pairs';

export interface HL7DiffViewProps {
  left: string;
  right: string;
  wordWrap: boolean;
  setWrap: () => void;
}

const MARKER: Record<DiffStatus, string> = { removed: '-', added: '+', changed: '~', moved: '↕', same: ' ' };
const MARKER_COLOR: Record<DiffStatus, string> = {
  removed: '#EF4444',
  added: '#22C55E',
  changed: '#EAB308',
  moved: '#60A5FA',
  same: '#666680',
};

function DiffCell({
  line,
  status,
  side,
  wordWrap,
}: {
  line: HL7SegmentLine | null;
  status: DiffStatus;
  side: 'baseline' | 'candidate';
  wordWrap: boolean;
}) {
  const showsMarker =
    !(side === 'baseline' && status === 'added') && !(side === 'candidate' && status === 'removed');
  const tint =
    status === 'moved'
      ? 'bg-status-info/8'
      : side === 'baseline'
        ? status === 'removed'
          ? 'bg-status-error/8'
          : status === 'changed' && 'bg-status-warning/8'
        : status === 'added'
          ? 'bg-status-success/8'
          : status === 'changed' && 'bg-status-warning/8';
  return (
    <div
      role="cell"
      data-side={side}
      data-status={status}
      className={cn('flex min-h-6 min-w-0 items-start font-mono', tint)}
    >
      <span aria-hidden className="w-4 shrink-0 text-center" style={{ color: MARKER_COLOR[status] }}>
        {showsMarker ? MARKER[status] : ' '}
      </span>
      <span aria-hidden className="w-8 shrink-0 pr-2 text-right text-text-tertiary select-none">
        {line?.lineNumber ?? ''}
      </span>
      {line && (
        <span
          className={cn(
            'min-w-0 flex-1 leading-6',
            wordWrap ? 'break-all whitespace-pre-wrap' : 'truncate whitespace-pre',
          )}
          title={wordWrap ? undefined : displayText(line.raw)}
        >
          {tokenizeLine(line).map((token, index) => (
            <span key={index} style={{ color: TOKEN_COLORS[token.type] }}>
              {foldedString(token.value)}
            </span>
          ))}
        </span>
      )}
    </div>
  );
}

function lineCount(count: number, what: string): string {
  return `${count} ${count === 1 ? 'line' : 'lines'} ${what}`;
}

// A pair is one line high until it is drawn and measured; wrapped lines grow taller.
const PAIR_ROW_ESTIMATE = 24;

/** Why a side cannot be compared field by field, or null when both sides can. */
function diffRefusal(left: string, right: string): string | null {
  const baseline = hl7TextRefusal(left);
  if (baseline !== null) return `Baseline: ${baseline}`;
  const candidate = hl7TextRefusal(right);
  return candidate === null ? null : `Candidate: ${candidate}`;
}

function WrapToggle({ wordWrap, setWrap }: { wordWrap: boolean; setWrap: () => void }) {
  return (
    <button
      type="button"
      title={wordWrap ? 'Disable word wrap' : 'Enable word wrap'}
      aria-pressed={wordWrap}
      onClick={setWrap}
      className={cn(
        'ml-auto inline-flex h-7 items-center gap-1 rounded-data px-2 text-desktop-xs text-text-secondary hover:bg-surface-elevated',
        wordWrap && 'bg-accent-current/15 text-text-primary',
      )}
    >
      <WrapText aria-hidden size={12} />
      Wrap
    </button>
  );
}

function ColumnHeaders() {
  return (
    <div
      role="row"
      className="sticky top-0 z-10 grid grid-cols-2 border-b border-shell-border bg-surface-editor text-desktop-xs text-text-secondary"
    >
      <span role="columnheader" className="px-2 py-1">
        Baseline
      </span>
      <span role="columnheader" className="border-l border-shell-border px-2 py-1">
        Candidate
      </span>
    </div>
  );
}

/**
 * Baseline and candidate side by side, paired by segment name. Only the pairs in or near the
 * view are drawn; a side past the field view's limits is shown as plain text instead.
 */
export function HL7DiffView({ left, right, wordWrap, setWrap }: HL7DiffViewProps) {
  const refusal = useMemo(() => diffRefusal(left, right), [left, right]);
  const pairs = useMemo(() => (refusal === null ? diffHL7(left, right) : []), [refusal, left, right]);
  const counts = useMemo(() => {
    const tally = { added: 0, removed: 0, changed: 0, moved: 0 };
    for (const pair of pairs) if (pair.status !== 'same') tally[pair.status] += 1;
    return tally;
  }, [pairs]);
  const { scrollRef, rows, before, after } = useRowWindow({
    source: pairs,
    count: pairs.length,
    estimate: PAIR_ROW_ESTIMATE,
    layoutKey: wordWrap,
  });
  return (
    <div data-slot="hl7-diff" className="flex min-h-0 flex-col text-desktop-sm">
      <div
        role="toolbar"
        aria-label="Comparison"
        className="console-divider-b flex items-center gap-3 px-2 py-1"
      >
        {counts.added > 0 && (
          <span title={lineCount(counts.added, 'added')} className="font-mono text-status-success">
            +{counts.added}
          </span>
        )}
        {counts.removed > 0 && (
          <span title={lineCount(counts.removed, 'removed')} className="font-mono text-status-error">
            -{counts.removed}
          </span>
        )}
        {counts.changed > 0 && (
          <span title={lineCount(counts.changed, 'changed')} className="font-mono text-status-warning">
            ~{counts.changed}
          </span>
        )}
        {counts.moved > 0 && (
          <span title={lineCount(counts.moved, 'moved')} className="font-mono text-status-info">
            ↕{counts.moved}
          </span>
        )}
        <WrapToggle wordWrap={wordWrap} setWrap={setWrap} />
      </div>
      {refusal !== null ? (
        <>
          <p
            role="note"
            className="console-divider-b bg-status-warning/10 px-3 py-1.5 text-desktop-xs text-status-warning"
          >
            {refusal}
          </p>
          <div className="grid max-h-[60vh] min-h-0 grid-cols-2 overflow-auto bg-surface-editor">
            <div aria-label="Baseline" className="min-w-0 overflow-x-auto px-2 py-1">
              <PlainTextView text={left} isWrapped={wordWrap} lineHeight={24} />
            </div>
            <div
              aria-label="Candidate"
              className="min-w-0 overflow-x-auto border-l border-shell-border px-2 py-1"
            >
              <PlainTextView text={right} isWrapped={wordWrap} lineHeight={24} />
            </div>
          </div>
        </>
      ) : (
        <div
          ref={scrollRef}
          role="table"
          aria-label="Baseline and candidate"
          aria-rowcount={pairs.length + 1}
          className="max-h-[60vh] min-h-0 overflow-auto bg-surface-editor"
        >
          <ColumnHeaders />
          {before > 0 && <div aria-hidden style={{ height: before }} />}
          {rows.map(({ index, gap }) => {
            const pair = pairs[index] as DiffPair;
            return (
              <Fragment key={index}>
                {gap > 0 && <div aria-hidden style={{ height: gap }} />}
                <div
                  role="row"
                  data-window-row={index}
                  aria-rowindex={index + 2}
                  data-status={pair.status}
                  className="grid grid-cols-2"
                >
                  <DiffCell line={pair.left} status={pair.status} side="baseline" wordWrap={wordWrap} />
                  <div className="min-w-0 border-l border-shell-border">
                    <DiffCell line={pair.right} status={pair.status} side="candidate" wordWrap={wordWrap} />
                  </div>
                </div>
              </Fragment>
            );
          })}
          {after > 0 && <div aria-hidden style={{ height: after }} />}
        </div>
      )}
    </div>
  );
}
