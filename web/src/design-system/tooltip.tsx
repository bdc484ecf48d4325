'use client';

import * as TooltipPrimitive from '@radix-ui/react-tooltip';
import type { ReactNode } from 'react';
import { Kbd } from './kbd';
import { cn } from './lib/cn';
import { useSurfaceDismiss } from './surface-dismiss';
import { boundedWords } from './bridge-text';

export interface TooltipProps {
  content: ReactNode;
  delay?: number;
  placement?: 'top' | 'right' | 'bottom' | 'left';
  shortcut?: string;
  contentClassName?: string;
  /** The trigger; it must accept a ref and pointer and focus handlers. */
  children: ReactNode;
}

export function Tooltip({
  content,
  delay = 300,
  placement = 'top',
  shortcut,
  contentClassName,
  children,
}: TooltipProps) {
  const dismissSurface = useSurfaceDismiss();
  return (
    <TooltipPrimitive.Provider delayDuration={delay}>
      <TooltipPrimitive.Root>
        <TooltipPrimitive.Trigger asChild>{children}</TooltipPrimitive.Trigger>
        <TooltipPrimitive.Portal>
          <TooltipPrimitive.Content
            data-slot="tooltip"
            side={placement}
            sideOffset={4}
            // The tooltip closes on Escape as well; the press is meant for the surface below.
            onEscapeKeyDown={(event) => dismissSurface?.(event)}
            className={cn(
              'z-tooltip flex items-center gap-2 rounded-data border border-border-default bg-surface-overlay px-2 py-1 text-desktop-xs text-text-primary shadow-console-md',
              contentClassName,
            )}
          >
            <span>{boundedWords(content)}</span>
            {shortcut && <Kbd shortcut={shortcut} />}
            <TooltipPrimitive.Arrow className="fill-surface-overlay" />
          </TooltipPrimitive.Content>
        </TooltipPrimitive.Portal>
      </TooltipPrimitive.Root>
    </TooltipPrimitive.Provider>
  );
}
