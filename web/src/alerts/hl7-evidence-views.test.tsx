import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AlertFinding, OccurrenceEvidence } from './alert-case-records';
import { EvidenceTab } from './evidence-tab';
import { Hl7RawView } from './hl7-raw-view';
import { DecodedView } from './other-evidence-views';
import { fhirBundle } from './fixtures/evidence-documents';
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

describe('a message under the field limits', () => {
  // Every row is drawn here (the page cannot tell what is in view), so these bound what
  // one row draws: its first fields, and those around the marked field.
  it.each([
    ['24 segments of 2,000 "|"', segments(24, `ZPD${'|'.repeat(2000)}`), 'ZPD.1500', 3_000],
    ['49 segments of 1,000 "^"', segments(49, `OBX|1|ST|X||${'^'.repeat(1000)}`), 'OBX.5.3', 400],
  ])('draws a bounded number of fields for %s', (_label, content, locatorPath, most) => {
    const { container } = render(
      <Hl7RawView
        content={content}
        locatorPath={locatorPath}
        isWrapped={false}
        selectedField={null}
        onSelectField={() => {}}
      />,
    );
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
    render(
      <Hl7RawView
        content={segments(1, `OBX|1|ST|X||${Array.from({ length: 100 }, (_, i) => `c${i + 1}`).join('^')}`)}
        locatorPath="OBX.5.40"
        isWrapped={false}
        selectedField={null}
        onSelectField={() => {}}
      />,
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
