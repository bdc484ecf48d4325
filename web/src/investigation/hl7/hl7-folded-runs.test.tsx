import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DRAWN_MARKS_KEPT } from '@/design-system';
import { HL7MessageViewer } from '@/investigation';

// Rows far from the view stay undrawn: nothing here reports them near.
class QuietIntersectionObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

beforeEach(() => {
  vi.stubGlobal('IntersectionObserver', QuietIntersectionObserver);
});

afterEach(() => {
  vi.unstubAllGlobals();
  Reflect.deleteProperty(document, 'caretPositionFromPoint');
});

const HEADER = 'MSH|^~\\&|LAB|HOSP|||20260101||ORU^R01|MSG1|P|2.5';
const MARK = '\u0301';
const WITHOUT_PLACE = /[\p{M}\p{Cf}]+/gu;

/** The longest run of marks and invisible characters the element draws as characters. */
function longestDrawnRun(element: Element): number {
  return Math.max(0, ...[...(element.textContent ?? '').matchAll(WITHOUT_PLACE)].map((run) => run[0].length));
}

const foldedCount = (element: Element) =>
  [...element.querySelectorAll('[data-folded-marks]')].reduce(
    (sum, run) => sum + Number(run.getAttribute('data-folded-marks')),
    0,
  );

// Each value holds `marks` characters that take no place of their own, all in one run.
const HOSTILE_VALUES: [string, string, number][] = [
  ["'a' and 200,000 marks", `a${MARK.repeat(200_000)}`, 200_000],
  ["100 KiB of 'x', then 'a' and 65,536 marks", `${'x'.repeat(100 * 1024)}a${MARK.repeat(65_536)}`, 65_536],
  [
    'zero-width spaces, joiners and direction controls',
    `x${'\u200B\u200D\u202E\u202C'.repeat(4_000)}`,
    16_000,
  ],
  ['a run across a component separator', `a${MARK.repeat(20)}^${MARK.repeat(20)}b`, 40],
];

describe('HL7MessageViewer lines holding long runs of marks', () => {
  it.each(HOSTILE_VALUES)('draws %s folded in a drawn row', (_label, value, marks) => {
    const { container } = render(<HL7MessageViewer message={`${HEADER}\rOBX|1|ST|X||${value}|END`} />);
    const row = container.querySelector('[data-line="1"]')!;
    expect(row.querySelector('[data-token]')).not.toBeNull();
    expect(longestDrawnRun(row)).toBeLessThanOrEqual(DRAWN_MARKS_KEPT);
    const drawnMarks = [...(row.textContent ?? '').matchAll(WITHOUT_PLACE)].reduce(
      (sum, run) => sum + run[0].length,
      0,
    );
    expect(drawnMarks + foldedCount(row)).toBe(marks);
    expect(row).toHaveTextContent(/\|END$/);
  });

  it.each(HOSTILE_VALUES)('draws %s folded in a row not drawn yet', (_label, value, marks) => {
    const lines = Array.from({ length: 98 }, (_, index) => `OBX|${index + 1}|NM|GLU||${index}`);
    const { container } = render(
      <HL7MessageViewer message={[HEADER, ...lines, `NTE|1||${value}|END`].join('\r')} />,
    );
    const plain = container.querySelector('[data-line="99"] [data-plain-line]')!;
    expect(longestDrawnRun(plain)).toBeLessThanOrEqual(DRAWN_MARKS_KEPT);
    expect(foldedCount(plain)).toBeGreaterThanOrEqual(marks - 2 * DRAWN_MARKS_KEPT);
    expect(plain).toHaveTextContent(/\|END$/);
  });

  it('opens the field menu at the field under the pointer past a folded run in a row not drawn yet', () => {
    const lines = Array.from({ length: 98 }, (_, index) => `OBX|${index + 1}|NM|GLU||${index}`);
    const { container } = render(
      <HL7MessageViewer
        message={[HEADER, ...lines, `NTE|1|a${MARK.repeat(500)}|Glucose^mg`].join('\r')}
        readOnly={false}
        onSegmentEdit={vi.fn()}
      />,
    );
    const line = container.querySelector<HTMLElement>('[data-line="99"] [data-plain-line]')!;
    // The text after the folded run: the pointer rests on "Glucose", in field 3.
    const text = line.lastChild!;
    const at = text.textContent!.indexOf('Glucose') + 2;
    Object.defineProperty(document, 'caretPositionFromPoint', {
      configurable: true,
      value: () => ({ offsetNode: text, offset: at }),
    });
    fireEvent.contextMenu(line, { clientX: 5, clientY: 5 });
    expect(screen.getByRole('menu', { name: 'NTE.3' })).toBeInTheDocument();
  });

  it('draws a collapsed segment named with a long run folded', () => {
    const name = `Z${MARK.repeat(5_000)}`;
    const { container } = render(
      <HL7MessageViewer message={`${HEADER}\r${name}|1|N`} collapsedSegments={[name]} />,
    );
    const row = container.querySelector('[data-line="1"]')!;
    expect(row.querySelector('button')).toHaveTextContent(/\(2 fields\)$/);
    expect(longestDrawnRun(row)).toBeLessThanOrEqual(DRAWN_MARKS_KEPT);
    expect(foldedCount(row)).toBe(5_000 - DRAWN_MARKS_KEPT);
  });
});
