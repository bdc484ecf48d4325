import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AlertFinding, OccurrenceEvidence } from './alert-case-records';
import { EvidenceTab } from './evidence-tab';
import { Hl7RawView } from './hl7-raw-view';
import { DecodedView } from './other-evidence-views';
import { fhirBundle } from './fixtures/evidence-documents';
import {
  BATCH,
  CARET_SEPARATED,
  DOLLAR_SEPARATED,
  ORDINARY,
  UNUSABLE_HEADER,
  WITH_BYTE_ORDER_MARK,
  WRAPPED_TEXT,
} from './fixtures/hl7-messages';
import { decodedRows, excerptLines } from './hl7-evidence';
import type * as jsonLayout from './json-layout';
import { reindentJson } from './json-layout';

// Counted, so that a test can see how often a document is re-indented.
vi.mock('./json-layout', async (original) => {
  const actual = await original<typeof jsonLayout>();
  return { ...actual, reindentJson: vi.fn(actual.reindentJson) };
});

vi.setConfig({ testTimeout: 20_000 });

// The page here lays nothing out and cannot scroll; the view scrolls to the marked field.
Element.prototype.scrollTo ??= () => {};

const MESSAGE = [
  'MSH|^~\\&|LAB|UH|EHR|UH|20260301||ORU^R01|C1|P|2.5.1',
  'PID|1||100234^^^UH^MR||DOE^JANE',
].join('\r');
const HOSTILE = `MSH|^~\\&|LAB\r${'|'.repeat(1 << 20)}`;

describe('the decoded view', () => {
  it("shows each field's description in its row", () => {
    render(<DecodedView content={MESSAGE} locatorPath="PID.3" isWrapped={false} />);
    const row = screen.getByRole('row', { name: /PID\.3/ });
    expect(
      within(row)
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    ).toEqual([
      'PID.3',
      'Patient identifier list',
      'Patient identifiers with their assigning authority and identifier type.',
      '100234^^^UH^MR',
    ]);
    expect(screen.getByRole('columnheader', { name: 'Description' })).toBeInTheDocument();
  });

  it('draws only the rows in and near its box', () => {
    const long = [
      MESSAGE,
      ...Array.from({ length: 400 }, (_, index) => `OBX|${index + 1}|NM|K||4.1|mmol/L`),
    ].join('\r');
    render(<DecodedView content={long} locatorPath={undefined} isWrapped={false} />);
    const drawn = document.querySelectorAll('[data-window-row]').length;
    expect(drawn).toBeGreaterThan(10);
    expect(drawn).toBeLessThan(100);
    expect(screen.getByRole('table')).toHaveAttribute('aria-rowcount', String(6 * 400 + 11 + 5 + 1));
  });
});

describe('the value of a field of an embedded document', () => {
  const value = btoa(String.fromCharCode(...Array.from({ length: 75_000 }, (_, index) => (index * 7) % 256)));
  const content = `${MESSAGE}\rOBX|1|ED|PDF||${value}|N`;
  const selected = { path: 'OBX.5', label: 'Observation value', description: '', value };

  it.each([
    [
      'a decoded row',
      () => {
        render(<DecodedView content={content} locatorPath="OBX.5" isWrapped={false} />);
        return within(screen.getByRole('row', { name: /OBX\.5/ })).getAllByRole('cell')[3]!;
      },
    ],
    [
      'the selected field',
      () => {
        render(
          <Hl7RawView
            content={content}
            locatorPath="OBX.5"
            isWrapped
            selectedField={selected}
            onSelectField={vi.fn()}
          />,
        );
        return screen.getByTestId('field-strip');
      },
    ],
  ])('keeps only its lines near the view in the page, in %s', (_label, shown) => {
    const box = shown();
    const drawn = box.querySelector('[data-slot="plain-text"]')?.textContent ?? '';
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThan(value.length / 4);
    expect(value.startsWith(drawn)).toBe(true);
    // The rest keeps its place: the value is as tall as all its lines.
    expect(box.querySelector<HTMLElement>('[data-wrapped-rows]')?.style.height).toMatch(/^\d+px$/);
  });
});

