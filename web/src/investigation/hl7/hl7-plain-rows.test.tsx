import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HL7MessageViewer } from '@/investigation';

// Rows far from the view stay undrawn: nothing here reports them near.
class QuietIntersectionObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

const HOSTILE = 'NTE|1|<img src=x onerror="window.__hit=1">&amp;\'';
const MESSAGE = [
  'MSH|^~\\&|LAB|HOSP|||20260101||ORU^R01|MSG1|P|2.5',
  ...Array.from({ length: 98 }, (_, index) => `OBX|${index + 1}|NM|GLU^Glucose||${90 + index}|mg/dL`),
  HOSTILE,
].join('\r');

beforeEach(() => {
  vi.stubGlobal('IntersectionObserver', QuietIntersectionObserver);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('HL7MessageViewer rows not drawn yet', () => {
  it('hold a hostile line as text, never as markup', () => {
    const { container } = render(<HL7MessageViewer message={MESSAGE} />);
    const row = container.querySelector('[data-line="99"]')!;
    expect(row.querySelector('[data-plain-line]')?.textContent).toBe(HOSTILE);
    expect(row.querySelector('img')).toBeNull();
    expect(row).toHaveAttribute('data-segment', 'NTE');
  });

  it('collapse their segment from their own button, and keep line numbers and wrap', () => {
    const { container } = render(<HL7MessageViewer message={MESSAGE} />);
    const far = container.querySelector<HTMLElement>('[data-line="80"]')!;
    expect(far).toHaveTextContent(/^81OBX\|80\|/);
    fireEvent.click(screen.getByTitle('Enable word wrap'));
    expect(container.querySelector('[data-line="80"] [data-plain-line]')).toHaveClass('whitespace-pre-wrap');
    fireEvent.click(
      container.querySelector<HTMLElement>('[data-line="80"] button[aria-label="Collapse OBX"]')!,
    );
    expect(screen.getAllByRole('button', { name: 'Expand OBX' })).toHaveLength(98);
    expect(container.querySelector('[data-line="99"] [data-plain-line]')).toHaveTextContent(HOSTILE);
  });
});

describe('HL7MessageViewer drawn rows', () => {
  it('write hostile values and finding messages as text, and mark the hovered field in place', () => {
    const message = 'MSH|^~\\&|LAB\rOBX|1|<b>x</b>^"q"|&lt;|N';
    const annotation = { segment: 'OBX', field: 2, severity: 'error' as const, message: '"><img src=x>' };
    const { container } = render(
      <HL7MessageViewer message={message} annotations={[annotation]} pinnedFieldPaths={['OBX.3']} />,
    );
    const row = container.querySelector<HTMLElement>('[data-line="1"]')!;
    expect(row.querySelector('img, b')).toBeNull();
    expect(row).toHaveTextContent('OBX|1|<b>x</b>^"q"|&lt;|N');
    const marked = row.querySelector<HTMLElement>('[data-field="2"][data-token-type="value"]')!;
    expect(marked).toHaveAttribute('title', 'ERROR: "><img src=x>');
    const pinned = row.querySelector<HTMLElement>('[data-field="3"][data-token-type="value"]')!;
    fireEvent.mouseOver(pinned);
    expect(pinned).toHaveClass('bg-accent-current/15', 'rounded-sm');
    expect(marked).not.toHaveClass('bg-accent-current/15');
    fireEvent.mouseOver(marked);
    expect(row.querySelectorAll('.bg-accent-current\\/15')).toHaveLength(3);
    // The pinned mark keeps its rounding once the pointer leaves it.
    expect(pinned).not.toHaveClass('bg-accent-current/15');
    expect(pinned).toHaveClass('rounded-sm');
    expect(screen.getByRole('tooltip')).toHaveTextContent('OBX.2');
  });
});
