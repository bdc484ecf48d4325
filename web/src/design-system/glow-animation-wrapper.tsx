import type { ReactNode } from 'react';
import { cn } from './lib/cn';

export type GlowState = 'idle' | 'active' | 'complete';

export interface GlowAnimationWrapperProps {
  active: boolean;
  complete?: boolean;
  className?: string;
  children: ReactNode;
}

export function glowState(active: boolean, complete: boolean): GlowState {
  if (complete) return 'complete';
  return active ? 'active' : 'idle';
}

export function GlowAnimationWrapper({
  active,
  complete = false,
  className,
  children,
}: GlowAnimationWrapperProps) {
  const state = glowState(active, complete);
  return (
    <div data-slot="glow" data-glow-state={state} className={cn('relative overflow-hidden', className)}>
      {children}
      {state === 'active' && (
        <span
          aria-hidden
          className="pointer-events-none absolute inset-0 animate-glow-sweep bg-[linear-gradient(90deg,transparent,rgb(var(--accent-brand)/0.25),transparent)]"
        />
      )}
      {state === 'complete' && (
        <span aria-hidden className="pointer-events-none absolute inset-0 bg-status-success/15" />
      )}
    </div>
  );
}
