import { fireEvent, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useNorvStore, useSelectionStore } from '@/client-core';
import { composeAiContext } from './ai-context';
import { AskAiAction } from './ask-ai-action';
import { useCopilotUiStore } from './copilot-ui-store';
import { useAiContext } from './norv-ai-context';
import { SegmentSparkleTrigger } from './segment-sparkle-trigger';

const pathname = vi.hoisted(() => ({ current: '/' as string | null }));
vi.mock('next/navigation', () => ({ usePathname: () => pathname.current }));

beforeEach(() => {
  pathname.current = '/';
  useNorvStore.getState().reset();
  useSelectionStore.getState().reset();
  useCopilotUiStore.getState().reset();
});

describe('the assistant context', () => {
  it('on "/" with nothing selected sends only the ambient state and no pins', () => {
    const { result } = renderHook(() => useAiContext());
    expect(result.current.key).toBe('norv:/');
    expect(JSON.parse(JSON.stringify(result.current.compose()))).toEqual({
      ambient: { product: 'norv', route: '/', workspace: {} },
      pins: [],
    });
  });

  it('follows the route, the selected interface, the current pane and the pins', () => {
    pathname.current = null;
    const { result, rerender } = renderHook(() => useAiContext());
    expect(result.current.ambient.route).toBe('/');
    pathname.current = '/traces';
    useNorvStore.getState().setSelectedInterfaceId('adt-1');
    useSelectionStore.getState().setPaneSelection('traces', {
      kind: 'trace',
      syntheticArtifact: { hl7: 'MSH|' },
      traceId: 't-9',
      status: 'failed',
    });
    useSelectionStore
      .getState()
      .addPin({ id: 'alert:1', kind: 'alert', summary: 'PID-3 missing', fullPayload: { a: 1 } });
    rerender();
    expect(result.current.key).toBe('norv:/traces');
    expect(result.current.compose()).toEqual({
      ambient: { product: 'norv', route: '/traces', workspace: { pinnedInterfaceId: 'adt-1' } },
      pane: { kind: 'trace', data: { traceId: 't-9', status: 'failed' }, syntheticArtifact: { hl7: 'MSH|' } },
      pins: [{ id: 'alert:1', kind: 'alert', summary: 'PID-3 missing', fullPayload: { a: 1 } }],
    });
  });

  it('keys a context without product or route as "app:/" and leaves out an absent artifact', () => {
    const context = composeAiContext({}, { kind: 'message', id: 'm1' }, []);
    expect(context.key).toBe('app:/');
    expect(context.pane).toEqual({ kind: 'message', data: { id: 'm1' } });
    expect('syntheticArtifact' in context.pane!).toBe(false);
  });
});

describe('AskAiAction', () => {
  const item = { id: 'alert:7', kind: 'alert', summary: 'RXE-2 empty', fullPayload: { id: 7 } };

  it.each([
    ['Ask', null],
    ['Explain', { prompt: 'Explain this alert: RXE-2 empty', mode: 'explain' }],
    ['Triage', { prompt: 'Triage this alert: RXE-2 empty', mode: 'run' }],
  ])('%s pins the item once, opens the assistant and seeds %j', (name, seed) => {
    const onRowClick = vi.fn();
    render(
      <div onClick={onRowClick}>
        <AskAiAction {...item} />
      </div>,
    );
    fireEvent.click(screen.getByRole('button', { name }));
    fireEvent.click(screen.getByRole('button', { name }));
    expect(onRowClick).not.toHaveBeenCalled();
    expect(useSelectionStore.getState().pins.map((pin) => pin.id)).toEqual(['alert:7']);
    expect(useCopilotUiStore.getState().open).toBe(true);
    expect(useCopilotUiStore.getState().seed).toEqual(seed);
  });

  it('uses the kind noun in titles and names the chip after the item', () => {
    render(
      <>
        <AskAiAction id="trace:1" kind="trace" summary="ORU to LIS" fullPayload={null} />
        <AskAiAction id="v:1" kind="validation-error" summary="PV1-2" fullPayload={null} variant="chip" />
      </>,
    );
    expect(screen.getByTitle('Triage this trace')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Ask AI about PV1-2' })).toHaveAttribute(
      'title',
      'Ask AI about this',
    );
  });
});

describe('SegmentSparkleTrigger', () => {
  it('refines with the trimmed text, ignores blanks and closes on Escape', async () => {
    const user = userEvent.setup();
    const onRefine = vi.fn();
    render(<SegmentSparkleTrigger onRefine={onRefine} segmentLabel="PID" />);
    await user.click(screen.getByRole('button', { name: 'Refine PID with AI' }));
    const field = screen.getByPlaceholderText('Ask AI to change this segment...');
    expect(field).toHaveFocus();
    await user.type(field, '   ');
    expect(screen.getByRole('button', { name: 'Refine' })).toBeDisabled();
    await user.type(field, '{Enter}');
    expect(onRefine).not.toHaveBeenCalled();
    await user.type(field, ' add the MRN {Enter}');
    expect(onRefine).toHaveBeenCalledWith('add the MRN');
    expect(screen.queryByRole('dialog', { name: 'Refine segment' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Refine PID with AI' }));
    expect(screen.getByPlaceholderText('Ask AI to change this segment...')).toHaveValue('');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(onRefine).toHaveBeenCalledTimes(1);
  });
});
