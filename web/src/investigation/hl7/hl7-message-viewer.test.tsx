import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { HL7MessageViewer, type FieldAnnotation } from '@/investigation';

// Screens render many rows; give them room on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const MESSAGE = [
  'MSH|^~\\&|LAB|HOSP|||20260101||ORU^R01|MSG1|P|2.5',
  'PID|1||12345^^^MRN||DOE^JANE',
  'OBX|1|NM|GLU||105|mg/dL',
  'OBX|2|NM|NA|||mmol/L',
].join('\r');

function tokensOfField(container: HTMLElement, line: number, field: number): [HTMLElement, ...HTMLElement[]] {
  const tokens = [
    ...container.querySelectorAll<HTMLElement>(
      `[data-line="${line}"] [data-field="${field}"][data-token-type="value"]`,
    ),
  ];
  if (tokens.length === 0) throw new Error(`no value token in line ${line} field ${field}`);
  return tokens as [HTMLElement, ...HTMLElement[]];
}

describe('HL7MessageViewer', () => {
  it('marks annotated fields by severity, the whole line without a field, and an empty field', () => {
    const annotations: FieldAnnotation[] = [
      { segment: 'OBX', field: 5, severity: 'error', message: 'Value missing' },
      { segment: 'PID', field: 5, severity: 'warning', message: 'Name format' },
      { segment: 'MSH', severity: 'info', message: 'Old version' },
    ];
    const { container } = render(<HL7MessageViewer message={MESSAGE} annotations={annotations} />);
    // Field 5 of every OBX line is marked, the empty one in line 4 included.
    for (const line of [2, 3]) {
      const [token] = tokensOfField(container, line, 5);
      expect(token).toHaveAttribute('data-severity', 'error');
      expect(token).toHaveAttribute('title', 'ERROR: Value missing');
    }
    expect(tokensOfField(container, 3, 5)[0]).toHaveAccessibleName('OBX.5 empty: ERROR: Value missing');
    expect(tokensOfField(container, 1, 5).every((token) => token.dataset.severity === 'warning')).toBe(true);
    expect(container.querySelector('[data-line="0"]')).toHaveAttribute('data-line-severity', 'info');
    expect(tokensOfField(container, 1, 3)[0]).not.toHaveAttribute('data-severity');
  });

  it('collapses by segment name and expands from the collapsed line or the toolbar', async () => {
    const user = userEvent.setup({ delay: null });
    render(<HL7MessageViewer message={MESSAGE} collapsedSegments={['OBX']} />);
    expect(screen.getAllByRole('button', { name: 'Expand OBX' })).toHaveLength(2);
    expect(screen.getAllByRole('button', { name: 'Expand OBX' })[0]!).toHaveTextContent('OBX(6 fields)');
    await user.click(screen.getByTitle('Expand all segments'));
    expect(screen.queryByRole('button', { name: 'Expand OBX' })).not.toBeInTheDocument();
    await user.click(screen.getByTitle('Collapse all segments'));
    expect(screen.getAllByRole('button', { name: /^Expand [A-Z]{3}$/ })).toHaveLength(4);
    await user.click(screen.getByRole('button', { name: 'Expand PID' }));
    expect(screen.getByRole('button', { name: 'Collapse PID' })).toBeInTheDocument();
  });

  it('toggles wrap, and the reference pane from its button and Ctrl+/ or Cmd+/', async () => {
    const user = userEvent.setup({ delay: null });
    const onReferenceToggle = vi.fn();
    render(<HL7MessageViewer message={MESSAGE} onReferenceToggle={onReferenceToggle} />);
    await user.click(screen.getByTitle('Enable word wrap'));
    expect(screen.getByTitle('Disable word wrap')).toHaveAttribute('aria-pressed', 'true');
    await user.click(screen.getByTitle('Toggle the HL7 reference pane (Ctrl+/)'));
    const viewer = screen.getByRole('toolbar', { name: 'Message view' });
    fireEvent.keyDown(viewer, { key: '/', ctrlKey: true });
    fireEvent.keyDown(viewer, { key: '/', metaKey: true });
    fireEvent.keyDown(viewer, { key: '/' });
    expect(onReferenceToggle).toHaveBeenCalledTimes(3);
  });

  it('reports field clicks, labels the hovered field and marks pinned paths', async () => {
    const user = userEvent.setup({ delay: null });
    const onFieldClick = vi.fn();
    const onReferenceFieldActivate = vi.fn();
    const { container } = render(
      <HL7MessageViewer
        message={MESSAGE}
        onFieldClick={onFieldClick}
        onReferenceFieldActivate={onReferenceFieldActivate}
        pinnedFieldPaths={['PID.3.1']}
        getFieldLabel={(segment, field) =>
          segment === 'PID' && field === 5 ? 'Patient Name' : `${segment}-${field}`
        }
      />,
    );
    const [name] = tokensOfField(container, 1, 5);
    await user.hover(name);
    expect(screen.getByRole('tooltip')).toHaveTextContent('Patient Name');
    await user.click(name);
    expect(onFieldClick).toHaveBeenCalledWith('PID', 5);
    expect(onReferenceFieldActivate).toHaveBeenCalledWith({ segment: 'PID', position: 5 });
    expect(tokensOfField(container, 1, 3).every((token) => token.dataset.pinned === 'true')).toBe(true);
    expect(tokensOfField(container, 1, 5)[0]).not.toHaveAttribute('data-pinned');
  });

  it('edits a value from the context menu and rebuilds the line', async () => {
    const user = userEvent.setup({ delay: null });
    const onSegmentEdit = vi.fn();
    const { container } = render(
      <HL7MessageViewer message={MESSAGE} readOnly={false} onSegmentEdit={onSegmentEdit} />,
    );
    fireEvent.contextMenu(tokensOfField(container, 2, 5)[0], { clientX: 10, clientY: 20 });
    const menu = screen.getByRole('menu', { name: 'OBX.5' });
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((item) => item.textContent),
    ).toEqual(['Edit value', 'Copy field path']);
    await user.click(within(menu).getByRole('menuitem', { name: 'Edit value' }));
    const input = screen.getByRole('textbox', { name: 'Field value' });
    await user.clear(input);
    await user.type(input, '110{Enter}');
    expect(onSegmentEdit).toHaveBeenCalledWith(2, 'OBX|1|NM|GLU||110|mg/dL');
  });

  it.each([[undefined], [true]])('offers no editing when readOnly is %s', (readOnly) => {
    const onSegmentEdit = vi.fn();
    const { container } = render(
      <HL7MessageViewer
        message={MESSAGE}
        readOnly={readOnly}
        onSegmentEdit={onSegmentEdit}
        onRefineSegment={vi.fn()}
      />,
    );
    fireEvent.contextMenu(tokensOfField(container, 2, 5)[0]);
    const items = within(screen.getByRole('menu', { name: 'OBX.5' })).getAllByRole('menuitem');
    expect(items.map((item) => item.textContent)).toEqual(['Refine with AI', 'Copy field path']);
  });

  it('refines a segment with a trimmed instruction and closes on Escape', async () => {
    const user = userEvent.setup({ delay: null });
    const onRefineSegment = vi.fn();
    const { container } = render(<HL7MessageViewer message={MESSAGE} onRefineSegment={onRefineSegment} />);
    fireEvent.contextMenu(tokensOfField(container, 1, 5)[0]);
    await user.click(screen.getByRole('menuitem', { name: 'Refine with AI' }));
    const dialog = screen.getByRole('dialog', { name: 'Refine segment' });
    expect(within(dialog).getByRole('button', { name: 'Refine' })).toBeDisabled();
    await user.type(
      within(dialog).getByPlaceholderText('Ask AI to change this segment...'),
      '  swap names  ',
    );
    await user.click(within(dialog).getByRole('button', { name: 'Refine' }));
    expect(onRefineSegment).toHaveBeenCalledWith(1, 'PID|1||12345^^^MRN||DOE^JANE', 'swap names');
    fireEvent.contextMenu(tokensOfField(container, 1, 5)[0]);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });

  it.each([
    ['empty text', '', 'No HL7 message content'],
    ['binary', '\u0000\u0001\u0002garbage', 'No MSH header'],
    ['a lone MSH', 'MSH', 'the MSH header is truncated'],
  ])('renders %s without throwing', (_label, message, text) => {
    render(<HL7MessageViewer message={message} />);
    expect(screen.getByText(new RegExp(text))).toBeInTheDocument();
  });
});

