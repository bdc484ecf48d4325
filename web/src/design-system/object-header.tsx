import type { ReactNode } from 'react';
import { boundedWords } from './bridge-text';
import { cn } from './lib/cn';

export interface ObjectHeaderProps {
  breadcrumb?: ReactNode;
  eyebrow?: ReactNode;
  status?: ReactNode;
  title: ReactNode;
  metadata?: ReactNode;
  actions?: ReactNode;
  className?: string;
}

export function ObjectHeader({
  breadcrumb,
  eyebrow,
  status,
  title,
  metadata,
  actions,
  className,
}: ObjectHeaderProps) {
  return (
    <header
      data-slot="object-header"
      className={cn('flex flex-col gap-2 border-b border-border-subtle pb-desktop-sm', className)}
    >
      {breadcrumb && (
        <nav aria-label="Breadcrumb" className="text-desktop-xs text-text-tertiary">
          {boundedWords(breadcrumb)}
        </nav>
      )}
      {(eyebrow || status) && (
        <div className="flex flex-wrap items-center gap-2">
          {eyebrow && <span className="cv-text-eyebrow">{boundedWords(eyebrow)}</span>}
          {boundedWords(status)}
        </div>
      )}
      <h1 className="max-w-[72ch] text-desktop-xl font-semibold break-words text-text-primary">
        {/* A title is often a record's own words, drawn bounded. */}
        {boundedWords(title)}
      </h1>
      {metadata && (
        <div className="flex flex-wrap items-center gap-x-4 gap-y-1 text-desktop-xs text-text-secondary">
          {boundedWords(metadata)}
        </div>
      )}
      {actions && <div className="flex flex-wrap items-center gap-2">{actions}</div>}
    </header>
  );
}
