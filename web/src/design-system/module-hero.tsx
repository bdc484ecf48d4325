import type { ReactNode } from 'react';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';

export interface ModuleHeroProps {
  eyebrow?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  status?: ReactNode;
  actions?: ReactNode;
  bordered?: boolean;
  compact?: boolean;
  className?: string;
}

export function ModuleHero({
  eyebrow,
  title,
  description,
  status,
  actions,
  bordered = true,
  compact = false,
  className,
}: ModuleHeroProps) {
  return (
    <header
      data-slot="module-hero"
      className={cn(
        'flex flex-wrap items-start justify-between gap-4',
        compact ? 'px-6 py-5' : 'px-8 py-7',
        bordered && 'border-b border-border-subtle',
        className,
      )}
    >
      <div className="min-w-0">
        {eyebrow && <p className="cv-text-eyebrow text-[var(--shell-accent)]">{boundedWords(eyebrow)}</p>}
        <h1 className="cv-text-display text-text-primary">{boundedWords(title)}</h1>
        {description && (
          <p className="cv-text-body-lg mt-1 max-w-[60ch] text-text-secondary">{boundedWords(description)}</p>
        )}
        {status && <div className="cv-text-caption mt-2 text-text-tertiary">{boundedWords(status)}</div>}
      </div>
      {actions && <div className="flex shrink-0 flex-wrap items-center gap-2">{actions}</div>}
    </header>
  );
}
