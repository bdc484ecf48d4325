import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeEnvelope } from '@/client-core';
import type { AlertSavedView } from './alert-case-records';
import { useSavedViews } from './use-saved-views';
import type { WorkbenchQueryInput } from './use-workbench-query';

// Two presses of a double click both land before React draws the disabled buttons: the
// saved views must still write once, and a write that went through is never told as failed.

const client = vi.hoisted(() => ({
  getAlertSavedViews: vi.fn(),
  createAlertSavedView: vi.fn(),
  updateAlertSavedView: vi.fn(),
  deleteAlertSavedView: vi.fn(),
}));
vi.mock('./alert-case-client', () => client);

const INPUT: WorkbenchQueryInput = {
  appliedSearch: '',
  severity: 'all',
  alertClass: 'all',
  kind: 'all',
  interfaceFilter: null,
  timeRange: '24h',
  customFrom: '',
  customTo: '',
};

const stored: AlertSavedView = { id: 'view-4', name: 'Night shift', visibility: 'Private', query: {} };

/** A write the test answers when it chooses. */
function held<T>() {
  let answer: (envelope: BridgeEnvelope<T>) => void = () => undefined;
  const promise = new Promise<BridgeEnvelope<T>>((resolve) => (answer = resolve));
  return { promise, answer };
}

beforeEach(() => {
  vi.clearAllMocks();
  client.getAlertSavedViews.mockResolvedValue({ success: true, data: [] });
});

async function mounted() {
  const hook = renderHook(() => useSavedViews());
  await waitFor(() => expect(client.getAlertSavedViews).toHaveBeenCalledTimes(1));
  return hook;
}

describe('saved view writes', () => {
  it.each([
    {
      name: 'save as new',
      write: 'create' as const,
      call: client.createAlertSavedView,
      press: (views: ReturnType<typeof useSavedViews>) => views.save(true, INPUT),
      answer: { success: true, data: stored },
    },
    {
      name: 'delete',
      write: 'delete' as const,
      call: client.deleteAlertSavedView,
      press: (views: ReturnType<typeof useSavedViews>) => views.remove(),
      answer: { success: true },
    },
  ])('sends one $name for two quick presses and is busy until it is answered', async (c) => {
    const { result } = await mounted();
    client.getAlertSavedViews.mockResolvedValue({ success: true, data: [stored] });
    if (c.write === 'delete') {
      // A delete needs a chosen view; the list is read again to offer it.
      await act(() => result.current.reload());
      act(() => void result.current.select(stored.id));
    } else {
      act(() => result.current.setName('Night shift'));
    }
    const write = held<unknown>();
    c.call.mockReturnValue(write.promise);

    // Both presses use the same render, as two clicks before a re-render do.
    const views = result.current;
    let first: Promise<void> = Promise.resolve();
    act(() => {
      first = c.press(views);
      void c.press(views);
    });
    expect(c.call).toHaveBeenCalledTimes(1);
    expect(result.current.pendingWrite).toBe(c.write);

    await act(async () => {
      write.answer(c.answer);
      await first;
    });
    expect(result.current.pendingWrite).toBeNull();
    expect(result.current.message).toBeNull();
    expect(c.call).toHaveBeenCalledTimes(1);
  });

  it('takes the next press once a refused write is answered', async () => {
    const { result } = await mounted();
    act(() => result.current.setName('Night shift'));
    client.createAlertSavedView.mockResolvedValueOnce({
      success: false,
      error: { code: 'CONFLICT', message: 'A view of that name exists' },
    });
    await act(() => result.current.save(true, INPUT));
    expect(result.current.message).toBe('A view of that name exists');
    expect(result.current.pendingWrite).toBeNull();

    client.createAlertSavedView.mockResolvedValueOnce({ success: true, data: stored });
    await act(() => result.current.save(true, INPUT));
    expect(client.createAlertSavedView).toHaveBeenCalledTimes(2);
    expect([result.current.message, result.current.selectedId]).toEqual([null, 'view-4']);
  });
});
