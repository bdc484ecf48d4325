import type { HTMLAttributes, ReactNode } from 'react';
import { EmptyState } from './empty-state';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';

export function ToolScreen({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      data-slot="tool-screen"
      className={cn('flex h-full min-h-0 flex-col bg-surface-app text-text-primary', className)}
      {...rest}
    />
  );
}

export interface ToolHeaderProps {
  icon?: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  status?: ReactNode;
  actions?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function ToolHeader({ icon, title, subtitle, status, actions, className, children }: ToolHeaderProps) {
  return (
    <header
      data-slot="tool-header"
      className={cn(
        'console-divider-b flex items-start gap-3 bg-surface-panel px-desktop-md py-desktop-sm',
        className,
      )}
    >
      {icon && (
        <div className="flex size-9 shrink-0 items-center justify-center rounded-data bg-accent-current/15 text-accent-current">
          {icon}
        </div>
      )}
      <div className="min-w-0 flex-1">
        {status && <div className="cv-text-caption text-text-tertiary">{boundedWords(status)}</div>}
        <h1 className="cv-text-title truncate">{boundedWords(title)}</h1>
        {subtitle && <p className="cv-text-body text-text-secondary">{boundedWords(subtitle)}</p>}
        {children}
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </header>
  );
}

export interface ToolSectionProps {
  title?: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function ToolSection({ title, description, action, className, children }: ToolSectionProps) {
  const hasHeader = Boolean(title || description || action);
  return (
    <section
      data-slot="tool-section"
      className={cn('rounded-surface border border-shell-border bg-surface-panel', className)}
    >
      {hasHeader && (
        <div className="flex items-start justify-between gap-3 px-desktop-md pt-desktop-sm">
          <div className="min-w-0">
            {title && <h2 className="cv-text-title">{boundedWords(title)}</h2>}
            {description && <p className="cv-text-body text-text-secondary">{boundedWords(description)}</p>}
          </div>
          {action && <div className="shrink-0">{action}</div>}
        </div>
      )}
      <div className="p-desktop-md">{children}</div>
    </section>
  );
}

export interface ToolEmptyStateProps {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  actionLabel?: string;
  onAction?: () => void;
  secondaryActionLabel?: string;
  onSecondaryAction?: () => void;
  className?: string;
}

export function ToolEmptyState({
  icon,
  title,
  description,
  actionLabel,
  onAction,
  secondaryActionLabel,
  onSecondaryAction,
  className,
}: ToolEmptyStateProps) {
  let action;
  if (actionLabel && onAction)
    action = { label: actionLabel, onClick: onAction, variant: 'primary' as const };
  else if (secondaryActionLabel && onSecondaryAction)
    action = { label: secondaryActionLabel, onClick: onSecondaryAction, variant: 'secondary' as const };
  return (
    <EmptyState
      className={className}
      title={title}
      description={description}
      action={action}
      icon={
        icon && (
          <div className="flex size-20 items-center justify-center rounded-surface bg-accent-current/12 text-accent-current">
            {icon}
          </div>
        )
      }
    />
  );
}

export function ActionBar({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      data-slot="action-bar"
      role="toolbar"
      className={cn(
        'console-divider-b flex flex-wrap items-center gap-2 bg-surface-panel px-desktop-md py-2',
        className,
      )}
      {...rest}
    />
  );
}
