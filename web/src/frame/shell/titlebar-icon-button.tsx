'use client';

import type { LucideIcon } from 'lucide-react';
import { cn } from '@/design-system';

export interface TitlebarIconButtonProps {
  icon: LucideIcon;
  label: string;
  /** Shortcut as shown, for example "Ctrl+B". */
  shortcut: string;
  /** Key-shortcut metadata for assistive technology, for example "Control+B". */
  keyShortcuts: string;
  isPressed: boolean;
  onClick: () => void;
  buttonRef?: React.Ref<HTMLButtonElement>;
}

export function TitlebarIconButton({
  icon: Glyph,
  label,
  shortcut,
  keyShortcuts,
  isPressed,
  onClick,
  buttonRef,
}: TitlebarIconButtonProps) {
  return (
    <button
      ref={buttonRef}
      type="button"
      aria-label={label}
      aria-pressed={isPressed}
      aria-keyshortcuts={keyShortcuts}
      title={`${label} · ${shortcut}`}
      onClick={onClick}
      className={cn(
        'flex size-7 shrink-0 items-center justify-center rounded-data text-text-secondary hover:bg-surface-elevated hover:text-text-primary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none',
        isPressed && 'bg-surface-elevated text-text-primary',
      )}
    >
      <Glyph aria-hidden size={16} />
    </button>
  );
}
