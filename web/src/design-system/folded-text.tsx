import type { ReactNode } from 'react';
import { shownText } from './text-blocks';
import { foldedRunLabel, foldedRuns } from './text-cuts';

export { DRAWN_MARKS_KEPT, drawnCells, foldedRunLabel, foldedRuns, type FoldedRun } from './text-cuts';

// No padding or margin: the label takes exactly the cells its characters do, as widths are
// reckoned before the text is laid out.
const FOLDED_CLASS = 'rounded-[2px] bg-surface-overlay text-text-tertiary italic select-none whitespace-pre';

const foldedTitle = (count: number) =>
  `${count.toLocaleString('en-US')} more combining marks or invisible characters, not drawn; Copy keeps them`;

/**
 * The text from `start` to `end` as drawn: as it stands, but for any run of characters
 * without a place of their own past its first few, which is drawn as its count. A text
 * holding none is the plain string, so most text costs no more than before.
 */
export function foldedText(source: string, start: number, end: number, hasCarriageReturn = false): ReactNode {
  const runs = foldedRuns(source, start, end);
  if (runs.length === 0) return shownText(source, start, end, hasCarriageReturn);
  const parts: ReactNode[] = [];
  let at = start;
  for (const run of runs) {
    if (run.start > at) parts.push(shownText(source, at, run.start, hasCarriageReturn));
    parts.push(
      <span
        key={run.start}
        data-folded-marks={run.count}
        title={foldedTitle(run.count)}
        className={FOLDED_CLASS}
      >
        {foldedRunLabel(run.count)}
      </span>,
    );
    at = run.end;
  }
  if (at < end) parts.push(shownText(source, at, end, hasCarriageReturn));
  return parts;
}

/** A whole string as drawn, runs of characters without a place of their own bounded. */
export const foldedString = (text: string): ReactNode => foldedText(text, 0, text.length);
