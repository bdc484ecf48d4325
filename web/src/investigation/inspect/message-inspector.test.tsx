import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { useSelectionStore } from '@/client-core';
import {
  InspectedMessageView,
  MessageInspectorScreen,
  findingAnnotation,
  type InspectedMessage,
} from '@/investigation';

// Screens render many rows; give them room on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

vi.mock('next/navigation', () => ({ usePathname: () => '/inspect/msg%2F42' }));

const MESSAGE: InspectedMessage = {
  rawMessage: 'MSH|^~\\&|LAB|HOSP\rPID|1||123\rOBX|1|NM|GLU||abc|mg/dL\rOBX|2|NM|NA||140',
  interfaceId: 'cerner-lab',
  interfaceName: 'Cerner Lab',
  timestamp: '2026-01-01T10:00:00Z',
  validationErrors: [
    { location: 'OBX.5.1', severity: 'error', message: 'Not numeric', ruleId: 'R-NUM' },
    { location: 'PID.X', severity: 'warning', message: 'Odd location', ruleId: 'R-LOC' },
  ],
};

describe('findingAnnotation', () => {
  it.each([
    ['OBX.5.1', { segment: 'OBX', field: 5 }],
    ['PID.3', { segment: 'PID', field: 3 }],
    ['PID.X', { segment: 'PID' }],
    ['MSH', { segment: 'MSH' }],
  ])('maps %s', (location, expected) => {
    const annotation = findingAnnotation({ location, severity: 'error', message: 'm', ruleId: 'r' });
    expect(annotation).toEqual({ ...expected, severity: 'error', message: 'm' });
  });
});

describe('the message inspector', () => {
  it('lays out the segment map, the formatted view with findings and the fix placeholder', async () => {
    const user = userEvent.setup({ delay: null });
    const { container } = render(<InspectedMessageView messageId="msg-1" message={MESSAGE} />);
    const map = screen.getByRole('navigation', { name: 'Segment map' });
    const buttons = within(map).getAllByRole('button');
    expect(buttons.map((button) => button.textContent)).toEqual(['MSH', 'PID', 'OBX', 'OBX']);
    expect(buttons.map((button) => button.hasAttribute('data-flagged'))).toEqual([false, true, true, true]);
    // Field 5 of both OBX lines carries the error; the PID finding marks the whole line.
    const marked = container.querySelectorAll('[data-segment="OBX"] [data-field="5"][data-severity="error"]');
    expect(marked).toHaveLength(2);
    expect(container.querySelector('[data-segment="PID"]')).toHaveAttribute('data-line-severity', 'warning');
    expect(screen.getByText('Validation findings (2)')).toBeInTheDocument();
    expect(screen.getByText('Future enhancement')).toBeInTheDocument();
    await user.click(buttons[2]!);
    expect(buttons[2]).toHaveAttribute('aria-current', 'true');
    expect(useSelectionStore.getState().getPaneSelection('/norv/inspect')).toMatchObject({
      messageId: 'msg-1',
      activeSegmentName: 'OBX',
      interfaceName: 'Cerner Lab',
      validationErrorCount: 2,
      firstFinding: { ruleId: 'R-NUM', location: 'OBX.5.1' },
    });
  });

  it('ends an address load in the load failure without asking the Bridge', async () => {
    const fetchSpy = vi.fn();
    vi.stubGlobal('fetch', fetchSpy);
    const { container } = render(<MessageInspectorScreen />);
    expect(container.querySelector('[data-inspect-id]')).toHaveAttribute('data-inspect-id', 'msg/42');
    expect(await screen.findByText('Load failure')).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Message inspection by id has no Bridge endpoint yet',
    );
    expect(screen.getByText('Message detail could not be loaded.')).toBeInTheDocument();
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});
