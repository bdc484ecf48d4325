import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { Modal } from '@/design-system';
import { useSettingsShortcut } from '@/frame';
import { useQueueFocus } from './queue-focus-store';
import { useBackspaceBack } from './use-backspace-back';
import { useQueueKeyboard } from './use-queue-keyboard';
import { SEARCH_INPUT_ID } from './workbench-toolbar';

// The keys the alert pages and the frame take from anywhere act on the page alone: while a layer (here a
// dialog with a note typed in it) lies over the page, they leave it and its text as they are.

function Page({ onBack, isNoteOpen }: { onBack: () => void; isNoteOpen: boolean }) {
  // The frame's settings key, counted here through the same handler as Backspace.
  useSettingsShortcut(onBack);
  const focusedId = useQueueFocus((state) => state.focusedId);
  useBackspaceBack(onBack);
  useQueueKeyboard({ ids: ['case-1', 'case-2'], focus: useQueueFocus });
  return (
    <>
      <input id={SEARCH_INPUT_ID} aria-label="Search alerts" />
      <output data-testid="focused">{focusedId ?? 'none'}</output>
      <Modal open={isNoteOpen} onOpenChange={() => undefined} title="Add note">
        <textarea aria-label="Add an operator note" defaultValue="Vendor paged" />
        <button type="button">Add note</button>
      </Modal>
    </>
  );
}

const KEYS: [string, KeyboardEventInit, (onBack: ReturnType<typeof vi.fn>) => boolean][] = [
  ['Backspace (back to the queue)', { key: 'Backspace' }, (onBack) => onBack.mock.calls.length > 0],
  ['Ctrl+, (the settings)', { key: ',', ctrlKey: true }, (onBack) => onBack.mock.calls.length > 0],
  [
    'Ctrl+F (the search box)',
    { key: 'f', ctrlKey: true },
    () => document.activeElement === document.getElementById(SEARCH_INPUT_ID),
  ],
  [
    'Shift+Arrow Down (the next case)',
    { key: 'ArrowDown', shiftKey: true },
    () => screen.getByTestId('focused').textContent !== 'none',
  ],
];

beforeEach(() => useQueueFocus.getState().reset());

describe('page keys beside a layer', () => {
  it.each(KEYS)('%s acts on the page alone, and not under a dialog', (_key, init, acted) => {
    const onBack = vi.fn();
    const view = render(<Page onBack={onBack} isNoteOpen />);
    const button = screen.getByRole('button', { name: 'Add note' });
    act(() => button.focus());
    fireEvent.keyDown(button, init);
    expect(acted(onBack)).toBe(false);
    expect(screen.getByRole('textbox', { name: 'Add an operator note' })).toHaveValue('Vendor paged');

    view.rerender(<Page onBack={onBack} isNoteOpen={false} />);
    fireEvent.keyDown(document.body, init);
    expect(acted(onBack)).toBe(true);
  });
});
