'use client';

import { useIsClient } from './lib/use-is-client';
import { cn } from './lib/cn';
import { formatShortcutForPlatform, isApplePlatform } from './lib/shortcut';

export interface KbdProps {
  shortcut: string;
  className?: string;
}

/** A key cap. The platform is known only in the web view, so the text is set after mount. */
export function Kbd({ shortcut, className }: KbdProps) {
  const isClient = useIsClient();
  const text = isClient ? formatShortcutForPlatform(shortcut, isApplePlatform()) : '';
  return (
    <kbd
      data-slot="kbd"
      className={cn(
        'inline-flex h-5 min-w-5 items-center justify-center rounded-[4px] border border-border-default bg-surface-raised px-1 font-mono text-desktop-xs text-text-secondary',
        className,
      )}
    >
      {text}
    </kbd>
  );
}
