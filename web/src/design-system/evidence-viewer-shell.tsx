import type { ReactNode } from 'react';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';

export interface EvidenceViewerShellProps {
  title: ReactNode;
  classification?: ReactNode;
  toolbar?: ReactNode;
  footer?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function EvidenceViewerShell({
  title,
  classification,
  toolbar,
  footer,
  className,
  children,
}: EvidenceViewerShellProps) {
  return (
    <section
      data-slot="evidence-viewer"
      className={cn(
        'flex min-h-0 flex-col overflow-hidden rounded-surface border border-border-default bg-surface-panel',
        className,
      )}
    >
      <div className="flex items-center justify-between gap-2 border-b border-border-subtle px-3 py-2">
        <div className="flex min-w-0 items-center gap-2">
          <h3 className="truncate text-desktop-sm font-semibold text-text-primary">{boundedWords(title)}</h3>
          {classification}
        </div>
        {toolbar && <div className="flex shrink-0 items-center gap-1">{toolbar}</div>}
      </div>
      <div className="min-h-0 flex-1 overflow-auto">{children}</div>
      {footer && (
        <div className="border-t border-border-subtle px-3 py-1.5 text-desktop-xs text-text-secondary">
          {footer}
        </div>
      )}
    </section>
  );
}