describe('a message past the field limits', () => {
  it.each([
    [
      'raw',
      () => (
        <Hl7RawView
          content={HOSTILE}
          locatorPath="PID.3"
          isWrapped={false}
          selectedField={null}
          onSelectField={() => {}}
        />
      ),
    ],
    ['decoded', () => <DecodedView content={HOSTILE} locatorPath="PID.3" isWrapped={false} />],
  ])('is shown as plain text under a one-line note in the %s view', (_view, view) => {
    const { container } = render(view());
    expect(screen.getByRole('note')).toHaveTextContent(
      /more than the 262,144 shown field by field; it is shown as plain text\.$/,
    );
    expect(container.querySelectorAll('button, tr')).toHaveLength(0);
    // Only the blocks near the view are in the page: the message starts there.
    const plain = container.querySelector('[data-slot="plain-text"]');
    expect(plain?.textContent?.startsWith('MSH|^~\\&|LAB\n||||')).toBe(true);
    expect(plain?.textContent?.length).toBeLessThan((1 << 20) / 2);
  });
});

const HEADER = 'MSH|^~\\&|LAB|UH|EHR|UH|20260301||ORU^R01|C1|P|2.5.1';
const segments = (count: number, line: string) =>
  [HEADER, ...Array.from({ length: count }, () => line)].join('\r');

const MARK = '\u0301';

/** The most combining marks that follow one another in any text node drawn. */
function longestMarkRun(root: HTMLElement): number {
  let longest = 0;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode())
    for (const run of (node.textContent ?? '').match(/\p{M}+/gu) ?? [])
      longest = Math.max(longest, run.length);
  return longest;
}

describe('a field holding a character of thousands of marks', () => {
  it.each([
    ["'a' and 200,000 marks", `a${MARK.repeat(200_000)}`, 'OBX.5'],
    ["100 KiB of 'x', 'a' and 65,536 marks", `${'x'.repeat(100 * 1024)}a${MARK.repeat(65_536)}`, 'OBX.5'],
    [
      "'a' and 200,000 marks, among many components",
      `${'c^'.repeat(40)}a${MARK.repeat(200_000)}`,
      'OBX.5.41',
    ],
  ])('draws %s with a few marks and their count, field by field', (_label, field, locatorPath) => {
    const { container } = renderRaw(`MSH|^~\\&|LAB\rOBX|1|ST|X||${field}|N`, locatorPath);
    expect(screen.queryByRole('note')).toBeNull();
    expect(longestMarkRun(container)).toBeLessThanOrEqual(8);
    expect(container.querySelector('[data-folded-marks]')).not.toBeNull();
    expect(container.querySelectorAll('button').length).toBeGreaterThan(0);
  });
});

