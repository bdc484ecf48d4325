import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { equalLinePairs } from './hl7-diff-pairs';
import { diffHL7, HL7DiffView } from './hl7-diff-view';

// A small lab result with a repeated OBX group and a repeated NTE group.
const MESSAGE = [
  'MSH|^~\\&|LAB|NORV|||20240101||ORU^R01|1|P|2.5',
  'PID|1||123^^^MRN||DOE^JANE',
  'PV1|1|O',
  'ORC|RE|1',
  'OBR|1|1||CBC',
  'OBX|1|NM|WBC||7.1',
  'OBX|2|NM|RBC||4.5',
  'OBX|3|NM|HGB||13.2',
  'OBX|4|NM|HCT||40',
  'OBX|5|NM|PLT||250',
  'NTE|1||first',
  'NTE|2||second',
  'NTE|3||third',
];

/** The message with the lines from `at` on replaced as `splice` would. */
function edited(at: number, remove: number, ...insert: string[]): string {
  const lines = [...MESSAGE];
  lines.splice(at, remove, ...insert);
  return lines.join('\r');
}

/** The message with the line at `from` taken out and put back at `to`. */
function moved(from: number, to: number): string {
  const lines = [...MESSAGE];
  const [line] = lines.splice(from, 1);
  lines.splice(to, 0, line!);
  return lines.join('\r');
}

const BASE = MESSAGE.join('\r');

/** Same pairs for the lines 1..n that neither side touched. */
function same(...numbers: [number, number][]): string[] {
  return numbers.map(([left, right]) => `same ${left}>${right}`);
}

const HEAD = same([1, 1], [2, 2], [3, 3], [4, 4], [5, 5]);

/** The statuses and line numbers of each pair, in the order the view shows them. */
function marksOf(baseline: string, candidate: string): string[] {
  return diffHL7(baseline, candidate).map(
    (pair) => `${pair.status} ${pair.left?.lineNumber ?? '-'}>${pair.right?.lineNumber ?? '-'}`,
  );
}

function expectMarks(baseline: string, candidate: string, marks: string[], toolbar: string): void {
  expect(marksOf(baseline, candidate)).toEqual(marks);
  render(<HL7DiffView left={baseline} right={candidate} wordWrap={false} setWrap={() => undefined} />);
  expect(screen.getByRole('toolbar', { name: 'Comparison' }).textContent).toBe(`${toolbar}Wrap`);
}

// Result groups that each end in the same note, as a lab sends for every fasting test.
const GROUP_0 = ['OBX|1|NM|NA||140', 'NTE|1||Fasting specimen'];
const GROUP_1 = ['OBX|1|NM|GLU||5.4', 'NTE|1||Fasting specimen'];
const GROUP_2 = ['OBX|2|NM|K||4.1', 'NTE|1||Fasting specimen'];

/** A short result message holding the given groups after its header lines. */
function grouped(...groups: string[][]): string {
  return [MESSAGE[0]!, MESSAGE[1]!, 'OBR|1|1||BMP', ...groups.flat()].join('\r');
}

/** Length of a longest common subsequence by the textbook table. */
function lcsLength(a: string[], b: string[]): number {
  const row = new Array<number>(b.length + 1).fill(0);
  for (const x of a) {
    let diagonal = 0;
    for (let j = 1; j <= b.length; j += 1) {
      const above = row[j]!;
      row[j] = x === b[j - 1] ? diagonal + 1 : Math.max(row[j]!, row[j - 1]!);
      diagonal = above;
    }
  }
  return row[b.length]!;
}

/** A fixed pseudo-random walk: each call gives a whole number below `limit`. */
function seeded(seed: number): (limit: number) => number {
  let state = seed;
  return (limit) => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state % limit;
  };
}

