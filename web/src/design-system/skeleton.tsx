import type { HTMLAttributes } from 'react';
import { cn } from './lib/cn';

const ROUNDING = {
  none: 'rounded-none',
  sm: 'rounded-sm',
  md: 'rounded-data',
  lg: 'rounded-surface',
  full: 'rounded-full',
} as const;

export interface SkeletonProps extends HTMLAttributes<HTMLDivElement> {
  width?: number | string;
  height?: number | string;
  rounded?: keyof typeof ROUNDING;
}

export function Skeleton({ width, height, rounded = 'md', className, style, ...rest }: SkeletonProps) {
  return (
    <div
      data-slot="skeleton"
      role="status"
      aria-busy="true"
      aria-label={rest['aria-label'] ?? 'Loading'}
      style={{ width, height, ...style }}
      className={cn('animate-pulse bg-surface-elevated', ROUNDING[rounded], className)}
      {...rest}
    />
  );
}
