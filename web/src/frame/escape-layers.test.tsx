import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { Drawer, Modal, Popover, PopoverContent, PopoverTrigger, Textarea } from '@/design-system';
import { ChordProvider } from './chords/chord-provider';
import { KeyboardCheatsheet } from './chords/keyboard-cheatsheet';
import { CoachMark } from './onboarding/coach-mark';
import { CommandPalette } from './palette/command-palette';
import { SimpleDropdown, SimpleDropdownItem } from './shell/simple-dropdown';

// Every surface that lies over the page is a layer: one Escape closes the top one alone,
// and the layer under it stays open with what was typed in it.

beforeEach(() => {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
});

interface LowerLayer {
  /** The surface, open, closing itself through `onClose`. */
  render: (onClose: () => void) => ReactNode;
  /** Run once it is open: the text typed into it, or a press that opens it. */
  prepare?: () => void;
  /** What must still be on screen while the layer is open. */
  isShown: () => boolean;
  /** What holds after an Escape with nothing over it: closed, unless the layer says otherwise. */
  afterOwnEscape?: () => boolean;
}

const typed = (name: string) => screen.queryByRole('textbox', { name }) as HTMLInputElement | null;

const dismissTour = vi.fn();

const LOWER: [string, LowerLayer][] = [
  [
    'a dialog with a note typed in it',
    {
      render: (onClose) => (
        <Modal open onOpenChange={(open) => !open && onClose()} title="Add note">
          <Textarea aria-label="Add an operator note" defaultValue="" />
        </Modal>
      ),
      prepare: () => fireEvent.change(typed('Add an operator note')!, { target: { value: 'Vendor paged' } }),
      isShown: () => typed('Add an operator note')?.value === 'Vendor paged',
    },
  ],
  [
    'a drawer',
    {
      render: (onClose) => (
        <Drawer open onOpenChange={(open) => !open && onClose()} title="Monitoring">
          <p>Drawer body</p>
        </Drawer>
      ),
      isShown: () => screen.queryByText('Drawer body') !== null,
    },
  ],
  [
    'a popover',
    {
      render: (onClose) => (
        <Popover open onOpenChange={(open) => !open && onClose()}>
          <PopoverTrigger>
            <button type="button">Save view</button>
          </PopoverTrigger>
          <PopoverContent>
            <p>Popover body</p>
          </PopoverContent>
        </Popover>
      ),
      isShown: () => screen.queryByText('Popover body') !== null,
    },
  ],
  [
    'the shortcut list',
    {
      render: (onClose) => (
        <ChordProvider>
          <KeyboardCheatsheet open onOpenChange={(open) => !open && onClose()} />
        </ChordProvider>
      ),
      isShown: () => screen.queryByRole('heading', { name: 'Keyboard shortcuts' }) !== null,
    },
  ],
  [
    'the shortcut list with a filter typed in it',
    {
      render: (onClose) => (
        <ChordProvider>
          <KeyboardCheatsheet open onOpenChange={(open) => !open && onClose()} />
        </ChordProvider>
      ),
      prepare: () => fireEvent.change(typed('Filter shortcuts')!, { target: { value: 'pane' } }),
      isShown: () => typed('Filter shortcuts')?.value === 'pane',
      // Its first Escape clears the filter and keeps the list open.
      afterOwnEscape: () =>
        typed('Filter shortcuts')?.value === '' &&
        screen.queryByRole('heading', { name: 'Keyboard shortcuts' }) !== null,
    },
  ],
  [
    "the tour's coach mark",
    {
      render: () => (
        <CoachMark
          anchor="[data-testid='nowhere']"
          title="Proposed fixes land here"
          body="Deviations become proposals."
          step={{ index: 1, total: 4 }}
          nextLabel="Next"
          onNext={() => undefined}
          onDismiss={dismissTour}
        />
      ),
      isShown: () => dismissTour.mock.calls.length === 0,
    },
  ],
  [
    'a title-bar menu',
    {
      render: () => (
        <SimpleDropdown trigger="Account" label="Account menu">
          <SimpleDropdownItem>Sign out</SimpleDropdownItem>
        </SimpleDropdown>
      ),
      prepare: () => fireEvent.click(screen.getByRole('button', { name: 'Account menu' })),
      isShown: () => screen.queryByRole('menuitem', { name: 'Sign out' }) !== null,
    },
  ],
];

interface UpperLayer {
  render: (onClose: () => void) => ReactNode;
  /** Where the focus is while it is open: the press lands there. */
  focused: () => HTMLElement;
}

const UPPER: Record<'palette' | 'dialog', UpperLayer> = {
  palette: {
    render: (onClose) => <CommandPalette open onOpenChange={(open) => !open && onClose()} commands={[]} />,
    focused: () => screen.getByRole('combobox', { name: 'Command' }),
  },
  dialog: {
    render: (onClose) => (
      <Modal open onOpenChange={(open) => !open && onClose()} title="Reject this rule">
        <Textarea aria-label="Reason" />
      </Modal>
    ),
    focused: () => screen.getByRole('textbox', { name: 'Reason' }),
  },
};

const PAIRS: [string, string, LowerLayer, UpperLayer][] = [
  ...LOWER.map(([name, lower]): [string, string, LowerLayer, UpperLayer] => [
    'the command palette',
    name,
    lower,
    UPPER.palette,
  ]),
  ['a dialog', "the tour's coach mark", LOWER[5]![1], UPPER.dialog],
];

function Layers({ lower, upper }: { lower: LowerLayer; upper: UpperLayer }) {
  const [isLowerOpen, setIsLowerOpen] = useState(true);
  const [isUpperOpen, setIsUpperOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setIsUpperOpen(true)}>
        Open the upper layer
      </button>
      {isLowerOpen && lower.render(() => setIsLowerOpen(false))}
      {isUpperOpen && upper.render(() => setIsUpperOpen(false))}
      <output data-testid="upper">{isUpperOpen ? 'open' : 'closed'}</output>
    </>
  );
}

const escape = (target: Element) => act(() => void fireEvent.keyDown(target, { key: 'Escape' }));

describe('Escape over layers', () => {
  it.each(PAIRS)('closes %s alone over %s', (_upper, _lower, lower, upper) => {
    dismissTour.mockClear();
    render(<Layers lower={lower} upper={upper} />);
    act(() => lower.prepare?.());
    expect(lower.isShown()).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Open the upper layer', hidden: true }));
    const target = upper.focused();
    act(() => target.focus());

    escape(target);
    expect(screen.getByTestId('upper')).toHaveTextContent('closed');
    expect(lower.isShown()).toBe(true);

    // The next press is the lower layer's.
    escape(document.activeElement ?? document.body);
    expect(lower.afterOwnEscape ? lower.afterOwnEscape() : !lower.isShown()).toBe(true);
  });
});
