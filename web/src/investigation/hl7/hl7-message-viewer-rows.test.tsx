import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HL7MessageViewer } from '@/investigation';

vi.setConfig({ testTimeout: 20_000 });

// The page here lays nothing out and cannot scroll; the view scrolls to the marked field.
Element.prototype.scrollTo ??= () => {};

// The page reports which rows near the view; here the test says so.
class FakeIntersectionObserver {
  static current: FakeIntersectionObserver | null = null;
  readonly observed = new Set<Element>();
  constructor(private readonly onChange: IntersectionObserverCallback) {
    FakeIntersectionObserver.current = this;
  }
  observe(element: Element) {
    this.observed.add(element);
  }
  unobserve(element: Element) {
    this.observed.delete(element);
  }
  disconnect() {
    this.observed.clear();
  }
  /** Reports the rows with these indexes as near the view. */
  reveal(indexes: number[]) {
    const entries = [...this.observed]
      .filter((element) => indexes.includes(Number((element as HTMLElement).dataset.rowIndex)))
      .map((target) => ({ target, isIntersecting: true }) as unknown as IntersectionObserverEntry);
    this.onChange(entries, this as unknown as IntersectionObserver);
  }
}

const SEGMENTS = 500;
const MESSAGE = [
  'MSH|^~\\&|LAB|HOSP|||20260101||ORU^R01|MSG1|P|2.5',
  ...Array.from(
    { length: SEGMENTS - 1 },
    (_, index) => `OBX|${index + 1}|NM|GLU^Glucose||${90 + (index % 40)}|mg/dL`,
  ),
].join('\r');

const tokenCount = (container: HTMLElement) => container.querySelectorAll('[data-token]').length;

beforeEach(() => {
  vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
});

afterEach(() => {
  vi.unstubAllGlobals();
  Reflect.deleteProperty(document, 'caretPositionFromPoint');
});

describe('HL7MessageViewer on a long message', () => {
  it('keeps every line in the page, drawing in full only the rows near the view', () => {
    const { container } = render(<HL7MessageViewer message={MESSAGE} />);
    expect(container.querySelectorAll('[data-line]')).toHaveLength(SEGMENTS);
    // Rows far from the view hold their line as text, so selecting, copying and finding see it all.
    const plain = container.querySelectorAll('[data-plain-line]');
    expect(plain.length).toBe(SEGMENTS - 40);
    expect(container.querySelector('[data-line="499"]')).toHaveTextContent(
      'OBX|499|NM|GLU^Glucose||108|mg/dL',
    );
    const before = tokenCount(container);
    expect(before).toBeLessThan(40 * 20);
    act(() => FakeIntersectionObserver.current?.reveal([498, 499]));
    expect(container.querySelectorAll('[data-line="499"] [data-token]').length).toBeGreaterThan(10);
    expect(container.querySelector('[data-line="499"]')).toHaveTextContent(
      'OBX|499|NM|GLU^Glucose||108|mg/dL',
    );
  });

  it('opens the field menu on a row not drawn yet, at the field under the pointer', () => {
    const onSegmentEdit = vi.fn();
    const { container } = render(
      <HL7MessageViewer message={MESSAGE} readOnly={false} onSegmentEdit={onSegmentEdit} />,
    );
    const line = container.querySelector<HTMLElement>('[data-line="300"] [data-plain-line]')!;
    const text = line.firstChild!;
    // The pointer rests on "Glucose", the second component of field 3.
    const at = text.textContent!.indexOf('Glucose') + 2;
    Object.defineProperty(document, 'caretPositionFromPoint', {
      configurable: true,
      value: () => ({ offsetNode: text, offset: at }),
    });
    fireEvent.contextMenu(line, { clientX: 5, clientY: 5 });
    const menu = screen.getByRole('menu', { name: 'OBX.3' });
    expect(within(menu).getByRole('menuitem', { name: 'Copy field path' })).toBeInTheDocument();
    // The row is drawn in full as soon as the pointer reaches it.
    expect(container.querySelector('[data-line="300"] [data-plain-line]')).toBeNull();
  });

  it('shows a message past the field limits as plain text under a one-line note', () => {
    const hostile = `MSH|^~\\&|LAB\r${'|'.repeat(1 << 20)}`;
    const { container } = render(<HL7MessageViewer message={hostile} />);
    expect(screen.getByRole('note')).toHaveTextContent(
      'This message holds 1,048,589 characters, more than the 262,144 shown field by field; it is shown as plain text.',
    );
    expect(tokenCount(container)).toBe(0);
    const plain = container.querySelector('[data-slot="plain-text"]');
    expect(plain?.textContent?.startsWith('MSH|^~\\&|LAB\n||||')).toBe(true);
    expect(plain?.textContent?.length).toBeLessThan((1 << 20) / 2);
  });
});
