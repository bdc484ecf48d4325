import { describe, expect, it } from 'vitest';
import { alertCase } from './fixtures/alert-cases';
import { summaryTiles } from './workbench-summary';

const listed = [
  alertCase({ id: 'a', status: 'Open', effectiveSeverity: 'critical', occurrenceCount: 4 }),
  alertCase({ id: 'b', status: 'Investigating', effectiveSeverity: 'critical', occurrenceCount: 1 }),
  alertCase({ id: 'c', status: 'Open', effectiveSeverity: 'warning', occurrenceCount: 2 }),
];

const figures = (total: number, isKnown = true) =>
  summaryTiles(listed, total, 'Last 24 hours', isKnown).map((t) => [t.label, t.value, t.detail]);

describe('the workbench summary tiles', () => {
  it('counts the listed cases when they are every match of the view', () => {
    expect(figures(3)).toEqual([
      ['Active Alerts', 3, '2 awaiting review'],
      ['Occurrences', 7, 'Last 24 hours'],
      ['Critical', 2, 'Immediate attention'],
      ['Investigating', 1, 'Owned work'],
    ]);
  });

  it('counts every match as the hero does, and says which figures are of the listed cases only', () => {
    expect(figures(73)).toEqual([
      ['Active Alerts', 73, '2 of the 3 listed awaiting review'],
      ['Occurrences', 7, 'In the 3 listed · Last 24 hours'],
      ['Critical', 2, 'In the 3 listed · Immediate attention'],
      ['Investigating', 1, 'In the 3 listed · Owned work'],
    ]);
  });

  it('shows no figure while the view has no answer', () => {
    expect(figures(73, false)).toEqual([
      ['Active Alerts', null, '— awaiting review'],
      ['Occurrences', null, 'Last 24 hours'],
      ['Critical', null, 'Immediate attention'],
      ['Investigating', null, 'Owned work'],
    ]);
  });
});
