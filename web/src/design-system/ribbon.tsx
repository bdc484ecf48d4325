import type { ReactNode } from 'react';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';

export interface RibbonGroup {
  id: string;
  label?: string;
  children: ReactNode;
}

export interface RibbonProps {
  icon?: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  groups?: readonly RibbonGroup[];
  actions?: ReactNode;
  compact?: boolean;
  accentColor?: string;
  className?: string;
}

export function Ribbon({
  icon,
  title,
  subtitle,
  groups = [],
  actions,
  compact = false,
  accentColor,
  className,
}: RibbonProps) {
  return (
    <div
      data-slot="ribbon"
      className={cn(
        'relative flex flex-wrap items-center gap-x-4 gap-y-2 bg-surface-panel px-4 py-2',
        className,
      )}
    >
      <span
        aria-hidden
        className="absolute inset-x-0 top-0 h-0.5 bg-accent-current"
        style={accentColor ? { backgroundColor: accentColor } : undefined}
      />
      <div className="flex min-w-0 items-center gap-2">
        {icon && (
          <span className="flex size-[18px] shrink-0 items-center justify-center text-accent-current">
            {icon}
          </span>
        )}
        <div className="min-w-0">
          <p className="cv-text-title truncate">{boundedWords(title)}</p>
          {!compact && subtitle && (
            <p className="cv-text-caption truncate text-text-tertiary">{boundedWords(subtitle)}</p>
          )}
        </div>
      </div>
      {groups.map((group) => (
        <div
          key={group.id}
          role="group"
          aria-label={group.label}
          className="flex w-full items-center gap-2 border-border-subtle sm:w-auto sm:border-l sm:pl-4"
        >
          {group.label && (
            <span className="text-[10px] tracking-[0.12em] text-text-tertiary uppercase">{group.label}</span>
          )}
          {group.children}
        </div>
      ))}
      {actions && <div className="flex w-full items-center gap-2 sm:ml-auto sm:w-auto">{actions}</div>}
    </div>
  );
}
