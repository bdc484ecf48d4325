import type { ReactNode } from 'react';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';

export interface EditorSurfaceProps {
  title?: ReactNode;
  toolbar?: ReactNode;
  footer?: ReactNode;
  fill?: boolean;
  className?: string;
  children?: ReactNode;
}

export function EditorSurface({
  title,
  toolbar,
  footer,
  fill = false,
  className,
  children,
}: EditorSurfaceProps) {
  return (
    <section
      data-slot="editor-surface"
      className={cn(
        'flex flex-col overflow-hidden rounded-surface border border-accent-brand/12 bg-surface-panel shadow-console-sm',
        fill && 'h-full min-h-0',
        className,
      )}
    >
      {(title || toolbar) && (
        <div className="console-divider-b flex items-center justify-between gap-2 px-3 py-2">
          {title && <span className="cv-text-eyebrow truncate">{boundedWords(title)}</span>}
          {toolbar && <div className="flex items-center gap-1">{toolbar}</div>}
        </div>
      )}
      <div className={cn('bg-surface-editor', fill && 'min-h-0 flex-1 overflow-auto')}>{children}</div>
      {footer && (
        <div className="console-divider-t px-3 py-1.5 text-desktop-xs text-text-secondary">{footer}</div>
      )}
    </section>
  );
}