describe('diffHL7', () => {
  it.each([
    {
      edit: 'identical',
      candidate: BASE,
      marks: [...HEAD, ...same([6, 6], [7, 7], [8, 8], [9, 9], [10, 10], [11, 11], [12, 12], [13, 13])],
      toolbar: '',
    },
    {
      edit: 'a field changed',
      candidate: edited(1, 1, 'PID|1||123^^^MRN||DOE^JANET'),
      marks: [
        'same 1>1',
        'changed 2>2',
        ...same([3, 3], [4, 4], [5, 5], [6, 6], [7, 7], [8, 8], [9, 9], [10, 10], [11, 11]),
        ...same([12, 12], [13, 13]),
      ],
      toolbar: '~1',
    },
    {
      edit: 'a repetition added',
      candidate: edited(1, 1, 'PID|1||123^^^MRN~456^^^SSN||DOE^JANE'),
      marks: [
        'same 1>1',
        'changed 2>2',
        ...same([3, 3], [4, 4], [5, 5], [6, 6], [7, 7], [8, 8], [9, 9], [10, 10], [11, 11]),
        ...same([12, 12], [13, 13]),
      ],
      toolbar: '~1',
    },
    {
      edit: 'a field changed inside a repeated group',
      candidate: edited(7, 1, 'OBX|3|NM|HGB||9.8'),
      marks: [
        ...HEAD,
        ...same([6, 6], [7, 7]),
        'changed 8>8',
        ...same([9, 9], [10, 10], [11, 11], [12, 12], [13, 13]),
      ],
      toolbar: '~1',
    },
    {
      edit: 'a segment added in the middle of a repeated group',
      candidate: edited(6, 0, 'OBX|6|NM|MCV||90'),
      marks: [
        ...HEAD,
        'same 6>6',
        'added ->7',
        ...same([7, 8], [8, 9], [9, 10], [10, 11], [11, 12], [12, 13], [13, 14]),
      ],
      toolbar: '+1',
    },
    {
      edit: 'a segment removed from a repeated group',
      candidate: edited(10, 1),
      marks: [
        ...HEAD,
        ...same([6, 6], [7, 7], [8, 8], [9, 9], [10, 10]),
        'removed 11>-',
        ...same([12, 11], [13, 12]),
      ],
      toolbar: '-1',
    },
    {
      edit: 'a segment moved',
      candidate: moved(2, 3),
      marks: [
        'same 1>1',
        'same 2>2',
        'moved 3>4',
        'same 4>3',
        ...same([5, 5], [6, 6], [7, 7], [8, 8], [9, 9], [10, 10], [11, 11], [12, 12], [13, 13]),
      ],
      toolbar: '↕1',
    },
    {
      edit: 'a member of a repeated group moved to its end',
      candidate: moved(6, 9),
      marks: [
        ...HEAD,
        'same 6>6',
        'moved 7>10',
        ...same([8, 7], [9, 8], [10, 9], [11, 11], [12, 12], [13, 13]),
      ],
      toolbar: '↕1',
    },
  ])('marks $edit', ({ candidate, marks, toolbar }) => {
    expectMarks(BASE, candidate, marks, toolbar);
  });

  it.each([
    {
      edit: 'the first of two groups ending in the same note removed',
      candidate: grouped(GROUP_2),
      marks: [...same([1, 1], [2, 2], [3, 3]), 'removed 4>-', 'removed 5>-', ...same([6, 4], [7, 5])],
      toolbar: '-2',
    },
    {
      edit: 'a group ending in the same note added at the start',
      candidate: grouped(GROUP_0, GROUP_1, GROUP_2),
      marks: [
        ...same([1, 1], [2, 2], [3, 3]),
        'added ->4',
        'added ->5',
        ...same([4, 6], [5, 7], [6, 8], [7, 9]),
      ],
      toolbar: '+2',
    },
  ])('marks $edit', ({ candidate, marks, toolbar }) => {
    expectMarks(grouped(GROUP_1, GROUP_2), candidate, marks, toolbar);
  });

  it.each([
    {
      edge: 'two OBX lines against three pair two and add one',
      baseline: 'OBX|1|A\rOBX|2|B',
      candidate: 'OBX|1|A\rOBX|2|C\rOBX|3|D',
      marks: ['same 1>1', 'changed 2>2', 'added ->3'],
    },
    {
      edge: 'an inserted line among unequal ones is paired by position',
      baseline: 'OBX|1|A\rOBX|2|B',
      candidate: 'OBX|1|X\rOBX|2|Y\rOBX|3|Z',
      marks: ['changed 1>1', 'changed 2>2', 'added ->3'],
    },
    {
      edge: 'a composed comparison pairs the first token with the observed value',
      baseline: 'RXE.2|A^x\rRXE.2|B^y',
      candidate: 'RXE.2|C^z',
      marks: ['changed 1>1', 'removed 2>-'],
    },
  ])('$edge', ({ baseline, candidate, marks }) => {
    expect(marksOf(baseline, candidate)).toEqual(marks);
  });

  it('reads an insertion or a deletion among repeated lines as a plain edit script does', () => {
    // A fixed pseudo-random walk: short messages drawn from a few lines of three segment
    // names, so the same line stands in several places, each edited by inserting or by
    // deleting a few lines. Such an edit has no moved or changed line, and the edit
    // script of the two line lists adds and removes exactly the lines outside their
    // longest common subsequence.
    const POOL = [
      'OBR|1|1||BMP',
      'OBX|1|NM|GLU||5.4',
      'OBX|2|NM|K||4.1',
      'NTE|1||Fasting specimen',
      'NTE|1||Fasting specimen',
      'NTE|2||Hemolysed',
    ];
    const next = seeded(11);
    const line = () => POOL[next(POOL.length)]!;
    for (let round = 0; round < 3_000; round += 1) {
      const baseline = Array.from({ length: 1 + next(12) }, line);
      const candidate = [...baseline];
      const inserting = next(2) === 0;
      for (let edits = 1 + next(3); edits > 0 && candidate.length > 0; edits -= 1) {
        if (inserting) candidate.splice(next(candidate.length + 1), 0, line());
        else candidate.splice(next(candidate.length), 1);
      }
      const label = `${baseline.join(' / ')}  =>  ${candidate.join(' / ')}`;
      const pairs = diffHL7(baseline.join('\r'), candidate.join('\r'));
      const tally = { same: 0, added: 0, removed: 0, changed: 0, moved: 0 };
      for (const pair of pairs) tally[pair.status] += 1;
      const common = lcsLength(baseline, candidate);
      expect(tally, label).toEqual({
        same: common,
        added: candidate.length - common,
        removed: baseline.length - common,
        changed: 0,
        moved: 0,
      });
      // Every line once, in its message's order, and a same pair joins equal texts.
      expect(
        pairs.flatMap((pair) => (pair.left ? [pair.left.lineNumber] : [])),
        label,
      ).toEqual(baseline.map((_, index) => index + 1));
      expect(
        pairs.flatMap((pair) => (pair.right ? [pair.right.lineNumber] : [])),
        label,
      ).toEqual(candidate.map((_, index) => index + 1));
      for (const pair of pairs)
        if (pair.status === 'same') expect(pair.left!.raw, label).toBe(pair.right!.raw);
    }
  });

  it('marks a moved line on both sides and names every count', () => {
    const { container } = render(
      <HL7DiffView left={BASE} right={moved(2, 3)} wordWrap={false} setWrap={() => undefined} />,
    );
    const row = container.querySelector('[role="row"][data-status="moved"]')!;
    const cells = [...row.querySelectorAll('[role="cell"]')].map((cell) => cell.textContent);
    expect(cells).toEqual(['↕3PV1|1|O', '↕4PV1|1|O']);
    expect(screen.getByTitle('1 line moved')).toHaveTextContent('↕1');
  });
});

