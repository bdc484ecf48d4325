'use client';

import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useLayerDismiss } from '@/design-system';

export interface PointerPlace {
  x: number;
  y: number;
}

/** Closes on a mouse press outside the element or on Escape, while no layer is open over it. */
function useDismiss(onClose: () => void) {
  const ref = useRef<HTMLDivElement & HTMLFormElement>(null);
  useLayerDismiss(true, onClose, {
    inside: (target) => Boolean(ref.current?.contains(target)),
    dismiss: onClose,
  });
  return ref;
}

export interface FieldMenuItem {
  label: string;
  onSelect: () => void;
}

export function FieldMenu({
  place,
  title,
  items,
  onClose,
}: {
  place: PointerPlace;
  title: string;
  items: FieldMenuItem[];
  onClose: () => void;
}) {
  const ref = useDismiss(onClose);
  useEffect(() => {
    ref.current?.querySelector<HTMLButtonElement>('[role="menuitem"]')?.focus();
  }, [ref]);
  return (
    <div
      ref={ref}
      role="menu"
      aria-label={title}
      style={{ position: 'fixed', left: place.x, top: place.y }}
      className="z-dropdown min-w-44 rounded-surface border border-border-default bg-surface-overlay p-1 shadow-console-md"
    >
      <div className="px-2 py-1 font-mono text-desktop-xs text-text-tertiary">{title}</div>
      {items.map((item) => (
        <button
          key={item.label}
          type="button"
          role="menuitem"
          onClick={() => {
            item.onSelect();
            onClose();
          }}
          className="block w-full rounded-data px-2 py-1 text-left text-desktop-sm hover:bg-surface-elevated focus-visible:bg-surface-elevated focus-visible:outline-none"
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}

export function RefineSegmentDialog({
  place,
  onSubmit,
  onClose,
}: {
  place: PointerPlace;
  onSubmit: (instruction: string) => void;
  onClose: () => void;
}): ReactNode {
  const ref = useDismiss(onClose);
  const [text, setText] = useState('');
  const trimmed = text.trim();
  return (
    <form
      ref={ref}
      role="dialog"
      aria-label="Refine segment"
      style={{ position: 'fixed', left: place.x, top: place.y }}
      onSubmit={(event) => {
        event.preventDefault();
        if (trimmed === '') return;
        onSubmit(trimmed);
        onClose();
      }}
      className="z-dropdown flex w-80 flex-col gap-2 rounded-surface border border-border-default bg-surface-overlay p-2 shadow-console-md"
    >
      <div className="text-desktop-xs font-medium text-text-secondary">Refine segment</div>
      <div className="flex gap-2">
        <input
          autoFocus
          aria-label="Instruction"
          value={text}
          placeholder="Ask AI to change this segment..."
          onChange={(event) => setText(event.target.value)}
          className="min-w-0 flex-1 rounded-data border border-border-default bg-surface-input px-2 text-desktop-sm outline-none"
        />
        <button
          type="submit"
          disabled={trimmed === ''}
          className="rounded-data bg-accent-current px-2 text-desktop-xs font-medium text-text-inverse disabled:opacity-50"
        >
          Refine
        </button>
      </div>
    </form>
  );
}