describe('a field of an embedded document', () => {
  // Base64 as senders embed a PDF: one word of 100 KiB, the line's marked field.
  const value = btoa(String.fromCharCode(...Array.from({ length: 75_000 }, (_, index) => (index * 7) % 256)));
  const content = `MSH|^~\\&|LAB\rOBX|1|ED|PDF||^application^pdf^Base64^${value}|N`;

  it.each([
    ['a click', (field: HTMLElement) => fireEvent.click(field)],
    ['Enter', (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Enter' })],
    ['Space', (field: HTMLElement) => fireEvent.keyDown(field, { key: ' ' })],
  ])('is wrapped as text in the line that %s selects', (_label, press) => {
    const { container, onSelectField } = renderRaw(content, 'OBX.5', vi.fn(), true);
    const field = container.querySelector<HTMLElement>('[data-evidence-field="marked"]')!;
    // Not a box of its own, which the page would size to the whole word before wrapping it.
    expect(field.tagName).toBe('SPAN');
    expect(field.getAttribute('role')).toBe('button');
    expect(field.tabIndex).toBe(0);
    expect(field.textContent).toBe(`^application^pdf^Base64^${value}`);
    press(field);
    expect(onSelectField).toHaveBeenCalledTimes(1);
    expect(onSelectField.mock.calls[0]?.[0]).toMatchObject({
      path: 'OBX.5',
      value: `^application^pdf^Base64^${value}`,
    });
    // Short fields stay buttons.
    expect(container.querySelector('button[title^="OBX.2 "]')).not.toBeNull();
  });
});

describe('a message under the field limits', () => {
  // Every row is drawn here (the page cannot tell what is in view), so these bound what
  // one row draws: its first fields, and those around the marked field.
  it.each([
    ['24 segments of 2,000 "|"', segments(24, `ZPD${'|'.repeat(2000)}`), 'ZPD.1500', 3_000],
    ['49 segments of 1,000 "^"', segments(49, `OBX|1|ST|X||${'^'.repeat(1000)}`), 'OBX.5.3', 400],
  ])('draws a bounded number of fields for %s', (_label, content, locatorPath, most) => {
    const { container } = renderRaw(content, locatorPath);
    expect(screen.queryByRole('note')).toBeNull();
    expect(container.querySelectorAll('button').length).toBeLessThan(most);
    expect(container.querySelectorAll('*').length).toBeLessThan(most * 4);
    // The whole text is still there, and the marked field is drawn.
    expect(screen.getByTestId('hl7-raw').textContent).toContain(content.split('\r')[2]);
    const marked = container.querySelector('[data-evidence-field="marked"]');
    expect(marked?.getAttribute('title')).toMatch(
      new RegExp(`^${locatorPath.split('.').slice(0, 2).join('.')} `),
    );
  });

  it('underlines the marked component of a field of many components', () => {
    renderRaw(
      segments(1, `OBX|1|ST|X||${Array.from({ length: 100 }, (_, i) => `c${i + 1}`).join('^')}`),
      'OBX.5.40',
    );
    const marked = document.querySelector('[data-evidence-field="marked"]');
    expect(marked?.querySelector('.underline')?.textContent).toBe('c40');
    expect(marked?.textContent).toMatch(/^c1\^c2\^.*\^c100$/);
  });
});

const FINDING: AlertFinding = {
  rule: { id: 'R1', authorityLabel: 'Norv' },
  locator: { path: 'Observation.status' },
  observed: 'final',
};

function renderDocument(content: string, highlights: OccurrenceEvidence['highlights'] = []) {
  const evidence: OccurrenceEvidence = {
    occurrenceId: 'occ-1',
    content,
    format: 'fhir-json',
    highlights,
    isMasked: false,
    dataClassification: 'Synthetic',
  };
  const props = {
    finding: FINDING,
    occurrence: null,
    evidence,
    isBusy: false,
    revealError: null,
    selectedField: null,
    onSelectField: () => {},
    onReveal: () => {},
  };
  const view = render(<EvidenceTab {...props} />);
  return { ...view, rerender: () => view.rerender(<EvidenceTab {...props} isBusy />) };
}

describe('a document that is not HL7', () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it('is re-indented once, not on every render', () => {
    vi.mocked(reindentJson).mockClear();
    const { rerender } = renderDocument('{"resourceType":"Observation","status":"final"}');
    rerender();
    rerender();
    expect(reindentJson).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('evidence-raw').textContent).toContain('  "status": "final"');
    expect(screen.getByTestId('evidence-raw').querySelector('mark')?.textContent).toBe('final');
  });

  it.each([
    ['trailing zeros', '{"valueQuantity":{"value":0.01000}}', '"value": 0.01000'],
    ['a whole number written with decimals', '{"valueDecimal":31.00}', '"valueDecimal": 31.00'],
    ['an exponent', '{"valueDecimal":1.50E+3}', '"valueDecimal": 1.50E+3'],
    ['a large integer', '{"id":12345678901234567890}', '"id": 12345678901234567890'],
    ['an overflowing number', '{"x":1e400}', '"x": 1e400'],
    [
      'a repeated member',
      '{"status":"final","status":"amended"}',
      '"status": "final",\n  "status": "amended"',
    ],
    ['escaped characters', String.raw`{"text":"a\/b\u00e9\n\"q\""}`, String.raw`"text": "a\/b\u00e9\n\"q\""`],
    ['non-ASCII text', '{"name":"Zoë 李 😀"}', '"name": "Zoë 李 😀"'],
  ])('shows and copies %s as sent', async (_, content, member) => {
    const copied: string[] = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: async (text: string) => void copied.push(text) },
    });
    renderDocument(content);
    const shown = screen.getByTestId('evidence-raw').textContent ?? '';
    expect(shown.startsWith('{\n  "')).toBe(true);
    expect(shown).toContain(member);
    fireEvent.click(screen.getByRole('button', { name: 'Copy' }));
    await waitFor(() => expect(copied).toEqual([shown]));
    // Only the white space between the document's own tokens changed.
    expect(shown.match(/"(?:[^"\\]|\\.)*"|[^\s"]+/g)?.join('')).toBe(content);
  });

  it('shows a long document as it stands, only the text near the view in the page', () => {
    const content = fhirBundle(4_000_000);
    renderDocument(content);
    expect(screen.getByRole('note')).toHaveTextContent(
      `This document holds ${content.length.toLocaleString('en-US')} characters, more than the 1,048,576 shown re-indented; it is shown as it stands.`,
    );
    const shown = screen.getByTestId('evidence-raw').textContent ?? '';
    expect(shown.length).toBeGreaterThan(0);
    expect(shown.length).toBeLessThan(content.length / 5);
    expect(content.startsWith(shown.slice(0, 1000))).toBe(true);
  });

  it('marks the first 1,000 highlights and says how many there are', () => {
    const content = fhirBundle(100_000);
    const highlights = Array.from({ length: 5_000 }, (_, index) => ({
      start: index * 8,
      length: 4,
      label: `Finding ${index + 1}`,
    }));
    renderDocument(content, highlights);
    const marks = screen.getByTestId('evidence-raw').querySelectorAll('mark');
    expect(marks).toHaveLength(1_000);
    expect(marks[999]).toHaveAttribute('title', 'Finding 1000');
    expect(screen.getByRole('note')).toHaveTextContent(
      'This document has 5,000 highlights; the first 1,000 are marked.',
    );
  });
});

