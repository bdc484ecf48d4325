'use client';

import { Minus, Square, X } from 'lucide-react';
import { hasShellWindow, runShellWindowAction } from '@/client-core';
import { cn, isApplePlatform } from '@/design-system';
import { useIsClient } from './frame-hooks';

const BUTTONS = [
  { label: 'Minimize', action: 'minimize', Glyph: Minus },
  { label: 'Maximize', action: 'toggleMaximize', Glyph: Square },
  { label: 'Close', action: 'close', Glyph: X },
] as const;

/** Minimize, maximize and close for the undecorated window; absent outside the shell and on Apple. */
export function WindowControls() {
  const isClient = useIsClient();
  if (!isClient || !hasShellWindow() || isApplePlatform()) return null;
  return (
    <div className="flex h-full items-stretch">
      {BUTTONS.map(({ label, action, Glyph }) => (
        <button
          key={action}
          type="button"
          aria-label={label}
          title={label}
          onClick={() => void runShellWindowAction(action)}
          className={cn(
            'flex w-10 items-center justify-center text-text-secondary focus-visible:ring-2 focus-visible:ring-accent-current focus-visible:outline-none focus-visible:ring-inset',
            action === 'close'
              ? 'hover:bg-[#e81123] hover:text-white'
              : 'hover:bg-surface-elevated hover:text-text-primary',
          )}
        >
          <Glyph aria-hidden size={action === 'toggleMaximize' ? 12 : 14} />
        </button>
      ))}
    </div>
  );
}
