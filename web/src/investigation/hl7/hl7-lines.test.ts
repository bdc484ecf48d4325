import { describe, expect, it } from 'vitest';
import {
  DEFAULT_HL7_DELIMITERS,
  describeHL7Input,
  parseHL7Lines,
  tokenizeLine,
  type HL7Token,
  type HL7TokenType,
} from '@/investigation';

// Tokens written out by hand from the encoding rules: n segment name, s field
// separator, v value, c component, r repetition, u subcomponent.
type Expected = [letter: 'n' | 's' | 'v' | 'c' | 'r' | 'u', value: string, fieldIndex: number];
const TYPES: Record<Expected[0], HL7TokenType> = {
  n: 'segment-name',
  s: 'separator',
  v: 'value',
  c: 'component',
  r: 'repetition',
  u: 'subcomponent',
};
const expand = (tokens: Expected[]): HL7Token[] =>
  tokens.map(([letter, value, fieldIndex]) => ({ type: TYPES[letter], value, fieldIndex }));

const LONG_FIELD = 'A'.repeat(2 * 1024 * 1024);

interface Case {
  name: string;
  text: string;
  lines: Expected[][];
}

const CASES: Case[] = [
  {
    name: 'default delimiters, MSH-2 included',
    text: 'MSH|^~\\&|SEND|FAC',
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['r', '~', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
        ['s', '|', 3],
        ['v', 'SEND', 3],
        ['s', '|', 4],
        ['v', 'FAC', 4],
      ],
    ],
  },
  {
    name: 'declared delimiters apply to the lines after the header',
    text: 'MSH#$*!@#SEND#A$B*C!D@E\rPID#1##12345$$$MRN#A|B^C',
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '#', 1],
        ['c', '$', 2],
        ['r', '*', 2],
        ['v', '!', 2],
        ['u', '@', 2],
        ['s', '#', 3],
        ['v', 'SEND', 3],
        ['s', '#', 4],
        ['v', 'A', 4],
        ['c', '$', 4],
        ['v', 'B', 4],
        ['r', '*', 4],
        ['v', 'C!D', 4],
        ['u', '@', 4],
        ['v', 'E', 4],
      ],
      [
        ['n', 'PID', 0],
        ['s', '#', 0],
        ['v', '1', 1],
        ['s', '#', 2],
        ['v', '', 2],
        ['s', '#', 3],
        ['v', '12345', 3],
        ['c', '$', 3],
        ['c', '$', 3],
        ['c', '$', 3],
        ['v', 'MRN', 3],
        ['s', '#', 4],
        ['v', 'A|B^C', 4],
      ],
    ],
  },
  {
    name: 'escape sequences stay literal inside one value',
    text: 'OBX|1|TX|||Line\\F\\one\\S\\two\\T\\x\\X0D\\',
    lines: [
      [
        ['n', 'OBX', 0],
        ['s', '|', 0],
        ['v', '1', 1],
        ['s', '|', 2],
        ['v', 'TX', 2],
        ['s', '|', 3],
        ['v', '', 3],
        ['s', '|', 4],
        ['v', '', 4],
        ['s', '|', 5],
        ['v', 'Line\\F\\one\\S\\two\\T\\x\\X0D\\', 5],
      ],
    ],
  },
  {
    name: 'repetitions of components',
    text: 'PID|1||111^^^A~222^^^B',
    lines: [
      [
        ['n', 'PID', 0],
        ['s', '|', 0],
        ['v', '1', 1],
        ['s', '|', 2],
        ['v', '', 2],
        ['s', '|', 3],
        ['v', '111', 3],
        ['c', '^', 3],
        ['c', '^', 3],
        ['c', '^', 3],
        ['v', 'A', 3],
        ['r', '~', 3],
        ['v', '222', 3],
        ['c', '^', 3],
        ['c', '^', 3],
        ['c', '^', 3],
        ['v', 'B', 3],
      ],
    ],
  },
  {
    name: 'subcomponents, an empty one included',
    text: 'ORC|1|A&B&&C^D',
    lines: [
      [
        ['n', 'ORC', 0],
        ['s', '|', 0],
        ['v', '1', 1],
        ['s', '|', 2],
        ['v', 'A', 2],
        ['u', '&', 2],
        ['v', 'B', 2],
        ['u', '&', 2],
        ['u', '&', 2],
        ['v', 'C', 2],
        ['c', '^', 2],
        ['v', 'D', 2],
      ],
    ],
  },
  {
    name: 'empty and trailing fields',
    text: 'EVN||\nNTE|1|',
    lines: [
      [
        ['n', 'EVN', 0],
        ['s', '|', 0],
        ['v', '', 1],
        ['s', '|', 2],
        ['v', '', 2],
      ],
      [
        ['n', 'NTE', 0],
        ['s', '|', 0],
        ['v', '1', 1],
        ['s', '|', 2],
        ['v', '', 2],
      ],
    ],
  },
  {
    name: 'two headers, each with its own delimiters',
    text: 'MSH|^~\\&|A\r\nPID|1|x^y\r\nMSH*!%\\@*B\r\nPID*1*x!y|z',
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['r', '~', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
        ['s', '|', 3],
        ['v', 'A', 3],
      ],
      [
        ['n', 'PID', 0],
        ['s', '|', 0],
        ['v', '1', 1],
        ['s', '|', 2],
        ['v', 'x', 2],
        ['c', '^', 2],
        ['v', 'y', 2],
      ],
      [
        ['n', 'MSH', 0],
        ['s', '*', 1],
        ['c', '!', 2],
        ['r', '%', 2],
        ['v', '\\', 2],
        ['u', '@', 2],
        ['s', '*', 3],
        ['v', 'B', 3],
      ],
      [
        ['n', 'PID', 0],
        ['s', '*', 0],
        ['v', '1', 1],
        ['s', '*', 2],
        ['v', 'x', 2],
        ['c', '!', 2],
        ['v', 'y|z', 2],
      ],
    ],
  },
  {
    name: 'batch and file headers number their fields like MSH',
    text: 'FHS|^~\\&|F\rBHS|^~\\&|B',
    lines: [
      [
        ['n', 'FHS', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['r', '~', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
        ['s', '|', 3],
        ['v', 'F', 3],
      ],
      [
        ['n', 'BHS', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['r', '~', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
        ['s', '|', 3],
        ['v', 'B', 3],
      ],
    ],
  },
  {
    name: 'MLLP framing and a byte-order mark are stripped',
    text: '\ufeff\u000bMSH|^~\\&|A\rPID|1\r\u001c\r',
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['r', '~', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
        ['s', '|', 3],
        ['v', 'A', 3],
      ],
      [
        ['n', 'PID', 0],
        ['s', '|', 0],
        ['v', '1', 1],
      ],
    ],
  },
  {
    name: 'a fifth encoding character (truncation) is plain text',
    text: 'MSH|^~\\&#|A#B',
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['r', '~', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
        ['v', '#', 2],
        ['s', '|', 3],
        ['v', 'A#B', 3],
      ],
    ],
  },
  {
    name: 'a short MSH-2 keeps the defaults it leaves out',
    text: 'MSH#$\rPID#a$b^c~d',
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '#', 1],
        ['c', '$', 2],
      ],
      [
        ['n', 'PID', 0],
        ['s', '#', 0],
        ['v', 'a', 1],
        ['c', '$', 1],
        ['v', 'b^c', 1],
        ['r', '~', 1],
        ['v', 'd', 1],
      ],
    ],
  },
  {
    name: 'a declaration repeating a character is ignored',
    text: 'MSH|^^\\&|X',
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['c', '^', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
        ['s', '|', 3],
        ['v', 'X', 3],
      ],
    ],
  },
  {
    name: 'a letter as field separator is ignored and the line keeps its text',
    text: 'MSHA^~\\&AB',
    lines: [
      [
        ['n', 'MSH', 0],
        ['v', 'A^~\\&AB', 0],
      ],
    ],
  },
  {
    name: 'truncated header and segments',
    text: 'MSH\rZZ\rPIDX',
    lines: [
      [['n', 'MSH', 0]],
      [['n', 'ZZ', 0]],
      [
        ['n', 'PID', 0],
        ['v', 'X', 0],
      ],
    ],
  },
  {
    name: 'a 2 MB field',
    text: `MSH|^~\\&\rOBX|1|ED|||${LONG_FIELD}`,
    lines: [
      [
        ['n', 'MSH', 0],
        ['s', '|', 1],
        ['c', '^', 2],
        ['r', '~', 2],
        ['v', '\\', 2],
        ['u', '&', 2],
      ],
      [
        ['n', 'OBX', 0],
        ['s', '|', 0],
        ['v', '1', 1],
        ['s', '|', 2],
        ['v', 'ED', 2],
        ['s', '|', 3],
        ['v', '', 3],
        ['s', '|', 4],
        ['v', '', 4],
        ['s', '|', 5],
        ['v', LONG_FIELD, 5],
      ],
    ],
  },
];

