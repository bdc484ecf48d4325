import { describe, expect, it } from 'vitest';
import { guideStepStatuses, type GuideRunProgress } from './copilot-guide-picker';

const STEPS = [{ tool: 'read-alerts' }, { tool: 'cluster' }, { tool: 'draft-note' }, { tool: 'cluster' }];
const ALL = [true, true, true, true];

const run = (calls: [string, string?][], isRunning: boolean): GuideRunProgress => ({
  steps: calls.map(([tool, executionStatus]) => ({ tool, executionStatus })),
  isRunning,
});

describe('guided step statuses', () => {
  it.each([
    ['no run', ALL, null, ['Pending', 'Pending', 'Pending', 'Pending']],
    ['an excluded step', [true, false, true, true], null, ['Pending', 'Skipped', 'Pending', 'Pending']],
    ['a run just started', ALL, run([], true), ['In progress', 'Pending', 'Pending', 'Pending']],
    [
      'a run two calls in',
      ALL,
      run([['read-alerts', 'succeeded'], ['cluster']], true),
      ['Done', 'In progress', 'Pending', 'Pending'],
    ],
    [
      'a failed call and a refused one, matched in order by tool',
      ALL,
      run(
        [
          ['read-alerts', 'succeeded'],
          ['cluster', 'failed'],
          ['draft-note', 'succeeded'],
          ['cluster', 'refused'],
        ],
        false,
      ),
      ['Done', 'Failed', 'Done', 'Failed'],
    ],
    [
      'a finished run that never reached the last steps',
      [true, false, true, true],
      run([['read-alerts', 'succeeded']], false),
      ['Done', 'Skipped', 'Pending', 'Pending'],
    ],
  ] as const)('%s', (_name, included, progress, expected) => {
    expect(guideStepStatuses(STEPS, included, progress)).toEqual(expected);
  });
});
