import { describe, expect, it } from 'vitest';
import { FIT_FLOOR_PX, fitColumnWidths, type FitColumn } from './data-table-model';

// The alert queue's columns: widths, minimums and the order in which they give way.
const QUEUE: FitColumn[] = [
  { id: 'select', size: 44, minSize: 44 },
  { id: 'severity', size: 240, minSize: 132 },
  { id: 'finding', size: 360, minSize: 180 },
  { id: 'facility', size: 270, minSize: 130 },
  { id: 'traffic', size: 190, minSize: 100 },
  { id: 'seen', size: 140, minSize: 92 },
  { id: 'owner', size: 170, minSize: 112 },
];
const ORDER = ['owner', 'seen', 'traffic', 'facility', 'severity', 'finding', 'select'];
const total = (widths: Map<string, number>) => [...widths.values()].reduce((sum, width) => sum + width, 0);

describe('columns fitted to the visible width', () => {
  it('keeps the asked widths when they fit', () => {
    const widths = fitColumnWidths(QUEUE, ORDER, 1600);
    expect(Object.fromEntries(widths)).toEqual(Object.fromEntries(QUEUE.map((c) => [c.id, c.size])));
  });

  it.each([1117, 861, 700])('fits %i px, the protected column untouched', (available) => {
    const widths = fitColumnWidths(QUEUE, ORDER, available);
    expect(total(widths)).toBeLessThanOrEqual(available);
    expect(widths.get('select')).toBe(44);
    for (const [id, width] of widths) if (id !== 'select') expect(width).toBeGreaterThanOrEqual(FIT_FLOOR_PX);
  });

  it('takes space in the truncation order, each column down to its minimum first', () => {
    // 1414 asked, 1117 available: owner gives 58, seen 48, traffic 90, facility the remaining 101.
    const widths = fitColumnWidths(QUEUE, ORDER, 1117);
    expect(Object.fromEntries(widths)).toEqual({
      select: 44,
      severity: 240,
      finding: 360,
      facility: 169,
      traffic: 100,
      seen: 92,
      owner: 112,
    });
  });

  it('squeezes every column but the protected one when the minimums do not fit', () => {
    const widths = fitColumnWidths(QUEUE, ORDER, 600);
    expect(total(widths)).toBeLessThanOrEqual(600);
    expect(widths.get('finding')!).toBeGreaterThan(widths.get('owner')!);
  });
});