describe('tokenizing HL7 v2 lines', () => {
  it.each(CASES)('$name', ({ text, lines: expected }) => {
    const lines = parseHL7Lines(text);
    expect(lines.map((line) => tokenizeLine(line))).toEqual(expected.map(expand));
  });

  it.each(CASES)('token values join back to the line: $name', ({ text }) => {
    for (const line of parseHL7Lines(text)) {
      expect(
        tokenizeLine(line)
          .map((token) => token.value)
          .join(''),
      ).toBe(line.raw);
    }
  });

  it('reads the Part example PID|1||12345^^^MRN and the MSH sending application', () => {
    const [msh, pid] = parseHL7Lines('MSH|^~\\&|LAB|HOSP\nPID|1||12345^^^MRN');
    expect(tokenizeLine(msh!).find((token) => token.value === 'LAB')?.fieldIndex).toBe(3);
    expect(pid!.fields).toEqual(['1', '', '12345^^^MRN']);
    expect(pid!.delimiters).toEqual(DEFAULT_HL7_DELIMITERS);
  });
});

describe('splitting HL7 v2 text into lines', () => {
  const SEGMENTS = ['MSH|^~\\&|A', 'PID|1', 'PV1|1|I'];
  it.each([
    ['carriage returns', SEGMENTS.join('\r')],
    ['line feeds', SEGMENTS.join('\n')],
    ['both', SEGMENTS.join('\r\n')],
    ['blank lines between segments', `\r\n${SEGMENTS.join('\r\r\n\n')}\r`],
  ])('%s give the same numbered lines', (_label, text) => {
    expect(parseHL7Lines(text).map(({ raw, lineNumber }) => [lineNumber, raw])).toEqual([
      [1, SEGMENTS[0]],
      [2, SEGMENTS[1]],
      [3, SEGMENTS[2]],
    ]);
  });

  it('yields nothing for empty or blank text, and keeps a line of blanks inside a message', () => {
    expect(parseHL7Lines('')).toEqual([]);
    expect(parseHL7Lines(' \r\n\t')).toEqual([]);
    expect(parseHL7Lines('MSH|^~\\&\r   \rPID|1').map((line) => line.raw)).toEqual([
      'MSH|^~\\&',
      '   ',
      'PID|1',
    ]);
  });
});

describe('notes on malformed input', () => {
  it.each([
    ['no header', 'PID|1||123', /No MSH header; assuming the default delimiters \| \^ ~ \\ &/],
    ['a lone MSH', 'MSH', /the MSH header is truncated; assuming the default delimiters/],
    ['an unusable declaration', 'MSH|^^\\&|X', /declares unusable delimiters; assuming/],
    ['binary', 'MSH|^~\\&|\u0000\u0001\u0002', /binary data; shown as text, assuming/],
    ['declared delimiters', 'MSH#$*!@#A', /declares the delimiters # \$ \* ! @/],
  ])('%s', (_label, text, note) => {
    const notes = describeHL7Input(text, parseHL7Lines(text));
    expect(notes.some((line) => note.test(line))).toBe(true);
  });

  it('says nothing about a well-formed message', () => {
    const text = 'MSH|^~\\&|A\rPID|1';
    expect(describeHL7Input(text, parseHL7Lines(text))).toEqual([]);
  });
});
