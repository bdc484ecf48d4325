'use client';

import Link from 'next/link';
import { useNorvStore } from '@/client-core';
import { cn, displayText } from '@/design-system';
import { statusWord } from '../fleet/fleet-model';

export const MINI_MAP_LIMIT = 12;

const DOT_COLOURS: Record<string, string> = {
  healthy: 'bg-status-success',
  degraded: 'bg-status-warning',
  critical: 'bg-status-error',
};

/** Status-bar dots for the first interfaces of the fleet. */
export function FleetMiniMap() {
  const interfaces = useNorvStore((state) => state.interfaces);
  if (interfaces.length === 0) return null;
  const shown = interfaces.slice(0, MINI_MAP_LIMIT);
  const remaining = interfaces.length - shown.length;
  return (
    <nav aria-label="Interface topology mini-map" className="flex items-center gap-1">
      <span className="mr-1">Fleet</span>
      {shown.map((item) => {
        const word = statusWord(item.status);
        return (
          // The export has no per-interface page; a dot opens the sources page.
          <Link
            prefetch={false}
            key={item.id}
            href="/sources"
            title={`${displayText(item.name)} — ${word}`}
            aria-label={`${displayText(item.name)}: ${word}`}
            className={cn(
              'block h-2.5 w-2.5 rounded-full transition-transform hover:scale-125',
              DOT_COLOURS[item.status] ?? 'bg-text-tertiary',
            )}
          />
        );
      })}
      {remaining > 0 && <span className="ml-1">{`+${remaining}`}</span>}
    </nav>
  );
}
