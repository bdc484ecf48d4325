'use client';

import { useLayoutEffect, useMemo, useState } from 'react';
import { wrappedRowStarts } from './text-cuts';

/** How wide a monospace cell is in the view's font, and how many cells a wide character takes. */
export interface CellMetrics {
  cellPx: number;
  wide: number;
}

// When the font cannot be measured, a cell is taken as a little narrower than the smallest
// monospace text, so that rows are never too long for the view.
export const FALLBACK_METRICS: CellMetrics = { cellPx: 5, wide: 2 };
const PROBE_CHARACTERS = 64;

/** Measures the font of `root` once laid out, with probes of plain, CJK and emoji characters. */
function measureCells(root: HTMLElement): CellMetrics | null {
  const probe = document.createElement('span');
  probe.setAttribute('aria-hidden', 'true');
  probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;left:0;top:0';
  const widthOf = (text: string) => {
    probe.textContent = text.repeat(PROBE_CHARACTERS);
    return probe.getBoundingClientRect().width / PROBE_CHARACTERS;
  };
  root.appendChild(probe);
  try {
    const cellPx = widthOf('0');
    if (!(cellPx > 0)) return null;
    const widest = Math.max(widthOf('\u6f22'), widthOf('\u{1F600}'), widthOf('\u{1F1FA}\u{1F1F8}'));
    return { cellPx, wide: Math.max(2, Math.ceil(widest / cellPx - 0.05)) };
  } finally {
    probe.remove();
  }
}

/**
 * The font's cells as laid out in `root` while `isActive`, measured again when its fonts
 * finish loading; null until first measured.
 */
export function useCellMetrics(
  root: React.RefObject<HTMLElement | null>,
  isActive: boolean,
): CellMetrics | null {
  const [metrics, setMetrics] = useState<CellMetrics | null>(null);
  useLayoutEffect(() => {
    const element = root.current;
    if (!isActive || !element) return undefined;
    let isCurrent = true;
    const measure = () => {
      if (!isCurrent) return;
      const measured = measureCells(element);
      setMetrics((current) => {
        const next = measured ?? current ?? FALLBACK_METRICS;
        return current?.cellPx === next.cellPx && current.wide === next.wide ? current : next;
      });
    };
    measure();
    void document.fonts?.ready.then(measure);
    return () => {
      isCurrent = false;
    };
  }, [root, isActive]);
  return metrics;
}

/** A long line's rows when wrapped: where each begins in the text. */
export type WrappedRows = ReadonlyMap<number, Uint32Array>;

/**
 * The wrapped rows of each long line (a block given as its index with its start and the
 * end of its characters), `perRow` cells wide; none while `isActive` is false.
 */
export function useWrappedRows(
  source: string,
  lines: readonly { index: number; start: number; end: number }[],
  perRow: number,
  wide: number,
  isActive: boolean,
): WrappedRows | null {
  return useMemo(() => {
    if (!isActive || lines.length === 0) return null;
    const rows = new Map<number, Uint32Array>();
    for (const line of lines)
      rows.set(line.index, wrappedRowStarts(source, line.start, line.end, perRow, wide));
    return rows;
  }, [source, lines, perRow, wide, isActive]);
}