interface ReadingCase {
  name: string;
  content: string;
  locator: string;
  /** The field the locator marks, in the raw view and as a decoded row: path and text. */
  marked: [path: string, text: string];
  /** The marked component's text, when the locator names one. */
  underlined?: string;
  /** A field's text and the path a click on it selects. */
  click: [text: string, path: string];
  /** The lines of the peek's excerpt. */
  excerpt: string[];
  /** The note over the raw view, when the header calls for one. */
  note?: string;
}

const linesOf = (content: string) => content.split(/\r\n|\r|\n/).filter((line) => line !== '');

const READING: ReadingCase[] = [
  {
    name: 'an ordinary message',
    content: ORDINARY,
    locator: 'OBX[2].5',
    marked: ['OBX.5', '140'],
    click: ['LAB', 'MSH.3'],
    excerpt: linesOf(ORDINARY).filter((line) => /^(MSH|OBX)\|/.test(line)),
  },
  {
    name: 'a message after a byte-order mark',
    content: WITH_BYTE_ORDER_MARK,
    locator: 'MSH.9.2',
    marked: ['MSH.9', 'ORU^R01'],
    underlined: 'R01',
    click: ['LAB', 'MSH.3'],
    excerpt: [linesOf(ORDINARY)[0]!],
  },
  {
    name: 'a batch file',
    content: BATCH,
    locator: 'BHS.4',
    marked: ['BHS.4', 'BATCHFAC'],
    click: ['FILEAPP', 'FHS.3'],
    excerpt: linesOf(BATCH).filter((line) => /^(BHS|MSH)\|/.test(line)),
  },
  {
    name: 'a header declaring "^" as the field separator',
    content: CARET_SEPARATED,
    locator: 'PID.5.2',
    marked: ['PID.5', 'DOE~JANE'],
    underlined: 'JANE',
    click: ['SENDING', 'MSH.3'],
    excerpt: linesOf(CARET_SEPARATED),
    note: 'Line 1: the MSH header declares the delimiters ^ ~ | \\ &.',
  },
  {
    name: 'a header declaring "$" and "%"',
    content: DOLLAR_SEPARATED,
    locator: 'MSH.9',
    marked: ['MSH.9', 'ORU%R01'],
    click: ['20260301', 'MSH.7'],
    excerpt: [linesOf(DOLLAR_SEPARATED)[0]!],
    note: 'Line 1: the MSH header declares the delimiters $ % ~ \\ &.',
  },
  {
    name: 'a header whose encoding characters cannot be used',
    content: UNUSABLE_HEADER,
    locator: 'PID.3.4',
    marked: ['PID.3', '100234^^^UH^MR'],
    underlined: 'UH',
    click: ['EHR', 'MSH.5'],
    excerpt: linesOf(UNUSABLE_HEADER),
    note: 'Line 1: the MSH header declares unusable delimiters; assuming the default delimiters | ^ ~ \\ &.',
  },
  {
    name: 'clinical text wrapped onto its own line',
    content: WRAPPED_TEXT,
    locator: 'OBX.5',
    marked: ['OBX.5', '4.1'],
    click: ['24323-8^Comprehensive metabolic', 'OBR.4'],
    excerpt: linesOf(WRAPPED_TEXT).filter((line) => /^(MSH|OBX)\|/.test(line)),
  },
];