describe('a compared line holding a character of thousands of marks', () => {
  it.each([true, false])('is drawn with a few marks and their count (wrapped: %s)', (wordWrap) => {
    const line = `OBX|1|ST|X||a${'\u0301'.repeat(200_000)}|N`;
    const { container } = render(
      <HL7DiffView left={BASE} right={`${BASE}\r${line}`} wordWrap={wordWrap} setWrap={() => undefined} />,
    );
    const row = container.querySelector('[role="row"][data-status="added"]')!;
    let longest = 0;
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode())
      for (const run of (node.textContent ?? '').match(/\p{M}+/gu) ?? [])
        longest = Math.max(longest, run.length);
    expect(longest).toBeLessThanOrEqual(8);
    expect(row.querySelector('[data-folded-marks]')?.textContent).toBe('[+199,992 marks]');
  });
});

describe('equalLinePairs', () => {
  it('keeps a longest run of equal lines in order on both sides', () => {
    // A fixed pseudo-random walk over short lists drawn from few texts, so repeats,
    // reorders and lines on one side only all occur.
    const next = seeded(7);
    for (let round = 0; round < 300; round += 1) {
      const a = Array.from({ length: next(12) }, () => `NTE|${next(5)}`);
      const b = Array.from({ length: next(12) }, () => `NTE|${next(5)}`);
      const pairs = equalLinePairs(a, b);
      expect(pairs.length, `${a} / ${b}`).toBe(lcsLength(a, b));
      pairs.forEach(([l, r], index) => {
        expect(a[l]).toBe(b[r]);
        if (index > 0) {
          expect(l).toBeGreaterThan(pairs[index - 1]![0]);
          expect(r).toBeGreaterThan(pairs[index - 1]![1]);
        }
      });
    }
  });

  it('marks a long reversed group as moved, never as changed', () => {
    // Far past the search's budget of edits: the group still reads as reordered lines.
    const texts = Array.from({ length: 5_000 }, (_, index) => `OBX|${index}`);
    const statuses = diffHL7(texts.join('\r'), [...texts].reverse().join('\r')).map((pair) => pair.status);
    expect(statuses).toHaveLength(5_000);
    expect(statuses.filter((status) => status !== 'moved').length).toBeLessThanOrEqual(1);
  });
});
