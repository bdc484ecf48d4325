import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createStore } from 'zustand/vanilla';
import { useIsPageVisible, useStoreWhileVisible } from './use-page-visibility';

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

afterEach(() => setVisibility('visible'));

describe('drawing while the page is hidden', () => {
  it('holds a store value while hidden, keeps every update, and draws the latest once shown', () => {
    const store = createStore(() => ({ count: 0 }));
    let renders = 0;
    function Probe() {
      const count = useStoreWhileVisible(store, (state) => state.count);
      const isVisible = useIsPageVisible();
      renders += 1;
      return <output>{`${count} ${isVisible ? 'shown' : 'hidden'}`}</output>;
    }
    render(<Probe />);
    act(() => store.setState({ count: 1 }));
    expect(screen.getByRole('status')).toHaveTextContent('1 shown');

    setVisibility('hidden');
    expect(screen.getByRole('status')).toHaveTextContent('1 hidden');
    const rendersWhenHidden = renders;
    act(() => store.setState({ count: 2 }));
    act(() => store.setState({ count: 3 }));
    expect(renders).toBe(rendersWhenHidden);
    expect(store.getState().count).toBe(3);
    expect(screen.getByRole('status')).toHaveTextContent('1 hidden');

    setVisibility('visible');
    expect(screen.getByRole('status')).toHaveTextContent('3 shown');
  });
});
