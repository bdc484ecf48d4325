import type { ReactNode } from 'react';
import { Button } from './button';
import { cn } from './lib/cn';
import { boundedWords } from './bridge-text';
import { displayText } from './display-text';

export interface EmptyStateAction {
  label: string;
  onClick: () => void;
  variant?: 'primary' | 'secondary';
}

export interface EmptyStateChip {
  label: string;
  onClick: () => void;
}

export interface EmptyStateProps {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  action?: EmptyStateAction;
  exampleChips?: readonly EmptyStateChip[];
  cliHint?: string;
  className?: string;
}

export function EmptyState({
  icon,
  title,
  description,
  action,
  exampleChips,
  cliHint,
  className,
}: EmptyStateProps) {
  return (
    <div
      data-slot="empty-state"
      className={cn('flex flex-col items-center justify-center gap-3 p-desktop-lg text-center', className)}
    >
      {icon && <div className="flex text-text-tertiary">{icon}</div>}
      <h3 className="text-desktop-lg font-semibold text-text-primary">{boundedWords(title)}</h3>
      {description && (
        <p className="max-w-[52ch] text-desktop-sm text-text-secondary">{boundedWords(description)}</p>
      )}
      {action && (
        <Button variant={action.variant ?? 'primary'} onClick={action.onClick}>
          {action.label}
        </Button>
      )}
      {exampleChips && exampleChips.length > 0 && (
        <div className="flex flex-wrap items-center justify-center gap-1 text-desktop-xs text-text-tertiary">
          <span>Try</span>
          {exampleChips.map((chip) => (
            <Button key={chip.label} variant="ghost" size="sm" className="h-7 px-2" onClick={chip.onClick}>
              {displayText(chip.label)}
            </Button>
          ))}
        </div>
      )}
      {cliHint && (
        <code
          title={displayText(cliHint)}
          className="max-w-full truncate font-mono text-desktop-xs text-text-secondary select-text"
        >
          {displayText(cliHint)}
        </code>
      )}
    </div>
  );
}
