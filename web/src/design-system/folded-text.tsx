import type { ReactNode } from 'react';
import { shownText } from './text-blocks';
import { foldedRunLabel, foldedRuns, graphemeCut } from './text-cuts';

export { DRAWN_MARKS_KEPT, drawnCells, foldedRunLabel, foldedRuns, type FoldedRun } from './text-cuts';

// No padding or margin: the label takes exactly the cells its characters do, as widths are
// reckoned before the text is laid out.
const FOLDED_CLASS = 'rounded-[2px] bg-surface-overlay text-text-tertiary italic select-none whitespace-pre';

const foldedTitle = (count: number) =>
  `${count.toLocaleString('en-US')} more combining marks or invisible characters, not drawn; Copy keeps them`;

// The longest text node a drawn stretch is given. WebKit measures a text node whole
// for each line it breaks out of it, and an unbroken word (a field of 100 KiB without
// spaces, base64 say) across all its nodes for each line too: wrapped, such a field costs
// it seconds as one node or as pieces alone, and milliseconds as pieces with a break
// opportunity (<wbr>, which adds no text to the page or to a copy) between them.
const DRAWN_PIECE = 1024;

/** Where a drawn stretch is cut into pieces of at most about `DRAWN_PIECE` units, between characters. */
function pieceEnds(text: string): number[] {
  const ends: number[] = [];
  let at = 0;
  while (at < text.length) {
    let end = graphemeCut(text, at, at + DRAWN_PIECE);
    if (end <= at) end = Math.min(text.length, at + DRAWN_PIECE);
    ends.push(end);
    at = end;
  }
  return ends;
}

/** A drawn stretch as text nodes of at most about `DRAWN_PIECE` units, a break opportunity between them. */
function inPieces(text: string): ReactNode {
  if (text.length <= DRAWN_PIECE) return text;
  const parts: ReactNode[] = [];
  let at = 0;
  for (const end of pieceEnds(text)) {
    if (at > 0) parts.push(<wbr key={at} />);
    parts.push(text.slice(at, end));
    at = end;
  }
  return parts;
}

/**
 * The text from `start` to `end` as drawn: as it stands, but for any run of characters
 * without a place of their own past its first few, which is drawn as its count. A text
 * holding none is the plain string, so most text costs no more than before.
 */
export function foldedText(source: string, start: number, end: number, hasCarriageReturn = false): ReactNode {
  const runs = foldedRuns(source, start, end);
  if (runs.length === 0) return inPieces(shownText(source, start, end, hasCarriageReturn));
  const parts: ReactNode[] = [];
  let at = start;
  for (const run of runs) {
    if (run.start > at) parts.push(inPieces(shownText(source, at, run.start, hasCarriageReturn)));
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
  if (at < end) parts.push(inPieces(shownText(source, at, end, hasCarriageReturn)));
  return parts;
}

/** A whole string as drawn, runs of characters without a place of their own bounded. */
export const foldedString = (text: string): ReactNode => foldedText(text, 0, text.length);

const MARKUP_ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** Text written into markup: it may hold anything, markup included. */
const escapedMarkup = (text: string) =>
  text.replace(/[&<>"']/g, (character) => MARKUP_ESCAPES[character] ?? character);

/** A drawn stretch written into markup, in the pieces `inPieces` draws. */
function piecesMarkup(text: string): string {
  if (text.length <= DRAWN_PIECE) return escapedMarkup(text);
  let markup = '';
  let at = 0;
  for (const end of pieceEnds(text)) {
    if (at > 0) markup += '<wbr>';
    markup += escapedMarkup(text.slice(at, end));
    at = end;
  }
  return markup;
}

/**
 * `foldedText` written as markup, element for element what it renders, for views that
 * write many rows through the page's parser at once. Everything from the source is escaped.
 */
export function foldedMarkup(source: string, start: number, end: number): string {
  const runs = foldedRuns(source, start, end);
  if (runs.length === 0) return piecesMarkup(source.slice(start, end));
  let markup = '';
  let at = start;
  for (const run of runs) {
    if (run.start > at) markup += piecesMarkup(source.slice(at, run.start));
    markup +=
      `<span data-folded-marks="${run.count}" title="${escapedMarkup(foldedTitle(run.count))}" ` +
      `class="${FOLDED_CLASS}">${escapedMarkup(foldedRunLabel(run.count))}</span>`;
    at = run.end;
  }
  if (at < end) markup += piecesMarkup(source.slice(at, end));
  return markup;
}

/**
 * Where in the source a caret at `offset` inside `node` falls, for an element drawn by
 * `foldedText` from `source` (its children its text pieces and folded runs, in order). A
 * caret inside a folded run falls at the run's start; null when `node` is not a child.
 */
export function foldedSourceOffset(element: Node, source: string, node: Node, offset: number): number | null {
  const runs = foldedRuns(source, 0, source.length);
  let at = 0;
  let run = 0;
  for (const child of element.childNodes) {
    const folded = child instanceof HTMLElement && child.hasAttribute('data-folded-marks');
    const stretch = folded ? runs[run] : undefined;
    if (child === node || child.contains(node)) return folded ? at : at + offset;
    if (stretch) {
      at = stretch.end;
      run += 1;
    } else at += child.textContent?.length ?? 0;
  }
  return null;
}
