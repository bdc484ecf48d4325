import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { Drawer } from './drawer';
import { Modal } from './modal';
import { Popover, PopoverContent, PopoverTrigger } from './popover';
import { Tooltip } from './tooltip';

beforeEach(() => {
  // jsdom has no layout; the tooltip's positioning only needs the observer to exist.
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
});

const copyButton = (
  <Tooltip content="Copy to clipboard" delay={0}>
    <button type="button">Copy</button>
  </Tooltip>
);

type Surface = (props: { onOpenChange: (open: boolean) => void; children: ReactNode }) => ReactNode;

const SURFACES: [string, Surface][] = [
  [
    'a dialog',
    ({ onOpenChange, children }) => (
      <Modal open onOpenChange={onOpenChange} title="CLI Equivalent">
        {children}
      </Modal>
    ),
  ],
  [
    'a drawer',
    ({ onOpenChange, children }) => (
      <Drawer open onOpenChange={onOpenChange} title="Monitoring">
        {children}
      </Drawer>
    ),
  ],
  [
    'a popover',
    ({ onOpenChange, children }) => (
      <Popover open onOpenChange={onOpenChange}>
        <PopoverTrigger>
          <button type="button">Row density</button>
        </PopoverTrigger>
        <PopoverContent>{children}</PopoverContent>
      </Popover>
    ),
  ],
];

describe('Escape over a tooltip', () => {
  it.each(SURFACES)('closes %s whose focused control shows a tooltip', async (_what, Surface) => {
    const onOpenChange = vi.fn();
    render(<Surface onOpenChange={onOpenChange}>{copyButton}</Surface>);
    const copy = screen.getByRole('button', { name: 'Copy' });
    act(() => copy.focus());
    // The focus raised the tooltip, which now lies above the surface.
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Copy to clipboard');
    fireEvent.keyDown(copy, { key: 'Escape' });
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('closes only the tooltip when no surface is under it', async () => {
    render(copyButton);
    act(() => screen.getByRole('button', { name: 'Copy' }).focus());
    await screen.findByRole('tooltip');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});
