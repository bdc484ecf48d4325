import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChordScope } from './chord';
import { ChordProvider, useChord, useChordRegistry } from './chord-provider';

function Bound({
  chord,
  label,
  scope = 'global',
  onRun,
}: {
  chord: string;
  label: string;
  scope?: ChordScope;
  onRun: () => void;
}) {
  useChord({ chord, label, scope, testId: label, handler: onRun });
  return null;
}

function Listing() {
  const { chords } = useChordRegistry();
  return <output data-testid="listing">{chords.map((record) => record.label).join(',')}</output>;
}

afterEach(() => vi.restoreAllMocks());

describe('ChordProvider', () => {
  it('runs the winning handler, suppresses the browser default and matches inside text fields', () => {
    const globalRun = vi.fn();
    const surfaceRun = vi.fn();
    render(
      <ChordProvider>
        <input aria-label="field" />
        <Bound chord="mod+shift+a" label="global ack" onRun={globalRun} />
        <Bound chord="mod+shift+a" label="surface ack" scope="surface" onRun={surfaceRun} />
      </ChordProvider>,
    );
    const field = screen.getByLabelText('field');
    field.focus();
    const event = new KeyboardEvent('keydown', {
      key: 'A',
      ctrlKey: true,
      shiftKey: true,
      bubbles: true,
      cancelable: true,
    });
    act(() => {
      field.dispatchEvent(event);
    });
    expect(surfaceRun).toHaveBeenCalledTimes(1);
    expect(globalRun).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(true);
  });

  it('warns about a duplicate chord in one scope and keeps both records', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    render(
      <ChordProvider>
        <Bound chord="ctrl+j" label="First" onRun={() => undefined} />
        <Bound chord="Control+J" label="Second" onRun={() => undefined} />
        <Listing />
      </ChordProvider>,
    );
    expect(warn).toHaveBeenCalledWith(
      '[chord-registry] duplicate chord "Control+J" in scope "global" (already bound to "First"; now also "Second").',
    );
    expect(screen.getByTestId('listing').textContent).toBe('Keyboard shortcuts,First,Second');
  });

  it('always calls the latest handler and releases exactly its own record on unmount', () => {
    const calls: number[] = [];
    function Counter() {
      const [count, setCount] = useState(0);
      useChord({
        chord: 'ctrl+k',
        label: 'Count',
        scope: 'global',
        testId: 'count',
        handler: () => calls.push(count),
      });
      return <button onClick={() => setCount((value) => value + 1)}>more</button>;
    }
    function Host() {
      const [isShown, setIsShown] = useState(true);
      return (
        <ChordProvider>
          {isShown && <Counter />}
          <button onClick={() => setIsShown(false)}>remove</button>
          <Listing />
        </ChordProvider>
      );
    }
    render(<Host />);
    fireEvent.click(screen.getByText('more'));
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    expect(calls).toEqual([1]);
    fireEvent.click(screen.getByText('remove'));
    expect(screen.getByTestId('listing').textContent).toBe('Keyboard shortcuts');
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    expect(calls).toEqual([1]);
  });

  it('gives an empty registry without a provider', () => {
    render(<Listing />);
    expect(screen.getByTestId('listing').textContent).toBe('');
  });
});
