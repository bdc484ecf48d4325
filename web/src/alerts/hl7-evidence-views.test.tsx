import { render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Hl7RawView } from './hl7-raw-view';
import { DecodedView } from './other-evidence-views';

vi.setConfig({ testTimeout: 20_000 });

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
    expect(container.querySelector('[data-slot="plain-text"]')?.textContent).toHaveLength(HOSTILE.length);
  });
});
