import type { HTMLAttributes } from 'react';
import { boundedWords } from './bridge-text';
import { cn } from './lib/cn';

export type BadgeVariant = 'info' | 'success' | 'danger' | 'warning' | 'neutral';

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  variant?: BadgeVariant;
  size?: 'sm' | 'md';
}

const VARIANTS: Record<BadgeVariant, string> = {
  info: 'text-status-info bg-status-info/10',
  success: 'text-status-success bg-status-success/10',
  danger: 'text-status-error bg-status-error/10',
  warning: 'text-status-warning bg-status-warning/10',
  neutral: 'text-text-secondary bg-text-secondary/10',
};

export function Badge({ variant = 'info', size = 'md', className, children, ...rest }: BadgeProps) {
  return (
    <span
      data-slot="badge"
      data-variant={variant}
      className={cn(
        'inline-flex items-center rounded-full font-medium uppercase',
        size === 'sm' ? 'px-1.5 text-[11px] leading-4' : 'px-2 py-0.5 text-desktop-xs',
        VARIANTS[variant],
        className,
      )}
      {...rest}
    >
      {boundedWords(children)}
    </span>
  );
}