function renderRaw(content: string, locatorPath: string, onSelectField = vi.fn(), isWrapped = false) {
  const view = render(
    <Hl7RawView
      content={content}
      locatorPath={locatorPath}
      isWrapped={isWrapped}
      selectedField={null}
      onSelectField={onSelectField}
    />,
  );
  return { ...view, onSelectField };
}

describe('reading HL7 v2 as senders write it', () => {
  it.each(READING)('shows every line of $name as sent, marking the finding', (reading) => {
    const { container } = renderRaw(reading.content, reading.locator);
    const rows = [...container.querySelectorAll<HTMLElement>('[data-row-index]')];
    // The byte-order mark is not part of the text; everything else is shown as sent.
    expect(rows.map((row) => row.lastElementChild?.textContent)).toEqual(
      linesOf(reading.content.replace(/^\ufeff/, '')),
    );
    const marked = container.querySelector<HTMLElement>('[data-evidence-field="marked"]');
    expect(marked?.title).toMatch(new RegExp(`^${reading.marked[0].replace('.', '\\.')} · `));
    expect(marked?.textContent).toBe(reading.marked[1]);
    expect(marked?.querySelector('.underline')?.textContent).toBe(reading.underlined);
    const note = screen.queryByRole('note');
    expect(note?.textContent).toBe(reading.note);
  });

  it.each(READING)('selects the field under a click in $name', (reading) => {
    const { onSelectField } = renderRaw(reading.content, reading.locator);
    const [text, path] = reading.click;
    const button = screen.getAllByRole('button').find((candidate) => candidate.textContent === text);
    fireEvent.click(button!);
    expect(onSelectField).toHaveBeenCalledWith(expect.objectContaining({ path, value: text }));
  });

  it.each(READING)('decodes $name into rows, the finding marked', (reading) => {
    render(<DecodedView content={reading.content} locatorPath={reading.locator} isWrapped={false} />);
    expect(screen.getByTestId('hl7-decoded')).toBeInTheDocument();
    expect(screen.queryByRole('note')?.textContent).toBe(reading.note);
    const rows = decodedRows(reading.content, reading.locator);
    expect(rows.filter((row) => row.isMarked).map((row) => [row.path, row.value])).toEqual([reading.marked]);
    const [text, path] = reading.click;
    expect(rows.find((row) => row.path === path)?.value).toBe(text);
  });

  it.each(READING)('takes the header and the finding segment of $name into the peek', (reading) => {
    expect(excerptLines(reading.content, reading.locator)).toEqual(reading.excerpt.slice(0, 3));
  });

  it.each(READING)('reads $name as HL7 without a named standard', (reading) => {
    render(
      <EvidenceTab
        finding={{ ...FINDING, locator: { path: reading.locator } }}
        occurrence={null}
        evidence={{
          occurrenceId: 'occ-1',
          content: reading.content,
          format: 'hl7-v2',
          highlights: [],
          isMasked: false,
          dataClassification: 'Synthetic',
        }}
        isBusy={false}
        revealError={null}
        selectedField={null}
        onSelectField={() => {}}
        onReveal={() => {}}
      />,
    );
    expect(screen.getByTestId('hl7-raw')).toBeInTheDocument();
  });

  it('leaves a line that is not a segment unsplit and out of the decoded rows', () => {
    const { container } = renderRaw(WRAPPED_TEXT, 'OBX.5');
    const row = container.querySelector('[data-row-index="2"]');
    expect(row?.lastElementChild?.textContent).toBe('panel AHIC^LN|||20260301');
    expect(row?.querySelectorAll('button')).toHaveLength(0);
    const paths = decodedRows(WRAPPED_TEXT, null).map((decoded) => decoded.path);
    expect(paths.filter((path) => !/^(MSH|OBR|OBX)\.\d+$/.test(path))).toEqual([]);
    expect(paths.filter((path) => path.startsWith('OBX.'))).toHaveLength(6);
  });
});
