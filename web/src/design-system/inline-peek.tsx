import type { ReactNode } from 'react';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';

export interface InlinePeekProps {
  header?: ReactNode;
  actions?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function InlinePeek({ header, actions, className, children }: InlinePeekProps) {
  return (
    <section
      data-slot="inline-peek"
      className={cn(
        'rounded-data border-l-2 border-accent-current bg-surface-raised p-desktop-sm',
        className,
      )}
    >
      {(header || actions) && (
        <div className="mb-2 flex items-center justify-between gap-2">
          <div className="min-w-0 text-desktop-sm font-medium text-text-primary">{boundedWords(header)}</div>
          {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
        </div>
      )}
      {children}
    </section>
  );
}