describe('HL7MessageViewer in diff mode', () => {
  it('pairs lines by segment name in message order and counts the differences', () => {
    const baseline = 'MSH|^~\\&|A\rPID|1\rOBX|1|A\rOBX|2|B\rNTE|1|x';
    const candidate = 'MSH|^~\\&|A\rPID|2\rOBX|1|A\rOBX|2|B\rOBX|3|C\rZPI|1';
    const { container } = render(<HL7MessageViewer message={baseline} diffMessage={candidate} />);
    const statuses = [...container.querySelectorAll('[role="row"][data-status]')].map(
      (row) => (row as HTMLElement).dataset.status,
    );
    expect(statuses).toEqual(['same', 'changed', 'same', 'same', 'removed', 'added', 'added']);
    const toolbar = screen.getByRole('toolbar', { name: 'Comparison' });
    expect(toolbar).toHaveTextContent('+2-1~1');
    expect(screen.getByRole('columnheader', { name: 'Baseline' })).toBeInTheDocument();
    const addedRow = container.querySelectorAll('[role="row"][data-status="added"]')[0];
    const [baselineCell, candidateCell] = addedRow!.querySelectorAll('[role="cell"]');
    expect(baselineCell!.textContent?.trim()).toBe('');
    expect(candidateCell!.textContent).toMatch(/^\+5OBX\|3\|C$/);
  });

  it('draws only the pairs near the view of a long comparison', () => {
    const obx = (value: string) =>
      ['MSH|^~\\&|A', ...Array.from({ length: 4_000 }, (_, index) => `OBX|${index}|${value}`)].join('\r');
    const { container } = render(<HL7MessageViewer message={obx('A')} diffMessage={obx('B')} />);
    expect(screen.getByRole('table', { name: 'Baseline and candidate' })).toHaveAttribute(
      'aria-rowcount',
      '4002',
    );
    expect(screen.getByRole('toolbar', { name: 'Comparison' })).toHaveTextContent('~4000');
    const drawn = container.querySelectorAll('[role="row"][data-status]');
    expect(drawn.length).toBeGreaterThan(0);
    expect(drawn.length).toBeLessThan(100);
  });

  it.each([
    ['baseline', 'MSH|^~\\&|A\r' + '|'.repeat(60_000), 'MSH|^~\\&|A', /^Baseline: .*plain text/],
    ['candidate', 'MSH|^~\\&|A', 'MSH|^~\\&|A\r' + 'Z\r'.repeat(6_000), /^Candidate: .*6,001 segments/],
  ])('shows a %s past the field limits as plain text with a note', (_side, baseline, candidate, note) => {
    const { container } = render(<HL7MessageViewer message={baseline} diffMessage={candidate} />);
    expect(screen.getByRole('note')).toHaveTextContent(note);
    expect(container.querySelectorAll('[role="cell"]')).toHaveLength(0);
    const plain = container.querySelectorAll('[data-slot="plain-text"]');
    expect(plain).toHaveLength(2);
    expect(plain[0]!.textContent!.length + plain[1]!.textContent!.length).toBe(
      (baseline + candidate).replace(/\r\n?/g, '\n').length,
    );
  });
});
