import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { useNorvStore } from '@/client-core';
import { alertItem } from '@/test-support';
import { usePaletteCommands } from './use-palette-commands';

const navigate = () => {};

afterEach(() => useNorvStore.setState({ alerts: [], interfaces: [] }));

describe('usePaletteCommands', () => {
  it('leaves the frame alone while the palette is closed and lists the latest alerts when it opens', () => {
    let renders = 0;
    const { result, rerender } = renderHook(
      ({ isOpen }: { isOpen: boolean }) => {
        renders += 1;
        return usePaletteCommands(navigate, isOpen);
      },
      { initialProps: { isOpen: false } },
    );
    const before = renders;
    act(() => useNorvStore.setState({ alerts: [alertItem('a1', new Date().toISOString())] }));
    act(() => useNorvStore.setState({ alerts: [alertItem('a2', new Date().toISOString())] }));
    expect(renders).toBe(before);

    rerender({ isOpen: true });
    expect(result.current.map((command) => command.id)).toContain('alert-a2');
    act(() => useNorvStore.setState({ alerts: [alertItem('a3', new Date().toISOString())] }));
    expect(result.current.map((command) => command.id)).toContain('alert-a3');
  });
});
