import { describe, expect, it } from 'vitest';
import { alertItem } from '@/test-support';
import {
  alertHeadline,
  initials,
  lookupKind,
  mpiEndpoint,
  rangeWindow,
  relativeTime,
  staleHours,
  RANGE_INVALID,
  RANGE_REVERSED,
} from './alert-catalog';
import { markParts } from './search-marks';

const NOW = Date.parse('2026-03-01T12:00:00.000Z');
const NOW_ISO = new Date(NOW).toISOString();
const ago = (ms: number) => new Date(NOW - ms).toISOString();

describe('stale cases', () => {
  it.each([
    ['exactly 4 h', { status: 'Open', firstSeenAt: ago(14_400_000) }, null],
    ['4 h and 1 ms', { status: 'Open', firstSeenAt: ago(14_400_001) }, 4],
    ['26 h', { status: 'Investigating', firstSeenAt: ago(26 * 3_600_000) }, 26],
    ['acknowledged', { status: 'Open', firstSeenAt: ago(9e7), acknowledgedAt: ago(1) }, null],
    ['resolved', { status: 'Resolved', firstSeenAt: ago(9e7) }, null],
  ])('%s', (_name, alertCase, hours) => {
    expect(staleHours(alertCase, NOW)).toBe(hours);
  });
});

describe('relative time', () => {
  it.each([
    [ago(-60_000), '0m ago'],
    [ago(59 * 60_000 + 59_999), '59m ago'],
    [ago(60 * 60_000), '1h ago'],
    [ago(1439 * 60_000), '23h ago'],
    [ago(1440 * 60_000), '1d ago'],
  ])('%s reads %s', (iso, text) => {
    expect(relativeTime(iso, NOW)).toBe(text);
  });
});

describe('kinds', () => {
  it.each([
    [' MPI-Unreachable ', 'Identity check suspended', 'coverage-gap'],
    ['deviation', 'Field drift', 'finding'],
    ['queue-backlog', 'Queue backlog', 'finding'],
  ])('%s', (kind, label, nature) => {
    expect(lookupKind(kind)).toMatchObject({ label, nature });
  });

  it('gives unknown kinds the fallback text and absent kinds no chip', () => {
    expect(lookupKind('x-y')?.description).toBe('A detector Norv does not have a description for yet.');
    expect(lookupKind('x-y')?.icon).toBe('ban');
    expect(lookupKind('  ')).toBeNull();
    expect(lookupKind(undefined)).toBeNull();
  });

  it.each([
    ['ADT feed: MPI mpi.example.org:8443 unreachable', 'mpi.example.org:8443'],
    ['ADT feed:MPI  east-1  unreachable  ', 'east-1'],
    ['MPI east-1 unreachable', null],
    ['ADT: MPI east 1 unreachable', null],
    ['ADT: MPI east-1 unreachable now', null],
  ])('finds the MPI endpoint in %j', (title, endpoint) => {
    expect(mpiEndpoint(title)).toBe(endpoint);
  });

  it.each([
    ['Priya Shah', 'PS'],
    ['ana maria  de la cruz', 'AM'],
    ['Local', 'L'],
  ])('initials of %s', (name, text) => {
    expect(initials(name)).toBe(text);
  });
});

describe('custom ranges', () => {
  it.each([
    ['equal bounds', '2026-03-01T10:00', '2026-03-01T10:00', RANGE_REVERSED],
    ['end before start', '2026-03-01T11:00', '2026-03-01T10:00', RANGE_REVERSED],
    ['an unparsable bound', 'soon', '2026-03-01T10:00', RANGE_INVALID],
    ['an empty bound', '', '2026-03-01T10:00', RANGE_INVALID],
  ])('%s', (_name, from, to, error) => {
    expect(rangeWindow('custom', from, to, NOW)).toEqual({ error });
  });

  it('sends relative ranges as from only and "all" as nothing', () => {
    expect(rangeWindow('1h', '', '', NOW)).toEqual({ from: ago(3_600_000) });
    expect(rangeWindow('all', '', '', NOW)).toEqual({});
  });
});

describe('feed headlines', () => {
  const withError = (ruleId: string, location: string, message = 'x') => ({
    originalMessage: 'MSH|',
    validationErrors: [{ ruleId, location, message, severity: 'error' as const }],
  });
  it.each([
    [
      'a potassium advisory',
      { alertKind: 'semantic-advisory', details: withError('R', 'OBX.6', 'POTASSIUM unit') },
      'Potassium result uses an unexpected unit',
    ],
    ['a SEM-F rule', { details: withError('SEM-F12', 'OBX.5') }, 'Clinical content needs human review'],
    [
      'drift at a repeated OBX.5',
      { details: withError('NORV-FIELD-DRIFT', 'OBX[3].5') },
      'Result value format changed',
    ],
    [
      'drift elsewhere',
      { alertKind: 'deviation', details: withError('D', 'PID.3') },
      'Established interface behavior changed',
    ],
    ['errors', { errorCount: 2 }, 'Message failed a required conformance check'],
    ['a warning', { alertKind: 'content-warning', errorCount: 0 }, 'Message passed with a profile warning'],
    ['transport', { alertKind: 'delivery-transport', errorCount: 0, summary: 'Late' }, 'Late'],
    [
      'other with an error',
      { alertKind: 'other', errorCount: 0, details: withError('R', 'PID.3', 'bad id') },
      'bad id',
    ],
  ])('%s', (_name, overrides, headline) => {
    expect(alertHeadline(alertItem('a1', NOW_ISO, overrides))).toBe(headline);
  });
});

describe('search marks', () => {
  it('marks every occurrence, ignoring case, literally', () => {
    expect(
      markParts('a.b A.B axb', 'a.b')
        .filter((p) => p.isMatch)
        .map((p) => p.text),
    ).toEqual(['a.b', 'A.B']);
    expect(markParts('(x+) and (X+)', '(x+)').filter((p) => p.isMatch)).toHaveLength(2);
  });
  it('marks nothing for a term under 3 characters', () => {
    expect(markParts('abab', 'ab')).toEqual([{ text: 'abab', isMatch: false }]);
  });
});
