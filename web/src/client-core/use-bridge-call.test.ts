import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { BridgeEnvelope } from './bridge-envelope';
import { useBridgeCall } from './use-bridge-call';

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe('useBridgeCall', () => {
  it('keeps the refetch result when a slower first run finishes later', async () => {
    const first = deferred<BridgeEnvelope<string>>();
    const answers = [first.promise, Promise.resolve({ success: true, data: 'fresh' })];
    const call = () => answers.shift() ?? Promise.resolve({ success: true, data: 'later' });
    const { result } = renderHook(() => useBridgeCall(call));

    await act(() => result.current.refetch());
    expect(result.current).toMatchObject({ data: 'fresh', loading: false, error: null });

    await act(async () => first.resolve({ success: true, data: 'stale' }));
    expect(result.current.data).toBe('fresh');
  });

  it('keeps the last data on failure and fills in missing errors', async () => {
    const answers: (() => Promise<BridgeEnvelope<number>>)[] = [
      () => Promise.resolve({ success: true, data: 7 }),
      () => Promise.resolve({ success: false }),
      () => Promise.reject(new Error('thrown')),
    ];
    const call = () => (answers.shift() ?? (() => Promise.resolve({ success: true })))();
    const { result } = renderHook(() => useBridgeCall(call));
    await waitFor(() => expect(result.current.data).toBe(7));

    await act(() => result.current.refetch());
    expect(result.current).toMatchObject({
      data: 7,
      loading: false,
      error: { code: 'UNKNOWN_ERROR', message: 'Bridge request failed' },
    });

    await act(() => result.current.refetch());
    expect(result.current.error).toEqual({
      code: 'UNEXPECTED_ERROR',
      message: 'Bridge request failed unexpectedly',
    });
    expect(result.current.data).toBe(7);
  });

  it('sets data to null for a success without data', async () => {
    const { result } = renderHook(() => useBridgeCall(() => Promise.resolve({ success: true })));
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.data).toBeNull();
  });
});
